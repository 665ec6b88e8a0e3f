#include "cues/CueOscTrigger.h"

#include <juce_osc/juce_osc.h>

namespace
{
    const juce::Identifier addressId ("Address");
}

CueOscTrigger::CueOscTrigger (Cue& owner)
    : CueTrigger (owner, oscTrigger)
{
}

void CueOscTrigger::setAddress (const juce::String& text)
{
    // Matching compares plain text, so a pattern must not hold wildcards that would never match.
    auto cleaned = text.trimCharactersAtEnd ("/").removeCharacters ("*?{}[]");

    if (! cleaned.startsWithChar ('/'))
        cleaned = "/" + cleaned;

    try
    {
        juce::OSCAddressPattern checked (cleaned);
        address = cleaned;
    }
    catch (const juce::OSCFormatError&)
    {
        // The framework's parser reports bad text only by throwing; the old address stays.
    }
}

void CueOscTrigger::writeToValueTree (juce::ValueTree& tree) const
{
    CueTrigger::writeToValueTree (tree);
    tree.setProperty (addressId, getAddress(), nullptr);
}

void CueOscTrigger::readFromValueTree (const juce::ValueTree& tree)
{
    setAddress (tree.getProperty (addressId, juce::String()).toString());
    CueTrigger::readFromValueTree (tree);
}
