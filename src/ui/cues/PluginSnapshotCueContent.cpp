/*
 * Lets the user pick a plug-in, one of its snapshots, a fade time and whether chunks are recalled,
 * and writes each choice into the cue. refreshFromCue() fills the controls without notification,
 * so showing a cue does not edit it. The plug-in box comes first in every path: the snapshot box
 * and the observed snapshot list both follow from its selected id. The page listens to one
 * plug-in's snapshot list at a time, through observedList, and must leave it before taking another
 * or being destroyed.
 */
#include "ui/cues/PluginSnapshotCueContent.h"
#include "app/DataModule.h"
#include "cues/FormatCueTime.h"
#include "cues/PluginSnapshotCue.h"
#include "processors/PluginContainer.h"
#include "processors/PluginSnapshot.h"
#include "processors/ProcessorManager.h"

PluginSnapshotCueContent::PluginSnapshotCueContent (Cue* c, DataModule& dm)
    : CueEditorContentBase (c, dm)
{
    chunkModeNoChunk.setName ("chunkModeNoChunk");
    chunkModeNoChunk.setTooltip ("\"Chunks\" Are plugin data that can not be faded. With this button you can "
                                 "choose to not recall this data");

    comboPlugin.setTooltip ("Select Plugin To Recall");
    comboSnapshot.setTooltip ("Select Snapshot To Recall");
    styleComboBox (comboPlugin);
    styleComboBox (comboSnapshot);
    styleTextField (editFadeTime);

    for (auto* label : { &chunkLabel, &labelFadeTime, &pluginCaption, &snapshotCaption })
        styleLabel (*label);

    comboPlugin.setBounds (2, 25, 238, 24);
    chunkLabel.setBounds (248, 2, 150, 22);
    chunkModeNoChunk.setBounds (248, 26, 150, 24);
    editFadeTime.setBounds (255, 74, 115, 24);
    labelFadeTime.setBounds (247, 50, 150, 24);
    comboSnapshot.setBounds (2, 74, 238, 24);
    pluginCaption.setBounds (0, 0, 150, 24);
    snapshotCaption.setBounds (0, 49, 150, 24);

    for (juce::Component* child : { (juce::Component*) &comboPlugin, (juce::Component*) &chunkLabel,
                                    (juce::Component*) &chunkModeNoChunk, (juce::Component*) &editFadeTime,
                                    (juce::Component*) &labelFadeTime, (juce::Component*) &comboSnapshot,
                                    (juce::Component*) &pluginCaption, (juce::Component*) &snapshotCaption })
        addAndMakeVisible (child);

    comboPlugin.addListener (this);
    comboSnapshot.addListener (this);
    chunkModeNoChunk.addListener (this);
    editFadeTime.addListener (this);

    // Must run before the two test-ids below are set, since it derives the ids from the component
    // names.
    setTestIdsFromNames (*this);
    // The captions share the fade time label's name; their test-ids tell them apart.
    pluginCaption.getProperties().set ("test-id", "labelPlugin");
    snapshotCaption.getProperties().set ("test-id", "labelSnapshot");
    setSize (600, 400);
    refreshFromCue();
}

PluginSnapshotCueContent::~PluginSnapshotCueContent()
{
    // Without this the plug-in's list would keep a pointer to a deleted listener.
    leaveSnapshotList();
}

juce::String PluginSnapshotCueContent::itemText (const juce::String& name)
{
    // A combo box takes no item with an empty text, so a nameless plug-in or snapshot gets a
    // placeholder and stays choosable.
    return name.isNotEmpty() ? name : juce::String ("(no name)");
}

void PluginSnapshotCueContent::leaveSnapshotList()
{
    if (auto* list = observedList.get())
        list->removeChangeListener (this);

    // Clearing the reference makes a second call harmless, for example when the destructor runs
    // after a refresh that found no plug-in.
    observedList = nullptr;
}

