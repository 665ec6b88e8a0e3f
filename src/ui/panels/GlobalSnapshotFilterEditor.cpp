/*
 * Joins the two filter trees, the presets menu and the snapshot list around one weakly held
 * snapshot. At construction it reads the presets file into the list's default filter and its own
 * presets, registers with the list, and only then takes its first snapshot. Edits go straight into
 * the snapshot's filter, and the trees are repainted to show them. The menu and the name prompt
 * answer later, so their callbacks check that the editor still exists, and each path that needs
 * the snapshot fetches it again. Changes to the presets or the default filter are written to the
 * file at once.
 */
#include "ui/panels/GlobalSnapshotFilterEditor.h"
#include "app/AppGlobals.h"
#include "app/DataModule.h"
#include "app/SnapshotFilterIDs.h"
#include "processors/GlobalSnapshot.h"
#include "processors/GlobalSnapshotList.h"
#include "processors/ProcessorManager.h"
#include "ui/look/AskForName.h"
#include "ui/panels/FilterPresetsFile.h"

namespace
{
    // Every category flag, in the order "All" and "None" write them.
    const std::vector<juce::Identifier>& getAllFlags()
    {
        using namespace SnapshotFilterIDs;

        // Built at the first call and not at program start, so the identifiers copied here have
        // been constructed by then. A flag missing from this list would be left untouched by "All"
        // and "None".
        static const std::vector<juce::Identifier> flags {
            pluginSettings, chainSettings, chainName, chainOrder, chainEffectType, bypassProcessing, pluginGain,
            midiMute, audioMute, midiPatch, audioPatch, midiModifers, midiFilter, midiKeyZone, controllerMap,
            workspace, viewSet, tempoSync, pluginProgramChunk };

        return flags;
    }

    void setUpLabel (juce::Component& parent, juce::Label& label, const juce::String& text, float fontHeight)
    {
        label.setText (text, juce::dontSendNotification);
        label.setFont (juce::Font (fontHeight, juce::Font::plain));
        label.setJustificationType (juce::Justification::centredLeft);
        label.setEditable (false, false, false);
        label.setColour (juce::Label::textColourId, juce::Colours::white);
        label.setColour (juce::TextEditor::textColourId, juce::Colours::black);
        label.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
        parent.addAndMakeVisible (label);
    }

    /** A black cogwheel: twelve teeth around a ring. */
    std::unique_ptr<juce::Drawable> createCogwheel()
    {
        // Each tooth takes four points, so the outline has 48 points, 7.5 degrees apart.
        constexpr int numTeeth = 12;
        constexpr float outer = 12.0f, inner = 9.5f, hole = 4.0f;
        juce::Path cog;

        for (int i = 0; i < numTeeth * 4; ++i)
        {
            const auto angle = juce::MathConstants<float>::twoPi * (float) i / (float) (numTeeth * 4);
            // Points 1 and 2 of each four lie on the outer radius, and 0 and 3 on the inner one.
            // That gives one raised tooth and one gap per group.
            const auto radius = (i % 4 == 1 || i % 4 == 2) ? outer : inner;
            // Angle 0 points straight up, because y grows downwards: the first point is (0, -9.5).
            const juce::Point<float> point (radius * std::sin (angle), -radius * std::cos (angle));

            if (i == 0)
                cog.startNewSubPath (point);
            else
                cog.lineTo (point);
        }

        cog.closeSubPath();
        cog.addEllipse (-hole, -hole, 2.0f * hole, 2.0f * hole);
        // With the even-odd rule the ellipse inside the outline becomes a hole; with non-zero
        // winding it could be filled in.
        cog.setUsingNonZeroWinding (false);

        auto drawable = std::make_unique<juce::DrawablePath>();
        drawable->setPath (cog);
        drawable->setFill (juce::Colours::black);
        return drawable;
    }
}

// The data module is kept as a plain pointer and used again in the destructor, so it must outlive
// the editor.
GlobalSnapshotFilterEditor::GlobalSnapshotFilterEditor (juce::WeakReference<GlobalSnapshot> initialSnapshot, DataModule& dm)
    : dataModule (&dm), processorTree (dm)
{
    setUpLabel (*this, functionsLabel, "Functions", 17.0f);
    addAndMakeVisible (processorTree);
    setUpLabel (*this, pluginsLabel, "Plugins", 17.0f);
    addAndMakeVisible (categoryTree);
    setUpLabel (*this, titleLabel, "Global Snapshot Filter:", 18.0f);
    setUpLabel (*this, recalledLabel, "Recalled", 15.0f);
    setUpLabel (*this, notRecalledLabel, "Not Recalled", 15.0f);

    presetsButton.setName ("presetsButton");
    const auto cogwheel = createCogwheel();
    presetsButton.setImages (cogwheel.get(), nullptr, nullptr);

    // The test kit finds components by this property.
    for (auto* component : std::initializer_list<juce::Component*> { &presetsButton, &processorTree })
        component->getProperties().set ("test-id", component->getName());

    allButton.getProperties().set ("test-id", "filterAllButton");
    noneButton.getProperties().set ("test-id", "filterNoneButton");
    categoryTree.getProperties().set ("test-id", "filterCategoryTree");

    for (auto* button : std::initializer_list<juce::Button*> { &presetsButton, &allButton, &noneButton })
    {
        addAndMakeVisible (button);
        button->addListener (this);
    }

    // Made at start, before any project: the file's default filter serves new snapshots until a
    // project brings its own.
    if (auto* list = getList())
    {
        FilterPresetsFile::read (FilterPresetsFile::getFile(), list->getDefaultFilter(), presets);
        list->addGlobalSnapshotListener (this);
    }

    // Comes after the children are set up, since it hands the snapshot to both trees and sets the
    // enabled state. An empty reference leaves the editor disabled from the start.
    setSnapshot (initialSnapshot);
    setSize (450, 500);
}

