#pragma once

#include <juce_core/juce_core.h>

/** Names of the default user labels file "DefaultAudioLabels.xml": under the key "UserLabels" an
    element "AudioUserLabels" holds "InputLabels" and "OutputLabels", each with one "label" element per
    channel in index order. Each unit that includes this holds its own copy.
*/
namespace DefaultAudioLabelsIDs
{
    static const juce::String fileName ("DefaultAudioLabels.xml");
    static const juce::String userLabelsKey ("UserLabels");
    static const juce::String audioUserLabelsTag ("AudioUserLabels");
    static const juce::String inputLabelsTag ("InputLabels");
    static const juce::String outputLabelsTag ("OutputLabels");
    static const juce::String labelTag ("label");
}
