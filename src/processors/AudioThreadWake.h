#pragma once

#include "engine/graph/LightweightSemaphore.h"

#include <juce_events/juce_events.h>

#include <functional>

/**
    Lets a thread that must not post messages (the audio thread above all) have a function called on
    the message thread.

    Posting a message on Linux takes the message queue's lock and writes to a pipe, so signal() only
    wakes a helper thread of its own without a lock; that thread posts one message, which calls the
    function. Signals given before the call has begun are answered by that one call; while nothing
    signals, nothing wakes. Create and delete it on the message thread.
*/
class AudioThreadWake  : private juce::Thread,
                         private juce::AsyncUpdater
{
public:
    AudioThreadWake (const juce::String& threadName, std::function<void()> onMessageThread);
    ~AudioThreadWake() override;

    /** Any thread, the audio thread included: an atomic exchange and, for the first signal since the
        last call began, a semaphore post. */
    void signal() noexcept;

private:
    void run() override;
    void handleAsyncUpdate() override;

    std::function<void()> callback;
    graph::LightweightSemaphore wakeUp { 0, 0 };
    std::atomic<bool> pending { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioThreadWake)
};
