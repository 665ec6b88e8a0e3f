#pragma once

#include "cues/CueTrigger.h"

#include <juce_core/juce_core.h>

/**
    Fires its cue for OSC messages sent to one address, compared as text: no wildcards, case
    sensitive, and a trailing slash makes another address. Matched and set on the message thread.
*/
class CueOscTrigger  : public CueTrigger
{
public:
    explicit CueOscTrigger (Cue& owner);

    /** The base values and "Address". */
    void writeToValueTree (juce::ValueTree&) const override;

    /** An invalid tree (no stored trigger) sets the address back to "/". */
    void readFromValueTree (const juce::ValueTree&) override;

    /** Takes off trailing slashes and the wildcard characters * ? { } [ ], puts a slash in front when
        there is none; text that is still no OSC address keeps the old address. */
    void setAddress (const juce::String&);

    const juce::String& getAddress() const noexcept          { return address; }

    /** The incoming address as it was sent. */
    bool matches (const juce::String& incomingAddress) const noexcept   { return incomingAddress == address; }

private:
    juce::String address { "/" };

    JUCE_DECLARE_NON_COPYABLE (CueOscTrigger)
};
