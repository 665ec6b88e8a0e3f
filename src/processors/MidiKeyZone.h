#pragma once

#include "engine/MidiLearnerObject.h"
#include "processors/VmProcessorBase.h"

//==============================================================================
/**
    The note range a processor lets through. Its ends can be learned by playing them: mode 1 learns the
    lower note, mode 2 the upper one, through the owner's learn sender.
*/
class VmProcessorBase::MidiKeyZone  : public MidiLearnerObject
{
public:
    enum LearnMode { learnLowerNote = 1, learnUpperNote = 2 };

    explicit MidiKeyZone (MidiProperties& ownerProperties) : owner (ownerProperties) {}

    MidiProperties& owner;

    std::atomic<bool> enabled { false };
    std::atomic<int> lowerNote { 0 };
    std::atomic<int> upperNote { 127 };

    /** Note-on and note-off messages only. */
    bool accept (const juce::MidiMessage& message) override;

    /** Stores the learned note as the lower (mode 1) or upper (mode 2) end, moving the other end along
        when they would cross; then sends the owner's change message.
    */
    void learned (const juce::MidiMessage& message, int mode) override;

    /** Message thread. Set the ends, the other end following so that lower <= upper holds. */
    void setLowerNote (int note) noexcept;
    void setUpperNote (int note) noexcept;

    void copyFrom (const MidiKeyZone& other) noexcept;

    JUCE_DECLARE_NON_COPYABLE (MidiKeyZone)
};
