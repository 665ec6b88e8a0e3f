#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "processors/GlobalSnapshotListener.h"
#include "processors/SnapshotFilter.h"
#include "ui/look/IconButton.h"
#include "ui/panels/GSFilterProcessorsTree.h"
#include "ui/panels/GsFilterTree.h"

class DataModule;
class GlobalSnapshotList;

/**
    Edits what one global snapshot recalls: the categories on the left, the chains and plug-ins on the
    right, "All" (recall nothing) and "None" (recall everything) above them, and a presets button that
    makes the edited filter the default of new snapshots and saves, loads and deletes named filter
    presets, all kept in "filterPresets.xml". It is made at the program's start and reads the file then:
    the default filter stored there becomes the snapshot list's, and the presets its own.

    Without a snapshot the editor is disabled. It follows the snapshot list: when its snapshot is deleted
    (or the list cleared) it lets go of the snapshot's filter and disables itself. Every edit is undoable
    through the application's undo manager and announced to the list's listeners. Message thread only.
*/
class GlobalSnapshotFilterEditor  : public juce::Component,
                                    public juce::Button::Listener,
                                    private GlobalSnapshotListener
{
public:
    GlobalSnapshotFilterEditor (juce::WeakReference<GlobalSnapshot> snapshot, DataModule&);
    ~GlobalSnapshotFilterEditor() override;

    /** Edits the snapshot's filter; an empty reference (or a deleted snapshot) disables the editor. */
    void setSnapshot (juce::WeakReference<GlobalSnapshot> snapshot);
    GlobalSnapshot* getSnapshot() const noexcept               { return snapshot.get(); }

    //==============================================================================
    /** The items of the presets menu; a preset's items add its index to the base. */
    enum PresetsMenuItem
    {
        useAsDefaultItem   = 1,
        saveNewPresetItem  = 2,
        loadPresetBase     = 100,
        deletePresetBase   = 1000
    };

    /** "Use as Default Filter", "Save New Preset", and the submenus "Load Preset" and "Delete Preset"
        with one item per preset (present also when there are none). */
    juce::PopupMenu createPresetsMenu() const;

    /** What the chosen item does; 0 (nothing chosen) and unknown items do nothing. Saving a preset asks
        for its name first and saves once the answer comes, if the snapshot is still there. */
    void performPresetsMenuItem (int itemId);

    /** Writes the value (1 for "All", 0 for "None") to every category flag and every processor's state. */
    void setWholeFilter (int value);

    const juce::OwnedArray<SnapshotFilter>& getPresets() const noexcept  { return presets; }

    //==============================================================================
    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

    static constexpr juce::uint32 recalledLegendColour = 0xeb99ff00;
    static constexpr juce::uint32 notRecalledLegendColour = 0xffff097a;

private:
    void showPresetsMenu();
    void saveNewPreset();
    void savePresets();
    GlobalSnapshotList* getList() const;

    void globalSnapshotRemoved (GlobalSnapshot*) override;
    void globalSnapshotsChanged() override;
    void globalSnapshotsCleared() override;
    void globalSnapshotRecalled (GlobalSnapshot*, int) override {}

    juce::WeakReference<GlobalSnapshot> snapshot;
    DataModule* dataModule;
    juce::OwnedArray<SnapshotFilter> presets;

    juce::Label functionsLabel;
    GSFilterProcessorsTree processorTree;
    juce::Label pluginsLabel;
    GsFilterTree categoryTree;
    juce::Label titleLabel, recalledLabel, notRecalledLabel;
    IconButton presetsButton { "Presets", "Filter Presets" };
    juce::TextButton allButton { "All" }, noneButton { "None" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlobalSnapshotFilterEditor)
};
