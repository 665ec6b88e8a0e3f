#pragma once

#include "ui/look/FlashingIconButton.h"
#include "ui/shell/AppBarSection.h"

class GraphProcessor;

/**
    The app bar's "Project Tempo" section: the transport's tempo with one decimal, edited on a single
    click, and a "Tap" button that runs the tap-tempo command and blinks every half beat. Message thread
    only.
*/
class TempoBarComponent  : public juce::Component,
                           public juce::ChangeListener,
                           public juce::Label::Listener
{
public:
    explicit TempoBarComponent (GraphProcessor& transport);
    ~TempoBarComponent() override;

    /** The blink period for a tempo: half a beat in whole milliseconds, at least 1. */
    static int getBlinkIntervalMs (double bpm) noexcept;

    /** The tempo a typed text asks for: its leading number in single precision, 0 without one. */
    static double parseTempo (const juce::String& text);

    juce::Label& getLabel() noexcept                        { return label; }
    FlashingIconButton& getTapButton() noexcept             { return tapButton; }

    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void labelTextChanged (juce::Label*) override;

private:
    GraphProcessor& transport;
    AppBarSection section { "Project Tempo", "Effect can sync to this tempo" };
    juce::Label label;
    FlashingIconButton tapButton { "Tap", "Tap tempo" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TempoBarComponent)
};
