#pragma once

#include "ui/cues/CueEditorContentBase.h"

class GlobalSnapshot;
class GlobalSnapshotCue;

/**
    The page "Global Snapshot" of a global snapshot cue: every global snapshot of the project, the one
    the cue recalls marked green and selected; a click makes the cue recall the clicked one. The list
    is re-read at every change of the cue.
*/
class GlobalsnapshotCueEditor  : public CueEditorContentBase,
                                 public juce::ListBoxModel
{
public:
    GlobalsnapshotCueEditor (Cue* cue, DataModule&);
    ~GlobalsnapshotCueEditor() override;

    void paint (juce::Graphics&) override                    {}
    void resized() override;

    void refreshFromCue() override;

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;

    static constexpr juce::uint32 markedRowColour = 0xff99eb3f;

private:
    GlobalSnapshot* snapshotAt (int row) const;

    /** The cue as its type, read anew at each use: null once the cue is gone. */
    GlobalSnapshotCue* typedCue() const;
    juce::WeakReference<GlobalSnapshot> shownSnapshot;

    juce::ListBox listBox { "listBox", this };
    juce::Label caption { "new label", "Select Snapshot To Recall:" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlobalsnapshotCueEditor)
};
