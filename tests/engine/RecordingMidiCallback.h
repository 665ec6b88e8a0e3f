#pragma once

#include "engine/MidiInputPort.h"

#include <functional>
#include <vector>

/** An input port callback that keeps what it receives, with the thread and the time of each call. */
class RecordingMidiCallback  : public MidiInputPort::Callback
{
public:
    struct Call
    {
        MidiInputPort* source = nullptr;
        juce::MidiMessage message;
        juce::Thread::ThreadID thread = nullptr;
        double receivedSeconds = 0;     // on the clock of Time::getMillisecondCounterHiRes()
    };

    /** Runs inside each call, after it has been recorded. */
    std::function<void (const Call&)> onCall;

    void handleIncomingMidiMessage (MidiInputPort& source, const juce::MidiMessage& message) override
    {
        Call call { &source, message, juce::Thread::getCurrentThreadId(),
                    juce::Time::getMillisecondCounterHiRes() * 0.001 };
        {
            const juce::ScopedLock sl (lock);
            calls.push_back (call);
        }

        if (onCall)
            onCall (call);
    }

    std::vector<Call> getCalls() const
    {
        const juce::ScopedLock sl (lock);
        return calls;
    }

    size_t getNumCalls() const
    {
        const juce::ScopedLock sl (lock);
        return calls.size();
    }

private:
    juce::CriticalSection lock;
    std::vector<Call> calls;
};
