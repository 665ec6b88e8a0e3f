#pragma once

#include "ui/cues/CueEditorContentBase.h"

class PluginContainer;
class PluginSnapshotCue;
class SnapshotBase;
class VmProcessorBase;

/**
    The page "Snapshot Filter" of a plug-in snapshot cue: one row per parameter of the cue's plug-in,
    green when the recall sets it, pink when the recall leaves it alone; a click toggles the row.
    "Clear" recalls every parameter again, "Filter All" excludes every value the cue's resolved
    snapshot stores. Rows show only while the cue's plug-in and snapshot both exist.
*/
class PluginSnapshotFilterEditor  : public CueEditorContentBase,
                                    public juce::ListBoxModel,
                                    public juce::Button::Listener
{
public:
    PluginSnapshotFilterEditor (Cue* cue, DataModule&);
    ~PluginSnapshotFilterEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    void refreshFromCue() override;
    void buttonClicked (juce::Button*) override;

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;

    static constexpr juce::uint32 excludedRowColour = 0xffff097a;
    static constexpr juce::uint32 recalledRowColour = 0xff99eb3f;
    static constexpr juce::uint32 excludedLegendColour = 0xffff005c;
    static constexpr juce::uint32 recalledLegendColour = 0xff86ed56;

private:
    /** The plug-in, while it and the snapshot both exist. */
    PluginContainer* shownPlugin() const;

    juce::WeakReference<VmProcessorBase> plugin;
    juce::WeakReference<SnapshotBase> snapshot;
    /** The cue as its type, read anew at each use: null once the cue is gone. */
    PluginSnapshotCue* snapshotCue() const;

    juce::ListBox filterList { "filterList" };
    juce::Label filterLabel { "filterLabel", "Snapshot Filter" };
    juce::TextButton btnClear { "Clear" };
    juce::TextButton btnAll { "Filter All" };
    juce::Label excludedLegend { "filterLabel", "Don't Recall" };
    juce::Label recalledLegend { "filterLabel", "Recall" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginSnapshotFilterEditor)
};
