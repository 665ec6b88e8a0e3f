/*
 * Leads a processor's input and output gain to stored targets during a cue's run and sets the mute
 * at the end. prepare works out first steps from the gains found at GO; perform then runs once per
 * tick, replaces those steps with fresh ones from the present gains and the time left, and returns
 * true when the cue is done. Both count time in the same 5 ms unit, which has to agree with the
 * engine's period for the fade to last as long as set.
 */
#include "cues/GainChangeCue.h"
#include "app/CueIDs.h"
#include "processors/VmProcessorBase.h"
#include "processors/processorSettingsContainer.h"

#include <cmath>

namespace
{
    constexpr juce::int64 GainChangeCueTickMs = 5;

    /** One step from current towards target that never passes the target. */
    float stepTowards (float current, float step, float target)
    {
        // On the tick where no time remains the division by zero gives infinity, or NaN when the
        // gain is already there; either way the gain lands on the target.
        if (! std::isfinite (step))
            return target;

        const auto next = current + step;
        return target >= current ? juce::jmin (next, target) : juce::jmax (next, target);
    }
}

GainChangeCue::GainChangeCue()
    : PluginCueAction (gainChangeCueTypeId)
{
    GainChangeCue::updateDefaultName();
}

void GainChangeCue::updateDefaultName()
{
    setDefaultName ("Change Plugin Gain");
}

void GainChangeCue::setTargets (float newInputGain, float newOutputGain, bool shouldMute)
{
    inputGain = newInputGain;
    outputGain = newOutputGain;
    audioMute = shouldMute;
    settingChanged();
}

void GainChangeCue::setGainsSilently (float newInputGain, float newOutputGain)
{
    inputGain = newInputGain;
    outputGain = newOutputGain;
    announceEdit();
}

Cue* GainChangeCue::clone() const
{
    return cloneAs<GainChangeCue> (*this);
}

void GainChangeCue::writeToValueTree (juce::ValueTree& tree) const
{
    PluginCueAction::writeToValueTree (tree);
    tree.setProperty (CueIDs::inputGain, (double) inputGain, nullptr);
    tree.setProperty (CueIDs::outputGain, (double) outputGain, nullptr);
    tree.setProperty (CueIDs::audioMute, audioMute, nullptr);
}

void GainChangeCue::readFromValueTree (const juce::ValueTree& tree, bool assignNewUid)
{
    PluginCueAction::readFromValueTree (tree, assignNewUid);
    // A tree without the gains reads as unity, unlike a newly built cue, whose gains are 0.
    inputGain = processorSettingsContainer::readStoredGain (tree.getProperty (CueIDs::inputGain, 1.0));
    outputGain = processorSettingsContainer::readStoredGain (tree.getProperty (CueIDs::outputGain, 1.0));
    audioMute = tree.getProperty (CueIDs::audioMute, false);
}

void GainChangeCue::prepare (DataModule& dataModule)
{
    PluginCueAction::prepare (dataModule);
    inputStep = outputStep = 0.0f;

    if (auto processor = getTarget())
    {
        // At least one tick, so that a fade shorter than 5 ms does not divide by zero.
        const auto ticks = (float) juce::jmax ((juce::int64) 1, getFadeTime() / GainChangeCueTickMs);
        inputStep = (inputGain - processor->getInputGain()) / ticks;
        outputStep = (outputGain - processor->getOutputGain()) / ticks;
    }
}

bool GainChangeCue::perform (CueListManager&, DataModule&)
{
    ++repaintCounter;
    auto processor = getChangeableTarget();

    if (processor == nullptr)
        return true;

    const juce::MessageManagerLock mmLock;
    const auto fadeTime = getFadeTime();

    if (actionElapsed < fadeTime)
    {
        // Counted before the division, so the ramp arrives early. For a 20 ms fade from 0 to 1,
        // starting at 0 elapsed, 3, 2 and 1 ticks remain on the first three calls, giving gains of
        // 1/3, 2/3 and 1; the fourth has none left and holds 1, and the fifth takes the branch
        // below.
        actionElapsed += GainChangeCueTickMs;
        const auto remaining = (float) (fadeTime - actionElapsed.load()) / (float) GainChangeCueTickMs;

        outputStep = (outputGain - processor->getOutputGain()) / remaining;
        inputStep = (inputGain - processor->getInputGain()) / remaining;

        processor->setInputGain (stepTowards (processor->getInputGain(), inputStep, inputGain), true);
        processor->setOutputGain (stepTowards (processor->getOutputGain(), outputStep, outputGain), true);
        return false;
    }

    processor->setInputGain (inputGain, true);
    processor->setOutputGain (outputGain, true);
    // Left until the fade time is over, so the processor keeps its present mute state throughout
    // the ramp.
    processor->setAudioMuted (audioMute, true);
    return true;
}
