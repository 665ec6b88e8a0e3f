#pragma once

#include "processors/VmProcessorBase.h"

//==============================================================================
/**
    Transpose and channel change of a processor's incoming MIDI. Set on the message thread, read by
    the audio thread.
*/
class MidiModifiers
{
public:
    explicit MidiModifiers (VmProcessorBase::MidiProperties& ownerProperties) : owner (ownerProperties) {}

    VmProcessorBase::MidiProperties& owner;

    std::atomic<bool> enabled { false };

    /** Semitones added to note numbers (the result is taken modulo 128). */
    std::atomic<int> transpose { 0 };

    /** 0 keeps the channel; 1 to 16 moves every channel message to that channel. */
    std::atomic<int> channelChange { 0 };

    void copyFrom (const MidiModifiers& other) noexcept;

    /** Audio thread. Applies transpose and channel change to a message of up to three bytes. */
    void apply (juce::uint8* data, int numBytes) const noexcept;

    JUCE_DECLARE_NON_COPYABLE (MidiModifiers)
};
