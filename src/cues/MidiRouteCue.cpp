/*
 * Holds a set of MIDI settings and connections and brings the chosen parts to the target processor
 * in one perform() call. The patch switch covers channels, connections and thru together; the
 * other four each cover one setting. The whole set is saved and read whatever the switches say, so
 * a part switched off keeps its stored values.
 */
#include "cues/MidiRouteCue.h"
#include "app/CueIDs.h"
#include "app/DataModule.h"
#include "engine/AudioCore.h"
#include "engine/Router.h"
#include "processors/ProcessorManager.h"

MidiRouteCue::MidiRouteCue()
    : PluginCueAction (midiRouteCueTypeId)
{
    MidiRouteCue::updateDefaultName();
}

void MidiRouteCue::updateDefaultName()
{
    setDefaultName ("Change Midi Routing");
}

// The five setters share this, each handing in its own flag by reference; settingChanged() runs
// even when the value stays the same.
void MidiRouteCue::setSwitch (bool& value, bool shouldRecall)
{
    value = shouldRecall;
    settingChanged();
}

void MidiRouteCue::setRecallPatch (bool shouldRecall)       { setSwitch (recallPatch, shouldRecall); }
void MidiRouteCue::setRecallMute (bool shouldRecall)        { setSwitch (recallMute, shouldRecall); }
void MidiRouteCue::setRecallModifiers (bool shouldRecall)   { setSwitch (recallModifiers, shouldRecall); }
void MidiRouteCue::setRecallFilters (bool shouldRecall)     { setSwitch (recallFilters, shouldRecall); }
void MidiRouteCue::setRecallZones (bool shouldRecall)       { setSwitch (recallZones, shouldRecall); }

Cue* MidiRouteCue::clone() const
{
    return cloneAs<MidiRouteCue> (*this);
}

void MidiRouteCue::writeToValueTree (juce::ValueTree& tree) const
{
    PluginCueAction::writeToValueTree (tree);

    juce::ValueTree propsTree (CueIDs::midiProps);
    midiProps.writeToValueTree (propsTree);
    tree.appendChild (propsTree, nullptr);

    juce::ValueTree patchTree (CueIDs::midiPatch);
    midiPatch.writeToValueTree (patchTree);
    tree.appendChild (patchTree, nullptr);

    tree.setProperty (CueIDs::recallPatch, recallPatch, nullptr);
    tree.setProperty (CueIDs::recallFilters, recallFilters, nullptr);
    tree.setProperty (CueIDs::recallModifiers, recallModifiers, nullptr);
    tree.setProperty (CueIDs::recallMute, recallMute, nullptr);
    tree.setProperty (CueIDs::recallZones, recallZones, nullptr);
}

void MidiRouteCue::readFromValueTree (const juce::ValueTree& tree, bool assignNewUid)
{
    PluginCueAction::readFromValueTree (tree, assignNewUid);
    forgetReadChildren (CueIDs::midiProps);
    forgetReadChildren (CueIDs::midiPatch);

    // A missing child leaves the present settings or patch as they are, while a missing switch
    // below reads as on.
    if (const auto propsTree = tree.getChildWithName (CueIDs::midiProps); propsTree.isValid())
        midiProps.readFromValueTree (propsTree);

    if (const auto patchTree = tree.getChildWithName (CueIDs::midiPatch); patchTree.isValid())
        midiPatch.readFromValueTree (patchTree);

    recallPatch = tree.getProperty (CueIDs::recallPatch, true);
    recallFilters = tree.getProperty (CueIDs::recallFilters, true);
    recallModifiers = tree.getProperty (CueIDs::recallModifiers, true);
    recallMute = tree.getProperty (CueIDs::recallMute, true);
    recallZones = tree.getProperty (CueIDs::recallZones, true);
}

void MidiRouteCue::recallConnections (DataModule& dataModule)
{
    // Removal must come first: the other way round it would take the newly applied connections
    // away again.
    removeTargetConnections (dataModule, true);
    dataModule.getAudioCore().getRouter().applyPatch (midiPatch, nullptr, true, false, true);
}

bool MidiRouteCue::perform (CueListManager&, DataModule& dataModule)
{
    ++repaintCounter;
    const juce::MessageManagerLock mmLock;
    auto processor = getChangeableTarget();

    if (processor == nullptr)
        return true;

    auto& props = processor->getMidiProperties();

    if (recallPatch)
    {
        // The flag is raised before the channels and connections change, while the old routing
        // still stands.
        props.notesOffPending = true;
        props.setMidiChannels (midiProps.getMidiChannels());
        recallConnections (dataModule);
        props.setMidiThru (midiProps.midiThru.load());
    }

    // The mute goes through the processor, unlike the modifiers, filter and key zone below, which
    // are copied straight into its properties.
    if (recallMute)
        processor->setMidiMuted (midiProps.midiMute.load(), false, false);

    if (recallModifiers)
        props.modifiers.copyFrom (midiProps.modifiers);

    if (recallFilters)
        props.filter.copyFrom (midiProps.filter);

    if (recallZones)
        props.keyZone.copyFrom (midiProps.keyZone);

    // Sent once, after the last part, so that one message covers the finished set; it goes out
    // even with all five switches off.
    props.sendChangeMessage();
    return true;
}
