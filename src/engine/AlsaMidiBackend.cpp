/*
 * Lists and opens ALSA ports through JUCE, adding a prefix to JUCE's identifiers in the lists and
 * taking it off again before a port class opens the device.
 */
#include "engine/AlsaMidiBackend.h"

#include "engine/AlsaMidiInputPort.h"
#include "engine/AlsaMidiOutputPort.h"

namespace
{
    const juce::String identifierPrefix ("alsa:");
}

// Only a reference is kept, so the dispatcher must outlive the back-end.
AlsaMidiBackend::AlsaMidiBackend (MidiInputDispatcher& midiThread)
    : dispatcher (midiThread)
{
}

bool AlsaMidiBackend::isOwnIdentifier (const juce::String& identifier)
{
    return identifier.startsWith (identifierPrefix);
}

juce::Array<MidiPortInfo> AlsaMidiBackend::toPortInfos (const juce::Array<juce::MidiDeviceInfo>& devices)
{
    juce::Array<MidiPortInfo> ports;

    // JUCE's "20-0" is listed as "alsa:20-0", which isOwnIdentifier() then recognises.
    for (auto& device : devices)
        ports.add ({ device.name, identifierPrefix + device.identifier });

    return ports;
}

juce::String AlsaMidiBackend::toAlsaIdentifier (const MidiPortInfo& port)
{
    // Gives "20-0" back for "alsa:20-0". An identifier without the prefix gives an empty text, so
    // check isOwnIdentifier() first.
    return port.identifier.fromFirstOccurrenceOf (identifierPrefix, false, false);
}

juce::Array<MidiPortInfo> AlsaMidiBackend::getInputs() const
{
    return toPortInfos (juce::MidiInput::getAvailableDevices());
}

juce::Array<MidiPortInfo> AlsaMidiBackend::getOutputs() const
{
    return toPortInfos (juce::MidiOutput::getAvailableDevices());
}

std::unique_ptr<MidiInputPort> AlsaMidiBackend::openInput (const MidiPortInfo& port, MidiInputPort::Callback& callback)
{
    return AlsaMidiInputPort::open (port, toAlsaIdentifier (port), callback, dispatcher);
}

std::unique_ptr<MidiOutputPort> AlsaMidiBackend::openOutput (const MidiPortInfo& port)
{
    return AlsaMidiOutputPort::open (port, toAlsaIdentifier (port));
}
