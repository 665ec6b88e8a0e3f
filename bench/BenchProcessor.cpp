/*
 * Gives the benchmark's framework processors one stereo input and one stereo output bus.
 */
#include "BenchProcessor.h"

BenchProcessor::BenchProcessor()
    : ProcessorWithoutExtras (BusesProperties().withInput ("Input", juce::AudioChannelSet::stereo())
                                       .withOutput ("Output", juce::AudioChannelSet::stereo()))
{
}
