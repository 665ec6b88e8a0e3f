/*
 * Translates between MIDI messages and control values, with one learned message as the key in both
 * directions. For input, matches has to be asked before getInputValue, which doesn't compare
 * channels, notes or controller numbers itself. For feedback, setFeedbackValue remembers the value
 * and hands it to the owner, which calls createFeedbackMessage and sends the result. Learning,
 * restoring and note feedback all replace the learned message, and saving writes its current
 * bytes.
 */
#include "controllers/MidiControl.h"

#include "controllers/MidiController.h"
#include "engine/IsMatchingMidiMessage.h"

#include <cmath>

namespace
{
    const juce::Identifier midiDataId ("MidiData");

    /** value × 127 rounded to the nearest integer, halves to the even neighbour (0.5 gives 64). */
    int toMidiValue (float value) noexcept
    {
        const auto scaled = juce::jlimit (-1.0e6f, 1.0e6f, value * 127.0f);
        return std::isnan (scaled) ? 0 : (int) std::nearbyint (scaled);
    }

    int channelBits (const juce::MidiMessage& message) noexcept
    {
        return message.getRawData()[0] & 0x0f;
    }
}

MidiControl::MidiControl (MidiController& owner)
    : VmControl (owner),
      midiOwner (owner)
{
}

MidiControl::~MidiControl() = default;

//==============================================================================
void MidiControl::setFeedbackValue (float& value)
{
    VmControl::setFeedbackValue (value);
    heldFeedbackValue = value;
    hasFeedbackValue = true;

    // The value is stored before this test, so a held one isn't lost. The limit is 2 rather than 1
    // because the owner's releaseHeldFeedback calls this method while the count is still 1, and
    // that call has to get through.
    if (noFeedbackOnInput && feedbackHoldTicks >= 2)
        return;

    midiOwner.sendValueToControl (*this, value);
}

juce::MidiMessage MidiControl::createFeedbackMessage (float value)
{
    const auto channel = channelBits (learnedMessage);

    if (learnedMessage.isController())
        return juce::MidiMessage (0xb0 | channel, learnedMessage.getControllerNumber(), toMidiValue (value) & 0x7f);

    if (learnedMessage.isNoteOnOrOff())
    {
        // The learned note keeps the velocity, and with it the stored "MidiData".
        const auto* bytes = learnedMessage.getRawData();
        // The new message is built from the old bytes before the assignment replaces them. The
        // status byte stays, so with 90 3C learned a value of 0.5 gives 90 3C 40, and 0 gives
        // velocity 0, which MIDI treats as a release.
        learnedMessage = juce::MidiMessage (bytes[0], bytes[1], juce::jlimit (0, 127, toMidiValue (value)));
        return learnedMessage;
    }

    if (learnedMessage.isProgramChange())
        return juce::MidiMessage (0xc0 | channel, toMidiValue (value) & 0x7f);

    if (learnedMessage.isPitchWheel())
    {
        const auto scaled = juce::jlimit (-1.0e6f, 1.0e6f, value * 16383.0f);
        // The fraction is cut off, not rounded: 0.5 scales to 8191.5 and becomes 8191, sent low
        // seven bits first as 127 and 63.
        const auto n = std::isnan (scaled) ? 0 : (int) scaled;
        return juce::MidiMessage (0xe0 | channel, n & 0x7f, (n >> 7) & 0x7f);
    }

    // Nothing a device could take as a value, a control that learned nothing included: the empty
    // system exclusive F0 F7.
    return {};
}

//==============================================================================
bool MidiControl::isIgnoredWhileLearning (const juce::MidiMessage& message) noexcept
{
    const auto* bytes = message.getRawData();
    const auto size = message.getRawDataSize();

    if (size < 1)
        return true;

    switch (bytes[0])
    {
        case 0xf1: case 0xf2: case 0xf8: case 0xfe: case 0xff:
            return true;
        default:
            break;
    }

    // A MIDI time code full frame: F0 7F <device> 01 01 ...
    return bytes[0] == 0xf0 && size >= 10 && bytes[1] == 0x7f && bytes[3] == 1 && bytes[4] == 1;
}

void MidiControl::learnMessage (const juce::MidiMessage& message)
{
    // Returning before the learning flag is cleared keeps the control waiting, so a running clock
    // can't end the learning ahead of the user's touch.
    if (isIgnoredWhileLearning (message))
        return;

    learnedMessage = message;
    learning = false;

    if (controlStyle == button)
    {
        auto& transform = getTransform();

        if (message.isProgramChange())
        {
            transform.Toggle = true;
        }
        else if (message.isNoteOn())
        {
            // A press with the learned velocity then gives the full output.
            transform.Toggle = true;
            // isNoteOn is false for velocity 0, so the limit can't become 0 here. A press learned
            // at velocity 100 sets it to about 0.787.
            transform.MaxInpValue = juce::jmin (1.0f, message.getVelocity() / 127.0f);
        }
    }

    sendChangeMessage();
}

bool MidiControl::hasLearnedNothing() const noexcept
{
    return learnedMessage.isSysEx() && learnedMessage.getSysExDataSize() == 0;
}

bool MidiControl::matches (const juce::MidiMessage& message) const
{
    return ! hasLearnedNothing() && isMatchingMidiMessage (message, learnedMessage, true, false);
}

bool MidiControl::getInputValue (const juce::MidiMessage& message, float& value)
{
    if (message.isProgramChange())
    {
        // For other styles the program number is itself the value: 64 gives about 0.504.
        if (controlStyle != button)
        {
            value = message.getProgramChangeNumber() / 127.0f;
            return true;
        }

        if (message.getProgramChangeNumber() != learnedMessage.getProgramChangeNumber())
            return false;

        value = getTransform().MaxOpValue;
        return true;
    }

    if (message.isNoteOnOrOff())
        value = message.isNoteOn() ? message.getVelocity() / 127.0f : 0.0f;
    else if (message.isPitchWheel())
        value = message.getPitchWheelValue() / 16383.0f;
    else if (message.isController())
        value = message.getControllerValue() / 127.0f;
    else
        value = 0.0f;

    return true;
}

//==============================================================================
void MidiControl::writeToTree (juce::ValueTree& tree)
{
    VmControl::writeToTree (tree);
    tree.setProperty (midiDataId, juce::var (learnedMessage.getRawData(), (size_t) learnedMessage.getRawDataSize()), nullptr);
}

void MidiControl::restoreFromTree (const juce::ValueTree& tree)
{
    VmControl::restoreFromTree (tree);

    const auto* block = tree.getProperty (midiDataId).getBinaryData();

    if (block == nullptr)
        return;

    // Stored bytes are outside input: a block that is not one whole message gives the empty message.
    const auto* bytes = static_cast<const juce::uint8*> (block->getData());
    const auto size = (int) block->getSize();
    // The size is tested first so that the status byte is there to read. C0 05 passes with two
    // bytes, 90 3C fails because a note needs three, and F0 F7 passes because statuses from F0 up
    // skip the length comparison.
    const auto isWhole = size >= 2 && bytes[0] >= 0x80
                          && (size > 3 || bytes[0] >= 0xf0 || juce::MidiMessage::getMessageLengthFromFirstByte (bytes[0]) == size);

    learnedMessage = isWhole ? juce::MidiMessage (bytes, size) : juce::MidiMessage();
}
