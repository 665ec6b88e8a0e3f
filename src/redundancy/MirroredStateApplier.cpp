/*
 * Applies the properties of a received payload tree to the transport, a processor or a plug-in
 * instance. Each property goes through MirroredValue first, and an empty result means the matching
 * setter is not called, so a partial message changes only what it carries. Nothing is kept between
 * calls.
 */
#include "redundancy/MirroredStateApplier.h"
#include "redundancy/MirroredValue.h"
#include "engine/GraphProcessor.h"
#include "processors/VmProcessorBase.h"

namespace
{
    const juce::Identifier tempo ("tempo"), playing ("playing"), tsNum ("tsNum"), tsDen ("tsDen");
    const juce::Identifier enabled ("enabled"), bypassed ("bypassed"), audioMute ("audioMute"),
                           midiMute ("midiMute"), name ("name"), inGain ("inGain"), outGain ("outGain");
    const juce::Identifier count ("count"), values ("values");
}

void MirroredStateApplier::applyTransport (const juce::ValueTree& payload, GraphProcessor& transport)
{
    // The upper bound is the largest int, so the casts below cannot cut a value.
    constexpr auto maxTimeSignatureValue = (juce::int64) std::numeric_limits<int>::max();
    // A numerator or denominator that is missing, below 1 or too large comes back empty, and the
    // transport's current one is passed instead.
    const auto numerator = MirroredValue::integer (payload, tsNum, 1, maxTimeSignatureValue);
    const auto denominator = MirroredValue::integer (payload, tsDen, 1, maxTimeSignatureValue);

    // The transport ignores the whole call for a tempo that is not above 0; clamping only keeps it finite.
    if (const auto bpm = MirroredValue::number (payload, tempo, 0.0, maxTempo))
        transport.setTempoAndTimeSignature ((int) numerator.value_or (transport.timeSigNumerator.load()),
                                            (int) denominator.value_or (transport.timeSigDenominator.load()),
                                            *bpm);

    // Acts only on a change: a repeated "playing" message does not call play again on a transport
    // that already runs.
    if (const auto shouldPlay = MirroredValue::flag (payload, playing))
    {
        if (*shouldPlay && ! transport.playing.load())
            transport.play();
        else if (! *shouldPlay && transport.playing.load())
            transport.stop();
    }
}

void MirroredStateApplier::applyProcessorState (const juce::ValueTree& payload, VmProcessorBase& processor)
{
    if (const auto v = MirroredValue::flag (payload, enabled))
        processor.setProcessingEnabled (*v, false);

    if (const auto v = MirroredValue::flag (payload, bypassed))
        processor.setBypassed (*v, false);

    if (const auto v = MirroredValue::flag (payload, audioMute))
        processor.setAudioMuted (*v, false);

    if (const auto v = MirroredValue::flag (payload, midiMute))
        processor.setMidiMuted (*v, false, false);

    if (const auto v = MirroredValue::text (payload, name))
        processor.setName (*v, false);

    // The bounds are the float range, so the cast from double cannot overflow to infinity.
    // Negative gains pass unchanged.
    if (const auto v = MirroredValue::number (payload, inGain, -maxGain, maxGain))
        processor.setInputGain ((float) *v, false);

    if (const auto v = MirroredValue::number (payload, outGain, -maxGain, maxGain))
        processor.setOutputGain ((float) *v, false);
}

int MirroredStateApplier::applyPluginParams (const juce::ValueTree& payload, juce::AudioProcessor& instance)
{
    // A count that is negative or above the int range is refused, not clamped, and then no
    // parameter is touched. The block pointer is null when "values" is missing or holds no binary
    // data.
    const auto announced = MirroredValue::integer (payload, count, 0, std::numeric_limits<int>::max());
    const auto* block = payload[values].getBinaryData();

    if (! announced.has_value() || block == nullptr)
        return 0;

    const auto& parameters = instance.getParameters();
    // The smallest of the three limits wins: with 10 announced, a 22-byte block (5 whole floats)
    // and 8 parameters, the first 5 are considered.
    const auto n = MirroredValue::numParameterValues (*announced, block->getSize(), parameters.size());
    int applied = 0;

    for (int i = 0; i < n; ++i)
    {
        // A non-finite value skips only its own parameter; later ones keep their index, so the
        // returned count can be below n.
        if (const auto value = MirroredValue::parameterValue (*block, i))
        {
            parameters[i]->setValue (*value);
            ++applied;
        }
    }

    return applied;
}
