/*
 * Creates the queue with the object, so getAuxMidiFifo() always has one.
 */
#include "engine/AuxMidiInput.h"

AuxMidiInput::AuxMidiInput()
    : auxMidiFifo (std::make_unique<MidiMessageFifo>())
{
}

AuxMidiInput::~AuxMidiInput() = default;
