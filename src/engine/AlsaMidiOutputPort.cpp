/*
 * Sends queued MIDI messages from a thread that sleeps on a semaphore, which messagesQueued()
 * signals.
 */
#include "engine/AlsaMidiOutputPort.h"

std::unique_ptr<MidiOutputPort> AlsaMidiOutputPort::open (const MidiPortInfo& info, const juce::String& alsaIdentifier)
{
    auto output = juce::MidiOutput::openDevice (alsaIdentifier);

    if (output == nullptr)
        return {};

    return std::unique_ptr<MidiOutputPort> (new AlsaMidiOutputPort (info, std::move (output)));
}

AlsaMidiOutputPort::AlsaMidiOutputPort (const MidiPortInfo& info, std::unique_ptr<juce::MidiOutput> alsaOutput)
    : MidiOutputPort (info), juce::Thread ("ALSA MIDI sender"), output (std::move (alsaOutput))
{
    // Started last, when the output that run() uses is already in place.
    startThread (juce::Thread::Priority::highest);
}

AlsaMidiOutputPort::~AlsaMidiOutputPort()
{
    // The exit flag comes before the signal: a thread woken first could find it unset and go back
    // to sleep.
    signalThreadShouldExit();
    queued.signal();
    stopThread (5000);
}

void AlsaMidiOutputPort::messagesQueued() noexcept
{
    queued.signal();
}

void AlsaMidiOutputPort::run()
{
    juce::HeapBlock<juce::uint8> buffer;
    size_t bufferSize = 0;

    while (! threadShouldExit())
    {
        queued.wait();

        // Empties the queue on each wake, so a signal left over from messages already sent just
        // finds size 0.
        while (auto size = (size_t) getNextMessageSize())
        {
            // The buffer only grows: sizes 3, 200, 3 allocate twice.
            if (size > bufferSize)
                buffer.realloc (bufferSize = size);

            takeNextMessage (buffer);
            output->sendMessageNow (juce::MidiMessage (buffer, (int) size));
        }
    }
}