void PluginSnapshotCueContent::refreshFromCue()
{

    if (snapshotCue() == nullptr)
        return;

    // Leaves the old list first; the end of this method registers with the list of the plug-in now
    // selected, if there is one.
    leaveSnapshotList();
    editFadeTime.setText (formatCueTime (snapshotCue()->getDuration()), false);

    comboPlugin.clear (juce::dontSendNotification);

    for (auto& plugin : dataModule.getProcessorManager().getPlugins())
        comboPlugin.addItem (itemText (plugin->getName()), (int) plugin->getUid());

    // Has to come before refreshSnapshotList() and the lookup below, as both read the plug-in from
    // this box. An id that is not among the items reads back as 0.
    comboPlugin.setSelectedId ((int) snapshotCue()->getPluginId(), juce::dontSendNotification);
    refreshSnapshotList();
    // The button is the inverse of the flag: lit means that chunks are not recalled.
    chunkModeNoChunk.setToggleState (! snapshotCue()->loadChunks, juce::dontSendNotification);

    if (auto plugin = dataModule.getProcessorManager().getPluginById ((juce::uint32) comboPlugin.getSelectedId()))
    {
        observedList = &plugin->getSnapshotList();
        observedList->addChangeListener (this);
    }
}

void PluginSnapshotCueContent::refreshSnapshotList()
{
    if (snapshotCue() == nullptr)
        return;

    // Cleared before the plug-in is looked up, so that a missing plug-in leaves no snapshots of
    // the previous one on offer.
    comboSnapshot.clear (juce::dontSendNotification);

    const auto plugin = dataModule.getProcessorManager().getPluginById ((juce::uint32) comboPlugin.getSelectedId());

    if (plugin == nullptr)
        return;

    for (auto* snapshot : plugin->getSnapshotList().getSnapshots())
        comboSnapshot.addItem (itemText (snapshot->name), (int) snapshot->uId);

    // Id 0 stands for no snapshot, and the box then stays empty as cleared above.
    if (snapshotCue()->getSnapshotId() != 0)
        comboSnapshot.setSelectedId ((int) snapshotCue()->getSnapshotId(), juce::dontSendNotification);
}

void PluginSnapshotCueContent::comboBoxChanged (juce::ComboBox* box)
{
    // The boxes carry the ids: the lists may have changed since the boxes were filled.
    const auto plugin = dataModule.getProcessorManager().getPluginById ((juce::uint32) comboPlugin.getSelectedId());

    if (box == &comboPlugin)
    {
        // Without an existing plug-in behind the chosen id the cue keeps the one it has.
        if (cue == nullptr || snapshotCue() == nullptr || plugin == nullptr)
            return;

        writeCue<PluginSnapshotCue> (cue, [&] (PluginSnapshotCue& c)
        {
            c.setPluginId (plugin->getUid());
            c.updateDefaultName();
        });

        // The plug-in box already holds the new choice, so this offers the new plug-in's
        // snapshots.
        refreshSnapshotList();
    }
    else if (box == &comboSnapshot)
    {
        auto* typed = dynamic_cast<PluginSnapshotCue*> (cue.get());

        // An id of 0 means that no snapshot is selected, so there is nothing to store.
        if (typed == nullptr || plugin == nullptr || comboSnapshot.getSelectedId() == 0)
            return;

        // The search goes by id, not by row or name, as names may repeat. The pointer stays null
        // when no entry has the id or the entry is not a PluginSnapshot.
        PluginSnapshot* chosen = nullptr;

        for (auto* snapshot : plugin->getSnapshotList().getSnapshots())
            if (snapshot->uId == (juce::uint32) comboSnapshot.getSelectedId())
                if ((chosen = dynamic_cast<PluginSnapshot*> (snapshot)) != nullptr)
                    break;

        typed->setSnapshot (chosen);
    }
}

void PluginSnapshotCueContent::buttonClicked (juce::Button* button)
{
    // Flips the cue's own flag instead of copying the button's state; refreshFromCue() sets the
    // button from the flag.
    if (button == &chunkModeNoChunk && cue != nullptr && snapshotCue() != nullptr)
        writeCue<PluginSnapshotCue> (cue, [] (PluginSnapshotCue& c) { c.loadChunks = ! c.loadChunks; });
}

void PluginSnapshotCueContent::textEditorReturnKeyPressed (juce::TextEditor& field)
{
    // The fade time is the one field this page commits; a Return from another editor is ignored.
    if (&field != &editFadeTime)
        return;

    if (auto* typed = dynamic_cast<PluginSnapshotCue*> (cue.get()))
        typed->setFadeTime (editFadeTime.getTimeMs());
}

PluginSnapshotCue* PluginSnapshotCueContent::snapshotCue() const
{
    // Null both for a deleted cue and for a cue of another type, so callers need just one check
    // before they use the result.
    return dynamic_cast<PluginSnapshotCue*> (cue.get());
}
