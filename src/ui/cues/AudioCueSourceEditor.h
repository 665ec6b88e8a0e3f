#pragma once

#include "ui/cues/CueEditorContentBase.h"

class AudioCueThumbnail;
class IconButton;

/**
    The page "Source" of an audio cue: the file, the preview (play, pause, resume), the waveform with its
    markers, the in and out times, looping and "Stop Other Cues". Every refresh lends the cue a free
    player when its file exists and it has none, so a selected cue is ready to play. Message thread only.
*/
class AudioCueSourceEditor  : public CueEditorContentBase,
                              public juce::Button::Listener,
                              public juce::Label::Listener
{
public:
    AudioCueSourceEditor (Cue*, DataModule&);
    ~AudioCueSourceEditor() override;

    void refreshFromCue() override;
    void buttonClicked (juce::Button*) override;

    /** A typed time commits as the markers do, held to their limits; the refresh shows what was kept. */
    void labelTextChanged (juce::Label*) override;

    void paint (juce::Graphics&) override                    {}
    void resized() override;

private:
    void chooseFile();
    void playOrPause();

    juce::TextButton selectFileButton { "selectFileButton" };
    juce::Label filePathLabel { "filePathLabel" };
    std::unique_ptr<IconButton> playStopButton;
    std::unique_ptr<AudioCueThumbnail> thumbnail;
    juce::Label startCaption { "new label", "Start:" }, endCaption { "new label", "End:" };
    juce::Label inTimeField { "new label", "00:00:00" }, outTimeField { "new label", "00:00:00" };
    juce::ToggleButton loopButton { "Loop" }, stopOthersButton { "Stop Other Cues" };
    std::unique_ptr<juce::FileChooser> chooser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioCueSourceEditor)
};
