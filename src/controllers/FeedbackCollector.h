#pragma once

#include "engine/graph/LightweightSemaphore.h"

#include <juce_events/juce_events.h>

class VmControllable;

/**
    Brings the feedback that controllables report on other threads (a plug-in's audio thread among
    them) to the message thread.

    Such a thread must not post a message: on Linux posting takes the message queue's lock and writes
    to a pipe. It only queues the report and calls reportQueued, which wakes the collector's own
    thread without a lock; that thread posts one message, and the message thread drains every
    controllable's queue that holds reports and hands on the changes that controllables reported
    from other threads (VmControllable::reportChangeFromAnyThread). While nothing is reported nothing
    wakes. Reports made on
    the message thread are drained at once and do not come here.

    Every controllable is registered here while it exists. Registering and leaving take a lock that
    only they and the drain take. One per process.
*/
class FeedbackCollector  : public juce::DeletedAtShutdown,
                           private juce::Thread,
                           private juce::AsyncUpdater
{
public:
    FeedbackCollector();
    ~FeedbackCollector() override;

    /** Any thread but the audio thread. */
    static void add (VmControllable&);
    static void remove (VmControllable&);

    /** Any thread, the audio thread included (no lock, no allocation, no message): a controllable
        queued a report off the message thread. Wakes the collector once until its drain has begun. */
    static void reportQueued() noexcept;

    /** How many times the collector's thread has woken the message thread to drain; for tests. */
    int getNumDrainsRequested() const noexcept               { return drainsRequested; }

    JUCE_DECLARE_SINGLETON (FeedbackCollector, false)

private:
    void run() override;
    void handleAsyncUpdate() override;

    juce::CriticalSection lock;
    juce::Array<VmControllable*> controllables;
    graph::LightweightSemaphore wakeUp { 0, 0 };
    std::atomic<bool> drainRequested { false };
    std::atomic<int> drainsRequested { 0 };

    JUCE_DECLARE_NON_COPYABLE (FeedbackCollector)
};
