#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class DataModule;

/**
    The "Auto Save" page of the program options: whether numbered backups of the open project are
    written, every how many minutes (1 to 60) and how many are kept (1 to 10). A change goes into the
    settings file at once (its delayed save writes it to disk) and into the project manager's AutoSave:
    the toggle switches its timer, a new interval or count restarts a running one. A missing interval
    or count shows 2 minutes and 1 copy, while the backups keep their own defaults until a slider is
    moved. Message thread only.
*/
class AutoSaveOptions  : public juce::Component,
                         public juce::Slider::Listener,
                         public juce::Button::Listener
{
public:
    explicit AutoSaveOptions (DataModule*);
    ~AutoSaveOptions() override;

    void paint (juce::Graphics&) override {}
    void resized() override;
    void sliderValueChanged (juce::Slider*) override;
    void buttonClicked (juce::Button*) override;

private:
    static constexpr int shownIntervalWhenMissing = 2;
    static constexpr int shownCopyCountWhenMissing = 1;

    DataModule* dataModule;

    juce::Slider sliderInterval { "sliderInterval" };
    juce::Label lblInterval { "lblInterval" };
    juce::Slider sliderCopyCount { "sliderCopyCount" };
    juce::Label lblCopies { "lblCopies" };
    juce::ToggleButton autoSaveButton { "autoSaveButton" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AutoSaveOptions)
};
