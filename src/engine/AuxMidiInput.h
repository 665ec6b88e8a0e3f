#pragma once

#include "engine/MidiMessageFifo.h"
#include <memory>

//==============================================================================
/**
    A second MIDI input of a graph node, outside the router's connections: other parts cast the node's
    processor to AuxMidiInput and push into its queue on the message thread; the node drains the queue on
    the audio thread while it processes a block.
*/
class AuxMidiInput
{
public:
    AuxMidiInput();
    virtual ~AuxMidiInput();

    MidiMessageFifo& getAuxMidiFifo() noexcept      { return *auxMidiFifo; }

private:
    std::unique_ptr<MidiMessageFifo> auxMidiFifo;

    JUCE_DECLARE_NON_COPYABLE (AuxMidiInput)
};
