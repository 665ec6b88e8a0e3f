/*
 * Joins the ALSA and JACK back-ends into one list of ports and passes each open request to the
 * back-end that recognises the identifier. Opening looks the identifier up in a newly fetched
 * list, so a port that has gone in the meantime gives a null result.
 */
#include "engine/MidiPortLayer.h"

MidiPortLayer::MidiPortLayer() = default;
MidiPortLayer::~MidiPortLayer() = default;

bool MidiPortLayer::openJack (const juce::String& clientName)
{
    return jack.open (clientName);
}

void MidiPortLayer::closeJack()
{
    jack.close();
}

juce::Array<MidiPortInfo> MidiPortLayer::getAvailableInputs() const
{
    // MidiOutputDevice picks its port by index in this order, so swapping the two back-ends would
    // change which port an index means.
    auto ports = alsa.getInputs();
    ports.addArray (jack.getInputs());
    return ports;
}

juce::Array<MidiPortInfo> MidiPortLayer::getAvailableOutputs() const
{
    auto ports = alsa.getOutputs();
    ports.addArray (jack.getOutputs());
    return ports;
}

MidiPortInfo MidiPortLayer::find (const juce::Array<MidiPortInfo>& ports, const juce::String& identifier)
{
    for (auto& port : ports)
        if (port.identifier == identifier)
            return port;

    // The empty identifier of this default value is what the open methods test for "not found".
    return {};
}

std::unique_ptr<MidiInputPort> MidiPortLayer::openInput (const juce::String& identifier, MidiInputPort::Callback& callback)
{
    if (AlsaMidiBackend::isOwnIdentifier (identifier))
        if (auto port = find (alsa.getInputs(), identifier); port.identifier.isNotEmpty())
            return alsa.openInput (port, callback);

    if (JackMidiBackend::isOwnIdentifier (identifier))
        if (auto port = find (jack.getInputs(), identifier); port.identifier.isNotEmpty())
            return jack.openInput (port, callback);

    return {};
}

std::unique_ptr<MidiOutputPort> MidiPortLayer::openOutput (const juce::String& identifier)
{
    if (AlsaMidiBackend::isOwnIdentifier (identifier))
        if (auto port = find (alsa.getOutputs(), identifier); port.identifier.isNotEmpty())
            return alsa.openOutput (port);

    if (JackMidiBackend::isOwnIdentifier (identifier))
        if (auto port = find (jack.getOutputs(), identifier); port.identifier.isNotEmpty())
            return jack.openOutput (port);

    return {};
}
