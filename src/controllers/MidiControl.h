#pragma once

#include "controllers/VmControl.h"

#include <juce_audio_basics/juce_audio_basics.h>

class MidiController;

//==============================================================================
/**
    A control of a MIDI controller: it has learned one MIDI message, answers every incoming message
    that matches it, and rebuilds its feedback from it.

    Owned by its MidiController. Message thread only.
*/
class MidiControl  : public VmControl
{
public:
    explicit MidiControl (MidiController& owner);
    ~MidiControl() override;

    //==============================================================================
    /** Holds the value while input keeps arriving ("Don't send while receiving"), else sends it. */
    void setFeedbackValue (float& value) override;

    /** The control's keys, then "MidiData": the learned message's bytes. */
    void writeToTree (juce::ValueTree&) override;

    /** A "MidiData" block replaces the learned message (one that is not a whole message, such as a
        single byte, gives the empty message); without one the learned message stays. */
    void restoreFromTree (const juce::ValueTree&) override;

    //==============================================================================
    /** Takes the message unless it is a clock, sensing or time-code message, then stops learning; a
        button that learns a program change or a note-on becomes a toggle. Sends a change message. */
    void learnMessage (const juce::MidiMessage&);

    /** Whether an incoming message is the learned one: same channel, same note, controller or kind;
        values and velocities are not compared. A control that has learned nothing matches nothing. */
    bool matches (const juce::MidiMessage&) const;

    /** The input value of a matching message, from 0 to 1; false when the message does not count for
        this control (a button's program change of another number). */
    bool getInputValue (const juce::MidiMessage&, float& value);

    /** The message that carries a feedback value to the device; the empty message when the learned
        kind has no value to carry. A learned note keeps the last feedback velocity. */
    juce::MidiMessage createFeedbackMessage (float value);

    const juce::MidiMessage& getLearnedMessage() const noexcept     { return learnedMessage; }

    /** A message typed in an editor: taken as it is, without learning's rules or a change message. */
    void setLearnedMessage (const juce::MidiMessage& message)       { learnedMessage = message; }

private:
    static bool isIgnoredWhileLearning (const juce::MidiMessage&) noexcept;
    bool hasLearnedNothing() const noexcept;

    MidiController& midiOwner;

    // Starts as the empty system-exclusive message (F0 F7), which matches nothing.
    juce::MidiMessage learnedMessage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiControl)
};
