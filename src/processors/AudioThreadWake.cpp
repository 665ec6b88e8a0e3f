/*
 * Relays signals through a helper thread to a callback on the message thread, with pending holding
 * back further semaphore posts until the callback is about to run.
 */
#include "processors/AudioThreadWake.h"

AudioThreadWake::AudioThreadWake (const juce::String& threadName, std::function<void()> onMessageThread)
    : juce::Thread (threadName),
      callback (std::move (onMessageThread))
{
    jassert (callback != nullptr);
    startThread();
}

AudioThreadWake::~AudioThreadWake()
{
    signalThreadShouldExit();
    // Signalled after the exit flag is set, so the helper wakes, sees it and returns.
    wakeUp.signal();
    stopThread (-1);
    cancelPendingUpdate();
}

void AudioThreadWake::signal() noexcept
{
    if (! pending.exchange (true))
        wakeUp.signal();
}

void AudioThreadWake::run()
{
    for (;;)
    {
        wakeUp.wait();

        if (threadShouldExit())
            return;

        triggerAsyncUpdate();
    }
}

void AudioThreadWake::handleAsyncUpdate()
{
    // Cleared before the call: a signal given from here on wakes the thread again.
    pending = false;
    callback();
}