GlobalSnapshotFilterEditor::~GlobalSnapshotFilterEditor()
{
    // The list holds a plain listener pointer, which must be gone before the editor is.
    if (auto* list = getList())
        list->removeGlobalSnapshotListener (this);
}

// Asked of the data module at each use and not stored. The result may be null, and each caller
// tests for that.
GlobalSnapshotList* GlobalSnapshotFilterEditor::getList() const
{
    return dataModule->getGlobalSnapshotList();
}

void GlobalSnapshotFilterEditor::setSnapshot (juce::WeakReference<GlobalSnapshot> newSnapshot)
{
    // All three parts change together here, so other methods should not set a tree's snapshot or
    // filter on their own. The processor tree gets the weak reference, but the category tree gets
    // a plain pointer into the snapshot, which is valid only until the snapshot is deleted.
    snapshot = newSnapshot;
    auto* edited = snapshot.get();

    setEnabled (edited != nullptr);
    processorTree.setSnapshot (snapshot);
    categoryTree.setFilter (edited != nullptr ? &edited->getFilter() : nullptr);
}

//==============================================================================
void GlobalSnapshotFilterEditor::globalSnapshotRemoved (GlobalSnapshot* removed)
{
    // Called before the snapshot is deleted: the category tree must not keep its filter.
    if (removed != nullptr && removed == snapshot.get())
        setSnapshot (nullptr);
}

void GlobalSnapshotFilterEditor::globalSnapshotsChanged()
{
    // The list may report a change made elsewhere. The processor rows read the filter while
    // painting, so a repaint is enough to bring them up to date.
    categoryTree.repaint();
    processorTree.repaint();
}

void GlobalSnapshotFilterEditor::globalSnapshotsCleared()
{
    // Runs whichever snapshot was being edited, as none of the list's snapshots remains to be
    // shown.
    setSnapshot (nullptr);
}

//==============================================================================
void GlobalSnapshotFilterEditor::paint (juce::Graphics& g)
{
    // The two squares are the legend: they stand just left of the "Recalled" and "Not Recalled"
    // labels that resized places at x 13 and 91, so both places must be changed together.
    g.setColour (juce::Colour (recalledLegendColour));
    g.fillRoundedRectangle (5.0f, 26.0f, 10.0f, 10.0f, 2.0f);
    g.setColour (juce::Colour (notRecalledLegendColour));
    g.fillRoundedRectangle (83.0f, 26.0f, 10.0f, 10.0f, 2.0f);
}

void GlobalSnapshotFilterEditor::resized()
{
    const auto width = getWidth(), height = getHeight();

    titleLabel.setBounds (0, 0, 184, 24);
    recalledLabel.setBounds (13, 18, 80, 24);
    notRecalledLabel.setBounds (91, 18, 88, 24);
    functionsLabel.setBounds (0, 38, 150, 18);
    pluginsLabel.setBounds (229, 38, 150, 18);
    // Both trees start below the headings and leave 7 pixels at the foot: at the height of 500
    // they are 437 high and end at 493.
    categoryTree.setBounds (4, 56, 220, height - 63);
    processorTree.setBounds (233, 56, 207, height - 63);
    // The buttons are placed from the right edge. At the width of 450, "All" spans 292 to 341,
    // "None" 344 to 393 and the presets button 397 to 446.
    allButton.setBounds (width - 158, 4, 49, 24);
    noneButton.setBounds (width - 106, 4, 49, 24);
    presetsButton.setBounds (width - 53, 4, 49, 25);
}

void GlobalSnapshotFilterEditor::buttonClicked (juce::Button* button)
{
    // The values are those of the filter, where a set flag means not recalled, so "All" writes 1
    // and "None" writes 0.
    if (button == &allButton)
        setWholeFilter (1);
    else if (button == &noneButton)
        setWholeFilter (0);
    else if (button == &presetsButton)
        showPresetsMenu();
}

