/*
 * Changes the transport's tempo and time signature, at once or as a ramp. prepare() turns the
 * distance from the transport's present tempo into a step per tick, and perform() adds that step
 * to the tempo it reads back from the transport until the fade time has elapsed.
 */
#include "cues/TempoChangeCue.h"
#include "app/CueIDs.h"
#include "app/DataModule.h"
#include "engine/AudioCore.h"
#include "engine/GraphProcessor.h"

namespace
{
    constexpr juce::int64 TempoChangeCueTickMs = 5;

    GraphProcessor& getTransport (DataModule& dataModule)
    {
        return dataModule.getAudioCore().getGraphProcessor();
    }
}

TempoChangeCue::TempoChangeCue()
    : CueAction (tempoChangeCueTypeId)
{
    setCueName ("Tempo Change Action");
}

void TempoChangeCue::setTempoAndTimeSignature (float bpm, int numerator, int denominator)
{
    tempo = bpm;
    timeSigUpper = numerator;
    timeSigLower = denominator;
    settingChanged();
}

Cue* TempoChangeCue::clone() const
{
    return cloneAs<TempoChangeCue> (*this);
}

void TempoChangeCue::writeToValueTree (juce::ValueTree& tree) const
{
    CueAction::writeToValueTree (tree);
    tree.setProperty (CueIDs::tempo, (double) tempo, nullptr);
    tree.setProperty (CueIDs::timeSigUpper, timeSigUpper, nullptr);
    tree.setProperty (CueIDs::timeSigLower, timeSigLower, nullptr);
}

void TempoChangeCue::readFromValueTree (const juce::ValueTree& tree, bool assignNewUid)
{
    CueAction::readFromValueTree (tree, assignNewUid);
    tempo = (float) (double) tree.getProperty (CueIDs::tempo, (double) tempo);
    timeSigUpper = tree.getProperty (CueIDs::timeSigUpper, timeSigUpper);
    timeSigLower = tree.getProperty (CueIDs::timeSigLower, timeSigLower);
}

void TempoChangeCue::prepare (DataModule& dataModule)
{
    CueAction::prepare (dataModule);
    // Going from 120 to 130 over 1000 ms takes 200 ticks of 5 ms, so the step is 0.05. If the
    // tempo already matches, the step is left untouched, and the limit in perform() holds the
    // tempo at the target.
    const auto present = (float) getTransport (dataModule).tempoBpm.load();
    const auto fadeTime = getFadeTime();

    // A fade shorter than one tick ramps in one step.
    if (tempo != present)
        step = fadeTime == 0 ? (double) tempo
                             : (double) (float) (((double) tempo - present) / (double) juce::jmax ((juce::int64) 1, fadeTime / TempoChangeCueTickMs));
}

bool TempoChangeCue::perform (CueListManager&, DataModule& dataModule)
{
    ++repaintCounter;
    auto& transport = getTransport (dataModule);
    const auto fadeTime = getFadeTime();

    if (fadeTime < 1)
    {
        transport.setTempoAndTimeSignature (timeSigUpper, timeSigLower, tempo);
        return true;
    }

    // The division in prepare() rounds down, so there can be one tick more than steps. A 12 ms
    // fade from 120 to 130 has a step of 5 and three ticks, giving 125, 130 and, through the
    // limit, 130 again.
    if (actionElapsed >= fadeTime)
        return true;

    actionElapsed += TempoChangeCueTickMs;
    const auto next = transport.tempoBpm.load() + step;
    // The sign of the step tells the direction: a rising ramp is capped from above, a falling one
    // from below.
    const auto limited = step >= 0 ? juce::jmin (next, (double) tempo) : juce::jmax (next, (double) tempo);
    transport.setTempoAndTimeSignature (timeSigUpper, timeSigLower, limited);
    return false;
}
