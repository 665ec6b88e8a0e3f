#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The "Please wait" overlay that covers the main component while a project loads: a message, an
    endless busy bar and three coloured dots.
*/
class ProjectProgressWindow  : public juce::Component
{
public:
    ProjectProgressWindow();

    /** Shows the text without a change notification. */
    void setMessage (const juce::String& text);
    juce::String getMessage() const                         { return messageLabel.getText(); }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    double progress = -1.0;     // an endless busy bar for the whole load
    juce::ProgressBar progressBar { progress };
    juce::Label messageLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProjectProgressWindow)
};
