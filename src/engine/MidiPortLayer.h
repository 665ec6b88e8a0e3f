#pragma once

#include "engine/AlsaMidiBackend.h"
#include "engine/JackMidiBackend.h"
#include "engine/MidiInputDispatcher.h"

/**
    Where the MIDI devices find and open the machine's MIDI ports.

    Two back-ends sit under one list of inputs and one of outputs: the ALSA sequencer, through JUCE,
    where the machine has one; and JACK MIDI while the audio device is a JACK server (openJack()), so
    that any JACK client can connect to the program's MIDI inputs and outputs. A port is chosen from the
    lists and opened by its identifier.

    Every input port's callback runs on one MIDI thread, whatever its back-end, with timestamps in
    seconds on the clock of Time::getMillisecondCounterHiRes() (what MidiMessageCollector expects).
    Every output port has one sender that writes whole messages, so that the graph's threads, the MIDI
    thread and the message thread may send through one port at once.

    Lists, opening and closing belong to the message thread. Every port must be deleted before the layer.
*/
class MidiPortLayer
{
public:
    MidiPortLayer();
    ~MidiPortLayer();

    //==============================================================================
    /** Makes the program a client of the default JACK server with that name and adds the other
        clients' MIDI ports to the lists; false, with getJackError(), when the server cannot be reached.
    */
    bool openJack (const juce::String& clientName);

    /** Leaves the JACK server; JACK ports still open go dead (they send and receive nothing). */
    void closeJack();

    bool isJackOpen() const noexcept                            { return jack.isOpen(); }
    bool hasLostJackServer() const noexcept                     { return jack.hasLostServer(); }
    juce::String getJackClientName() const                      { return jack.getClientName(); }

    /** Why the JACK client or the last JACK port could not be opened. */
    const juce::String& getJackError() const noexcept           { return jack.getLastError(); }

    //==============================================================================
    /** The ports MIDI can come from: ALSA's, then the other JACK clients'. */
    juce::Array<MidiPortInfo> getAvailableInputs() const;

    /** The ports MIDI can go to: ALSA's, then the other JACK clients'. */
    juce::Array<MidiPortInfo> getAvailableOutputs() const;

    /** Opens a port of getAvailableInputs() whose callback then receives its messages on the MIDI
        thread; none when no such port is there or it cannot be opened.
    */
    std::unique_ptr<MidiInputPort> openInput (const juce::String& identifier, MidiInputPort::Callback& callback);

    /** Opens a port of getAvailableOutputs(); none when no such port is there or it cannot be opened. */
    std::unique_ptr<MidiOutputPort> openOutput (const juce::String& identifier);

private:
    static MidiPortInfo find (const juce::Array<MidiPortInfo>& ports, const juce::String& identifier);

    MidiInputDispatcher dispatcher;
    AlsaMidiBackend alsa { dispatcher };
    JackMidiBackend jack { dispatcher };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiPortLayer)
};
