#pragma once

#include "cues/CueAction.h"

#include <juce_audio_basics/juce_audio_basics.h>

/**
    Sends a stored MIDI message, and any further stored messages after it, to one MIDI destination of
    the router (a MIDI output device or a processor) when fired. The messages go into the destination's
    auxiliary MIDI input, which its next audio block takes them from; the bytes are sent as stored.
*/
class MidiSendCue  : public CueAction
{
public:
    static constexpr int midiSendCueTypeId = 23;

    /** How the editor presents the messages; sending treats them all alike. */
    enum MessageFormat
    {
        standardMessage = 0,
        rawData = 1,
        patchChange = 2
    };

    MidiSendCue();

    int getMessageFormat() const noexcept                    { return messageFormat; }

    /** Any format but the patch change drops the extra messages. */
    void setMessageFormat (int newFormat);

    const juce::MidiMessage& getMainMessage() const noexcept { return mainMessage; }
    void setMainMessage (const juce::MidiMessage&);

    /** The main message itself, for editors that write into it in place; the object lives as long as
        the cue. */
    juce::MidiMessage& getEditableMainMessage() noexcept     { return mainMessage; }

    const juce::Array<juce::MidiMessage>& getExtraMessages() const noexcept { return extraMessages; }

    /** Replaces the extra message at the index, or appends it for an index outside the array. */
    void setExtraMessage (int index, const juce::MidiMessage&);

    /** The router node the messages go to; 0 is none. */
    int getOutputId() const noexcept                         { return outputId; }
    void setOutputId (int nodeId);

    Cue* clone() const override;

    /** The common values, "MessageFormat", "outputId", "MidiData", then a child "ExtraMessages" with
        "Extra0", "Extra1"... */
    void writeToValueTree (juce::ValueTree&) const override;
    void readFromValueTree (const juce::ValueTree&, bool assignNewUid = false) override;

    /** Sends the messages in order and is done. */
    bool perform (CueListManager&, DataModule&) override;

    void updateDefaultName() override;

private:
    int messageFormat = standardMessage;
    juce::MidiMessage mainMessage;
    juce::Array<juce::MidiMessage> extraMessages;
    int outputId = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiSendCue)
};
