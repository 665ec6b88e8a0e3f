#pragma once

#include <juce_events/juce_events.h>

class VmControllable;

/**
    Brings the feedback that controllables report on other threads (a plug-in's audio thread among
    them) to the message thread.

    Such a thread must not post a message: on Linux posting takes the message queue's lock and writes
    to a pipe. It only queues the report; this timer, on the message thread, looks at every
    controllable's queue and drains those that hold reports. Reports made on the message thread are
    drained at once and do not wait for it.

    Every controllable is registered here while it exists. Registering and leaving take a lock that
    only they and the timer take. One per process; it runs while any controllable exists.
*/
class FeedbackCollector  : public juce::DeletedAtShutdown,
                           private juce::Timer
{
public:
    FeedbackCollector() = default;
    ~FeedbackCollector() override;

    /** Any thread but the audio thread. */
    static void add (VmControllable&);
    static void remove (VmControllable&);

    /** How often the flags are looked at. */
    static constexpr int collectIntervalMs = 10;

    JUCE_DECLARE_SINGLETON (FeedbackCollector, false)

private:
    void timerCallback() override;

    juce::CriticalSection lock;
    juce::Array<VmControllable*> controllables;

    JUCE_DECLARE_NON_COPYABLE (FeedbackCollector)
};
