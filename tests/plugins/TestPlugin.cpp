/*
 * Saves and restores parameters as XML attributes named after their IDs, so the state depends on
 * neither their order nor their number.
 */
#include "TestPlugin.h"

namespace
{
    const juce::String stateTag ("TESTPLUGINSTATE");
}

juce::AudioProcessorEditor* TestPlugin::createEditor()
{
    return new juce::GenericAudioProcessorEditor (*this);
}

juce::AudioParameterFloat* TestPlugin::addGainParameter (float defaultValue)
{
    auto* gain = new juce::AudioParameterFloat (juce::ParameterID { "gain", 1 }, "Gain",
                                                juce::NormalisableRange<float> (0.0f, 2.0f), defaultValue);
    addParameter (gain);
    return gain;
}

void TestPlugin::getStateInformation (juce::MemoryBlock& destData)
{
    juce::XmlElement state (stateTag);

    // getValue is the normalised value from 0 to 1, not the parameter's own unit: a gain of 0.5 in
    // the range 0 to 2 is stored as 0.25.
    for (auto* p : getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (p))
            state.setAttribute (withId->getParameterID(), withId->getValue());

    copyXmlToBinary (state, destData);
}

void TestPlugin::setStateInformation (const void* data, int sizeInBytes)
{
    auto state = getXmlFromBinary (data, sizeInBytes);

    // Data that is no such state leaves every parameter as it was.
    if (state == nullptr || ! state->hasTagName (stateTag))
        return;

    // A parameter missing from the state keeps its current value.
    for (auto* p : getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (p))
            if (state->hasAttribute (withId->getParameterID()))
                withId->setValueNotifyingHost ((float) state->getDoubleAttribute (withId->getParameterID()));
}
