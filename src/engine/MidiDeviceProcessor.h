#pragma once

#include "engine/MidiPortLayer.h"
#include "engine/ProcessorWithoutExtras.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>

/**
    What a MIDI input device and a MIDI output device share: one port of the machine as a MIDI-only
    node of the router, with the id the MIDI handler gave it, a label and the "Use" switch.

    A device has no audio channels (its two buses exist but are switched off). It finds and opens its
    port through the MIDI port layer it shares with the handler; sharing keeps the layer alive for as
    long as a device may still hold one of its ports.
*/
class MidiDeviceProcessor  : public ProcessorWithoutExtras<juce::AudioProcessor>
{
public:
    ~MidiDeviceProcessor() override;

    //==============================================================================
    /** Opens the port at that index of the machine's list of ports of this device's direction; a
        negative index closes the port. Message thread. */
    virtual void setHardwareDevice (int index) = 0;

    /** What the device tables show as the device's hardware. */
    virtual juce::String getHardwareName() const = 0;

    /** The machine's current ports of this device's direction. */
    virtual juce::Array<MidiPortInfo> getAvailablePorts() const = 0;

    /** -1 no port chosen, -2 a port was wanted but is not there, otherwise the index it was opened at. */
    int getHardwareIndex() const noexcept               { return hardwareIndex; }

    int getId() const noexcept                          { return id; }
    void setId (int newId) noexcept                     { id = newId; }

    /** The "Use" switch; read by the MIDI and audio threads. */
    bool isEnabled() const noexcept                     { return enabled.load(); }
    void setEnabled (bool shouldBeEnabled) noexcept     { enabled = shouldBeEnabled; }

    /** The label shown everywhere, stored as "UserLabel". */
    void setName (const juce::String& newName)          { name = newName; }
    const juce::String getName() const override         { return name; }

    //==============================================================================
    void prepareToPlay (double, int) override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    bool acceptsMidi() const override                   { return false; }
    bool producesMidi() const override                  { return true; }

    /** One program, named after the device. */
    int getNumPrograms() override                       { return 1; }
    const juce::String getProgramName (int) override    { return "default " + name; }

protected:
    explicit MidiDeviceProcessor (std::shared_ptr<MidiPortLayer> portLayer);

    const std::shared_ptr<MidiPortLayer> ports;
    int hardwareIndex = -1;
    juce::String name;

private:
    int id = 0;
    std::atomic<bool> enabled { true };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiDeviceProcessor)
};
