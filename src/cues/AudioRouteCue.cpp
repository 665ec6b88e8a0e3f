/*
 * Recalls a stored set of connections and a mute state on one processor in a single step. The
 * patch is a member that the cue listens to, so an edit made directly on it reaches settingChanged
 * just as setAudioMute does. Neither touches the processor: that happens only in perform.
 */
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
    // The patch is saved with the cue: its edits are edits of the cue.
    settingChanged();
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
    // The base write puts back the children of the tree that was last read. If the old patch
    // stayed among them, writeToValueTree would append the current one behind it, and the next
    // read, which takes the first match, would bring the old patch back.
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

    // Only its audio connections are replaced: the cue's patch holds audio connections alone, so
    // removing its MIDI connections too would cut MIDI that nothing puts back.
    removeTargetConnections (dataModule, false);
    // Applied after the removal, which would otherwise cut the connections just made.
    dataModule.getAudioCore().getRouter().applyPatch (audioPatch, nullptr, true, false, true);
    processor->setAudioMuted (audioMute, true);
    return true;
}
