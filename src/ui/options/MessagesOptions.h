#pragma once

#include "ui/options/OptionPageHelpers.h"

/**
    The "Messages" page of the program options: which confirmation questions the program asks, the quit
    warning and tooltips. Each toggle writes its key into the settings file when clicked; the file's
    delayed save writes it to disk. "Show Tool Tips" only stores its key: the tooltip window follows it on
    the window's OK or at the next start. Message thread only.
*/
class MessagesOptions  : public juce::Component,
                         public juce::Button::Listener
{
public:
    MessagesOptions();
    ~MessagesOptions() override;

    void paint (juce::Graphics&) override {}
    void resized() override;
    void buttonClicked (juce::Button*) override;

private:
    StoredToggles getStoredToggles();

    juce::ToggleButton confirmPlugSnapUpdate { "confirmPlugSnapUpdate" };
    juce::ToggleButton promtSaveCheck { "promtSaveCheck" };
    juce::ToggleButton confirmPluginReplacement { "confirmPluginReplacement" };
    juce::ToggleButton showToolTips { "showToolTips" };
    juce::ToggleButton warnOnExit { "warnOnExit" };
    juce::Label messagesLabel { "new label" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MessagesOptions)
};
