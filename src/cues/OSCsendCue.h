#pragma once

#include "cues/CueAction.h"

#include <juce_osc/juce_osc.h>

/**
    Sends one OSC message (an address pattern with int, float and string arguments) to one of the
    project's OSC destinations each time it is fired. The editor shows the message as one line of
    text, which the cue turns into the message and back. A cue whose destination is gone keeps the uid
    and sends nothing.
*/
class OSCsendCue  : public CueAction
{
public:
    static constexpr int oscSendCueTypeId = 34;

    OSCsendCue();

    const juce::OSCMessage& getMessage() const noexcept      { return message; }

    /** The uid of the destination in the OSC cue sender; 0 names none. */
    juce::uint32 getDestination() const noexcept             { return destination; }
    void setDestination (juce::uint32 uid);

    /** The editor's choice: stored and the project marked changed, without the cue's change message,
        so that the chooser is not refilled under the user's hand. */
    void setDestinationSilently (juce::uint32 uid);

    /** Cleans the text in place (trailing slashes and pattern characters go, a leading slash is
        added) and, when it is a valid address, makes it the message's address with no arguments.
        False, with the cue unchanged, for an address holding a blank, a "#" or a character outside
        printable ASCII. */
    bool setAddress (juce::String& text);

    /** The address (empty for the root), then each argument after a blank: an int in decimal, a float
        with two decimals, a string wrapped in double quotes when it holds a blank, "." or "," (quotes
        of its own stay as they are). */
    juce::String getMessageText() const;

    /** Reads address and arguments from one line of text: tokens split at blanks outside quotes; a
        token of digits, "." and "," is a number (a float when it holds "." or ","), any other a
        string without its outer quotes; a token that reads as the argument at its place is shown
        keeps that argument as it is, and arguments left exactly as shown all stay as they are. An
        invalid address changes nothing. */
    void setMessageFromText (const juce::String& text);

    Cue* clone() const override;

    /** The common values, "address", "destination", then a "parameters" child with the arguments. */
    void writeToValueTree (juce::ValueTree&) const override;
    void readFromValueTree (const juce::ValueTree&, bool assignNewUid = false) override;

    /** Sends the message once per firing. */
    void begin (DataModule&) override;

    void updateDefaultName() override;

private:
    /** Sets the cleaned address without the change message; false when it is invalid. */
    bool applyAddress (juce::String& text);

    juce::OSCMessage message { juce::OSCAddressPattern ("/") };
    juce::uint32 destination = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OSCsendCue)
};
