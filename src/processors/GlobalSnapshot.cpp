#include "processors/GlobalSnapshot.h"
#include "app/DataModule.h"
#include "app/ProjectIDs.h"
#include "engine/AudioCore.h"

GlobalSnapshot::GlobalSnapshot (DataModule& dm, GlobalSnapshotList* list)
    : dataModule (dm),
      id ((juce::uint32) juce::Random::getSystemRandom().nextInt()),
      updateTime (juce::Time::currentTimeMillis()),
      owner (list)
{
}

GlobalSnapshot::~GlobalSnapshot()
{
    masterReference.clear();
}

void GlobalSnapshot::update()
{
    auto& audioCore = dataModule.getAudioCore();
    audioCore.getRouter().getAudioPatch (audioPatch);
    audioCore.getRouter().getMidiPatch (midiPatch);

    auto& t = audioCore.getGraphProcessor();
    transport = { t.tempoBpm.load(), t.playing.load(), t.active.load(), t.timeSigNumerator.load(), t.timeSigDenominator.load() };

    updateTime = juce::Time::currentTimeMillis();
    hasData = true;
}

void GlobalSnapshot::recall()
{
    if (! hasData)
        return;

    auto& audioCore = dataModule.getAudioCore();
    auto& t = audioCore.getGraphProcessor();

    t.setActive (transport.midiClockActive);

    if (transport.playing)
        t.play();
    else
        t.stop();

    t.setTimeSignatureDenominator (transport.denominator);
    t.setTimeSignatureNumerator (transport.numerator);
    t.setTempo (transport.tempo);

    audioCore.getRouter().applyPatch (audioPatch, nullptr, true, false, false);
    audioCore.getRouter().applyPatch (midiPatch, nullptr, true, false, false);
}

void GlobalSnapshot::writeToValueTree (juce::ValueTree& tree) const
{
    tree.setProperty (ProjectIDs::gsName, name, nullptr);
    tree.setProperty (ProjectIDs::gsId, (juce::int64) id, nullptr);
    tree.setProperty (ProjectIDs::gsUpdateTime, updateTime, nullptr);

    if (! hasData)
        return;

    juce::ValueTree audio (ProjectIDs::audioPatch), midi (ProjectIDs::midiPatch);
    audioPatch.writeToValueTree (audio);
    midiPatch.writeToValueTree (midi);
    tree.appendChild (audio, nullptr);
    tree.appendChild (midi, nullptr);

    tree.appendChild (juce::ValueTree (ProjectIDs::tempoAndSync, { { ProjectIDs::tempo, transport.tempo },
                                                                  { ProjectIDs::playing, transport.playing },
                                                                  { ProjectIDs::midiClockActive, transport.midiClockActive },
                                                                  { ProjectIDs::timeSigNum, transport.numerator },
                                                                  { ProjectIDs::timeSigDenum, transport.denominator } }),
                      nullptr);
}

void GlobalSnapshot::readFromValueTree (const juce::ValueTree& tree)
{
    name = tree.getProperty (ProjectIDs::gsName, name).toString();
    id = (juce::uint32) (juce::int64) tree.getProperty (ProjectIDs::gsId, (juce::int64) id);
    updateTime = tree.getProperty (ProjectIDs::gsUpdateTime, updateTime);

    const auto t = tree.getChildWithName (ProjectIDs::tempoAndSync);
    hasData = t.isValid();

    if (! hasData)
        return;

    audioPatch.clear();
    midiPatch.clear();
    audioPatch.readFromValueTree (tree.getChildWithName (ProjectIDs::audioPatch));
    midiPatch.readFromValueTree (tree.getChildWithName (ProjectIDs::midiPatch));

    transport = { t.getProperty (ProjectIDs::tempo, 120.0), t.getProperty (ProjectIDs::playing, false),
                  t.getProperty (ProjectIDs::midiClockActive, false), t.getProperty (ProjectIDs::timeSigNum, 4),
                  t.getProperty (ProjectIDs::timeSigDenum, 4) };
}
