#pragma once

#include "cues/CueTrigger.h"

#include <juce_audio_basics/juce_audio_basics.h>

/**
    Fires its cue for one learned MIDI message. The empty system exclusive message F0 F7 stands for
    nothing learned and matches nothing. Matched on the cue engine's thread; the message is set on the
    message thread while the trigger is not registered, or under the manager's lock.
*/
class CueMidiTrigger  : public CueTrigger
{
public:
    explicit CueMidiTrigger (Cue& owner);

    /** The base values and "triggerMessage", the raw bytes of the message. */
    void writeToValueTree (juce::ValueTree&) const override;

    /** Two or more bytes give a message of exactly those bytes, fewer the empty message; a missing or
        non-binary value keeps the present message. */
    void readFromValueTree (const juce::ValueTree&) override;

    const juce::MidiMessage& getMessage() const noexcept     { return message; }
    void setMessage (const juce::MidiMessage&);

    /** Whether an incoming message fires the trigger: controllers by number and value. The message
        the trigger was learned from does not. */
    bool matches (const juce::MidiMessage& incoming) const;

    /** Whether another learned message is the same control: controllers by number alone. */
    bool isSameControlAs (const juce::MidiMessage& learned) const;

    static juce::MidiMessage createEmptyMessage();

private:
    juce::MidiMessage message;

    JUCE_DECLARE_NON_COPYABLE (CueMidiTrigger)
};
