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

    /** The busy bar animates on a timer of its own while it is visible itself, whether or not the
        overlay is: it is shown and hidden with the overlay, so the hidden overlay wakes nothing. */
    void visibilityChanged() override;

private:
    double progress = -1.0;     // an endless busy bar for the whole load
    juce::ProgressBar progressBar { progress };
    juce::Label messageLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProjectProgressWindow)
};
