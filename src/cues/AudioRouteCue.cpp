#include "cues/AudioRouteCue.h"
#include "app/CueIDs.h"
#include "app/DataModule.h"
#include "engine/AudioCore.h"
#include "engine/Router.h"
#include "processors/ProcessorManager.h"
#include "processors/VmProcessorBase.h"

AudioRouteCue::AudioRouteCue()
    : PluginCueAction (audioRouteCueTypeId)
{
    audioPatch.addChangeListener (this);
}

AudioRouteCue::~AudioRouteCue()
{
    audioPatch.removeChangeListener (this);
}

void AudioRouteCue::changeListenerCallback (juce::ChangeBroadcaster*)
{
    sendChangeMessage();
}

void AudioRouteCue::setAudioMute (bool shouldMute)
{
    audioMute = shouldMute;
    settingChanged();
}

void AudioRouteCue::updateDefaultName()
{
    if (auto processor = getTarget())
        setDefaultName ("Change routing on " + processor->getName());
    else
        setDefaultName ("Re-Route Audio");
}

Cue* AudioRouteCue::clone() const
{
    return cloneAs<AudioRouteCue> (*this);
}

void AudioRouteCue::writeToValueTree (juce::ValueTree& tree) const
{
    PluginCueAction::writeToValueTree (tree);
    tree.setProperty (CueIDs::audioMute, audioMute, nullptr);

    juce::ValueTree patchTree (CueIDs::audioPatch);
    audioPatch.writeToValueTree (patchTree);
    tree.appendChild (patchTree, nullptr);
}

void AudioRouteCue::readFromValueTree (const juce::ValueTree& tree, bool assignNewUid)
{
    PluginCueAction::readFromValueTree (tree, assignNewUid);
    forgetReadChildren (CueIDs::audioPatch);
    audioMute = tree.getProperty (CueIDs::audioMute, false);

    const auto patchTree = tree.getChildWithName (CueIDs::audioPatch);

    if (patchTree.isValid())
        audioPatch.readFromValueTree (patchTree);
}

bool AudioRouteCue::perform (CueListManager&, DataModule& dataModule)
{
    ++repaintCounter;
    auto processor = getChangeableTarget();

    if (processor == nullptr)
        return true;

    auto& router = dataModule.getAudioCore().getRouter();
    const auto& processors = dataModule.getProcessorManager();
    const auto nodeId = (int) getPluginId();

    // The processor's audio connections go, except those whose other end is isolated.
    juce::Array<AudioEngine::Router::Connection> toRemove;

    for (const auto& c : router.getConnections())
    {
        if (c.isMidi() || (c.sourceNodeId != nodeId && c.destNodeId != nodeId))
            continue;

        const auto otherEnd = c.sourceNodeId == nodeId ? c.destNodeId : c.sourceNodeId;

        if (otherEnd == nodeId || ! processors.isProcessorIsolated ((juce::uint32) otherEnd))
            toRemove.add (c);
    }

    for (const auto& c : toRemove)
        router.removeConnection (c, false);

    router.applyPatch (audioPatch, nullptr, true, false, true);
    processor->setAudioMuted (audioMute, true);
    return true;
}
