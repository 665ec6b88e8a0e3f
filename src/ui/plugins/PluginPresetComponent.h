#pragma once

#include <limits>

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/look/SimpleTreeView.h"
#include "ui/plugins/PluginEditorBase.h"

/**
    The "Plugin Presets" side panel: the selected plug-in's own programs and the preset files that the
    preset library found for its type. A double click loads an entry into the plug-in; nothing else
    changes (no snapshot, no project data). Chains and engine processors have no presets, so the
    browser is then disabled and empty.

    The tree is built when a plug-in is shown; presets the finder adds later appear the next time.
    Message thread only.
*/
class PluginPresetComponent  : public PluginEditorBase,
                               public juce::Component
{
public:
    PluginPresetComponent (PluginWindowManager&, DataModule&);
    ~PluginPresetComponent() override;

    void updateForProcessor() override;
    void updateForNoProcessor() override;
    void attachToProcessor() override       {}
    void detachFromProcessor() override     {}

    void resized() override;

    /** Loads a "Program" entry (switches the plug-in's program) or a "File" entry (a VST3 preset through
        the plug-in's VST3 interface, an AudioUnit preset as its state; other formats load no file). A
        file too large for the memory left loads nothing and is reported under tooLargeTitle. */
    void loadEntry (const juce::ValueTree& entry);

    /** Preset files are read whole and handed to the plug-in, whose state interface takes the size as
        an int: a larger file could not be handed over whole, so it is not read. */
    static constexpr juce::int64 maximumPresetFileSize = std::numeric_limits<int>::max();

    static constexpr const char* tooLargeTitle = "Preset Not Loaded";

    SimpleTreeView& getTree() noexcept      { return tree; }

private:
    void clearEntries();
    void addEntries (SimpleTreeView::SimpleTreeViewItem& root, const juce::ValueTree& group,
                     const juce::String& folderText, bool inFolder);

    SimpleTreeView tree { "PresetsTree" };
    SimpleTreeView::SimpleTreeViewItem* root = nullptr;

    /** The library's node of the shown plug-in's type; invalid when there is none. */
    juce::ValueTree shownEntry;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginPresetComponent)
};
