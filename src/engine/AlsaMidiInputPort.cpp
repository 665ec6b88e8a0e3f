/*
 * Opens a JUCE MIDI input with the port itself as the callback, and posts each arriving message,
 * stamped in seconds, for the MIDI thread.
 */
#include "engine/AlsaMidiInputPort.h"

std::unique_ptr<MidiInputPort> AlsaMidiInputPort::open (const MidiPortInfo& info, const juce::String& alsaIdentifier,
                                                        Callback& callback, MidiInputDispatcher& dispatcher)
{
    std::unique_ptr<AlsaMidiInputPort> port (new AlsaMidiInputPort (info, callback, dispatcher));

    if (! port->isRegistered())
        return {};

    // The port has to exist before the device, which takes it as its callback; an early return
    // deletes both.
    port->input = juce::MidiInput::openDevice (alsaIdentifier, port.get());

    if (port->input == nullptr)
        return {};

    port->input->start();
    return port;
}

AlsaMidiInputPort::AlsaMidiInputPort (const MidiPortInfo& info, Callback& callback, MidiInputDispatcher& dispatcher)
    : MidiInputPort (info, callback, dispatcher)
{
}

// Input stops before the members and the base class go, since a callback uses post(). It is null
// when open() gave up early.
AlsaMidiInputPort::~AlsaMidiInputPort()
{
    if (input != nullptr)
        input->stop();
}

void AlsaMidiInputPort::handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message)
{
    // JUCE's stamp has whole milliseconds only; the arrival time here is on the same clock.
    if (post (juce::Time::getMillisecondCounterHiRes() * 0.001, message.getRawData(), message.getRawDataSize()))
        wakeMidiThread();
}