void GlobalSnapshotFilterEditor::setWholeFilter (int value)
{
    auto* edited = snapshot.get();

    if (edited == nullptr)
        return;

    // Flags and processor states are written in one transaction, so a single undo brings the whole
    // earlier filter back.
    if (undoManager != nullptr)
        undoManager->beginNewTransaction();

    auto& filter = edited->getFilter();

    // Straight onto the node: one notification for the whole change instead of one per flag.
    auto globalFilter = filter.getFilterTree().getChildWithName (SnapshotFilterIDs::globalFilter);
    // Setting a property on an invalid ValueTree does nothing, so without this node no category
    // flag would change. FilterPresetsFile::readFilter adds the node to filters that come from the
    // file without it.
    jassert (globalFilter.isValid());

    for (const auto& flag : getAllFlags())
        globalFilter.setProperty (flag, value != 0, undoManager);

    // Covers the processors loaded now. States the filter holds for other uids are not touched by
    // this loop.
    for (const auto& processor : dataModule->getProcessorManager().getProcessors())
        filter.setProcessorFilterState (processor->getUid(), value, undoManager);

    if (auto* list = edited->getOwner())
        list->notifySnapshotsChanged();

    // Repainted here as well, because a snapshot without an owner announces nothing.
    categoryTree.repaint();
    processorTree.repaint();
}

//==============================================================================
juce::PopupMenu GlobalSnapshotFilterEditor::createPresetsMenu() const
{
    juce::PopupMenu load, remove;

    for (int i = 0; i < presets.size(); ++i)
    {
        // The item's number carries the preset's index: the third preset loads with 102 and is
        // deleted with 1002. The names play no part in finding it, so two presets may share one.
        load.addItem (loadPresetBase + i, presets[i]->name);
        remove.addItem (deletePresetBase + i, presets[i]->name);
    }

    juce::PopupMenu menu;
    menu.addItem (useAsDefaultItem, "Use as Default Filter");
    menu.addItem (saveNewPresetItem, "Save New Preset");
    menu.addSubMenu ("Load Preset", load);
    menu.addSubMenu ("Delete Preset", remove);
    return menu;
}

void GlobalSnapshotFilterEditor::showPresetsMenu()
{
    // The menu returns at once and answers later, so the callback holds a SafePointer and does
    // nothing if the editor has been deleted meanwhile.
    createPresetsMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&presetsButton),
                                       [safeThis = juce::Component::SafePointer<GlobalSnapshotFilterEditor> (this)] (int itemId)
    {
        if (safeThis != nullptr)
            safeThis->performPresetsMenuItem (itemId);
    });
}

void GlobalSnapshotFilterEditor::performPresetsMenuItem (int itemId)
{
    // Fetched now and not when the menu opened, since the snapshot may have gone in between.
    // Deleting a preset is the one action that works without it.
    auto* edited = snapshot.get();

    if (itemId == useAsDefaultItem && edited != nullptr)
    {
        if (auto* list = getList())
        {
            // The list's default filter is changed first, because savePresets writes what the list
            // holds at that moment.
            list->getDefaultFilter().setFilterTree (edited->getFilter().getFilterTree());
            savePresets();
        }
    }
    else if (itemId == saveNewPresetItem && edited != nullptr)
    {
        saveNewPreset();
    }
    else if (juce::isPositiveAndBelow (itemId - loadPresetBase, presets.size()) && edited != nullptr)
    {
        // The range test above has already bounded the index. With five presets, item 1003 fails
        // it, as 903 is not below 5, and falls through to the delete branch as index 3.
        edited->getFilter().setFilterTree (presets[itemId - loadPresetBase]->getFilterTree());
        categoryTree.repaint();
        processorTree.repaint();
    }
    else if (juce::isPositiveAndBelow (itemId - deletePresetBase, presets.size()))
    {
        // An OwnedArray deletes the removed preset, and those after it move down by one, so menu
        // numbers are valid only for the list they were built from.
        presets.remove (itemId - deletePresetBase);
        savePresets();
    }
}

void GlobalSnapshotFilterEditor::saveNewPreset()
{
    askForNameAsync ("Filter Preset", "Name of preset", "Preset",
                     [safeThis = juce::Component::SafePointer<GlobalSnapshotFilterEditor> (this)] (const juce::String& name)
    {
        // The editor, or its snapshot, may have gone while the prompt was open.
        auto* edited = safeThis != nullptr ? safeThis->snapshot.get() : nullptr;

        if (edited == nullptr)
            return;

        // The filter is taken when the name arrives, so edits made while the prompt was open are
        // part of the preset. The array owns the preset once it is released into it.
        auto preset = std::make_unique<SnapshotFilter>();
        preset->name = name;
        preset->setFilterTree (edited->getFilter().getFilterTree());
        safeThis->presets.add (preset.release());
        safeThis->savePresets();
    });
}

// Writes the default filter and all presets together, so it has to run after each change to
// either.
void GlobalSnapshotFilterEditor::savePresets()
{
    // A failed write leaves the presets in memory and the file as it was.
    if (auto* list = getList())
        FilterPresetsFile::write (FilterPresetsFile::getFile(), list->getDefaultFilter(), presets);
}
