/*
 * Sends a control's feedback to its OSC address and turns text into that address, typed text
 * through cleanAddress and stored text straight through makePattern, which swaps what OSC rejects
 * for a fallback.
 */
#include "controllers/OSCcontrol.h"
#include "controllers/VmController.h"

namespace
{
    const juce::Identifier addressId ("OSCAddressPatern");
}

OSCcontrol::OSCcontrol (VmController& owner)  : VmControl (owner) {}

void OSCcontrol::setFeedbackValue (float& value)
{
    VmControl::setFeedbackValue (value);
    // The base takes the value by reference, so what goes out is the value as it leaves it.
    getController().sendValueToControl (*this, value);
}

void OSCcontrol::writeToTree (juce::ValueTree& tree)
{
    VmControl::writeToTree (tree);
    tree.setProperty (addressId, address.toString(), nullptr);
}

void OSCcontrol::restoreFromTree (const juce::ValueTree& tree)
{
    VmControl::restoreFromTree (tree);
    address = makePattern (tree.getProperty (addressId, storedFallback).toString(), storedFallback);
}

void OSCcontrol::setAddress (const juce::String& text)
{
    address = cleanAddress (text, typedFallback);
}

juce::OSCAddressPattern OSCcontrol::cleanAddress (juce::String text, const juce::String& fallback)
{
    if (text.isEmpty())
        text = fallback;

    text = text.trimCharactersAtEnd ("/").removeCharacters ("*?{}[]");

    if (! text.startsWithChar ('/'))
        text = "/" + text;

    return makePattern (text, fallback);
}

juce::OSCAddressPattern OSCcontrol::makePattern (const juce::String& text, const juce::String& fallback)
{
    try
    {
        return juce::OSCAddressPattern (text);
    }
    catch (const juce::OSCFormatError&)
    {
        // The fallback must itself be an OSC address: an error thrown here is not caught.
        return juce::OSCAddressPattern (fallback);
    }
}
