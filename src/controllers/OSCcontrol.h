#pragma once

#include "controllers/VmControl.h"

#include <juce_osc/juce_osc.h>

/**
    A control of an OSC controller: it listens on one OSC address and sends its feedback there.
    Owned by its OSCcontroller. Message thread only.
*/
class OSCcontrol  : public VmControl
{
public:
    explicit OSCcontrol (VmController& owner);

    /** Feedback goes to the device at the control's address. */
    void setFeedbackValue (float& value) override;

    /** The base keys, then "OSCAddressPatern". */
    void writeToTree (juce::ValueTree&) override;

    /** The stored address as it is (wildcards stay); one that is no OSC address becomes "/error". */
    void restoreFromTree (const juce::ValueTree&) override;

    /** A typed address: trailing slashes and wildcard characters go, a slash is put in front; text
        that is still no OSC address gives "/Velmora". */
    void setAddress (const juce::String&);

    /** Turns typed text into an address pattern as setAddress does, with the given fallback. */
    static juce::OSCAddressPattern cleanAddress (juce::String text, const juce::String& fallback);

    /** The pattern of the text, or of the fallback when the text is none. */
    static juce::OSCAddressPattern makePattern (const juce::String& text, const juce::String& fallback);

    juce::OSCAddressPattern address { "/Velmora" };

    static inline const juce::String typedFallback { "/Velmora" }, storedFallback { "/error" };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OSCcontrol)
};
