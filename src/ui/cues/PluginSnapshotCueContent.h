#pragma once

#include "ui/cues/CueEditorContentBase.h"
#include "ui/cues/TimecodeEditor.h"

class PluginSnapshotCue;
class SnapshotListBase;

/**
    The page "Plugin Snapshot Settings" of a plug-in snapshot cue: the plug-in (every hosted plug-in of
    the project, in a chain or free), one of its snapshots, whether the recall loads the plug-in's chunk
    and the fade time. The boxes carry the plug-ins' and snapshots' ids, so that a choice stays the one
    shown although the lists changed since the boxes were filled. Besides its cue the page follows the
    snapshot list of the plug-in shown, so that new and renamed snapshots appear at once.
*/
class PluginSnapshotCueContent  : public CueEditorContentBase,
                                  public juce::ComboBox::Listener,
                                  public juce::Button::Listener
{
public:
    PluginSnapshotCueContent (Cue* cue, DataModule&);
    ~PluginSnapshotCueContent() override;

    void paint (juce::Graphics&) override                    {}

    void refreshFromCue() override;

    /** Fills the snapshot box with the snapshots of the plug-in shown in the plug-in box. */
    void refreshSnapshotList();

    void comboBoxChanged (juce::ComboBox*) override;
    void buttonClicked (juce::Button*) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;

private:
    /** Stops following the snapshot list joined at the last refresh, when it still exists. */
    void leaveSnapshotList();

    /** The box's item text: a plug-in or snapshot without a name still gets its own item. */
    static juce::String itemText (const juce::String& name);

    /** The cue as its type, read anew at each use: null once the cue is gone. */
    PluginSnapshotCue* snapshotCue() const;
    juce::WeakReference<SnapshotListBase> observedList;

    juce::ComboBox comboPlugin { "comboPlugin" };
    juce::Label chunkLabel { "chunkLabel", "Recall options:" };
    juce::ToggleButton chunkModeNoChunk { "Don't Load Chunks" };
    TimecodeEditor editFadeTime { "editFadeTime" };
    juce::Label labelFadeTime { "labelFadeTime", "Fade Time:" };
    juce::ComboBox comboSnapshot { "comboSnapshot" };
    juce::Label pluginCaption { "labelFadeTime", "Plugin:" };
    juce::Label snapshotCaption { "labelFadeTime", "Snapshot" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginSnapshotCueContent)
};
