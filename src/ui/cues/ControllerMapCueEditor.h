#pragma once

#include "ui/cues/CueEditorContentBase.h"

/**
    The "Controller Map" page of a controller map cue: the project's controller maps, one row each, the
    cue's map selected. A new cue (map id 0) shows the active map selected without changing the cue; a
    click on a row makes the cue recall that map.
*/
class ControllerMapCueEditor  : public CueEditorContentBase,
                                public juce::ListBoxModel
{
public:
    ControllerMapCueEditor (Cue* cue, DataModule&);
    ~ControllerMapCueEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    void refreshFromCue() override;

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool rowIsSelected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;

private:
    std::unique_ptr<juce::ListBox> mapList;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ControllerMapCueEditor)
};
