#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

/**
    The keep-alive timer of a controller and the settings of its message. Each tick sends a change
    message, which reaches the controller on the message thread. Stopped until told to run.
*/
class PingSender  : public juce::Timer,
                    public juce::ChangeBroadcaster
{
public:
    PingSender() = default;
    ~PingSender() override;

    /** Starts (or restarts) the timer with PingInterval, at least 1 ms. */
    void start();

    /** "PingEnabled", "PingInterval", "MessageType", "StartValue" and "Count" into the tree. */
    void writeToTree (juce::ValueTree&) const;

    /** Reads what writeToTree wrote: a running timer takes the new period, "PingEnabled" starts or stops it. */
    void restoreFromTree (const juce::ValueTree&);

    void timerCallback() override;

    /** Milliseconds between pings. */
    int PingInterval = 500;

    /** The ping message's argument: 0 none, 1 StartValue as a float, 2 StartValue rounded to an int. */
    int MessageType = 0;
    float StartValue = 0.0f;
    bool Count = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PingSender)
};
