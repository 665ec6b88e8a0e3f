/*
 * Writes four stored on/off states to the target processor in a single tick. The base class finds
 * the processor when the cue starts, and perform() asks for it through getChangeableTarget(), sets
 * the states and then informs the processor's listeners. The states are saved as four separate
 * properties.
 */
#include "cues/PluginStateCue.h"
#include "app/CueIDs.h"
#include "processors/MidiProperties.h"
#include "processors/VmProcessorBase.h"
#include "processors/vmProcessorListener.h"

PluginStateCue::PluginStateCue()
    : PluginCueAction (pluginStateCueTypeId)
{
    // Qualified because a virtual call in a constructor would not reach a further derived class
    // anyway.
    PluginStateCue::updateDefaultName();
}

void PluginStateCue::updateDefaultName()
{
    setDefaultName ("Change Bypass & On/Off state of plugin");
}

void PluginStateCue::setStates (const States& newStates)
{
    states = newStates;
    settingChanged();
}

Cue* PluginStateCue::clone() const
{
    return cloneAs<PluginStateCue> (*this);
}

void PluginStateCue::writeToValueTree (juce::ValueTree& tree) const
{
    PluginCueAction::writeToValueTree (tree);
    tree.setProperty (CueIDs::enableProcessing, states.enableProcessing, nullptr);
    tree.setProperty (CueIDs::bypass, states.bypass, nullptr);
    tree.setProperty (CueIDs::audioMute, states.audioMute, nullptr);
    tree.setProperty (CueIDs::midiMute, states.midiMute, nullptr);
}

void PluginStateCue::readFromValueTree (const juce::ValueTree& tree, bool assignNewUid)
{
    PluginCueAction::readFromValueTree (tree, assignNewUid);
    // Missing properties read as true, so a tree without them gives a bypassed and muted cue,
    // unlike a new one, whose bypass and mutes start off.
    states.enableProcessing = tree.getProperty (CueIDs::enableProcessing, true);
    states.bypass = tree.getProperty (CueIDs::bypass, true);
    states.audioMute = tree.getProperty (CueIDs::audioMute, true);
    states.midiMute = tree.getProperty (CueIDs::midiMute, true);
}

bool PluginStateCue::perform (CueListManager&, DataModule&)
{
    ++repaintCounter;
    auto processor = getChangeableTarget();

    // Missing and isolated processors both arrive as null, and the cue then counts as done without
    // changing anything.
    if (processor == nullptr)
        return true;

    processor->setProcessingEnabled (states.enableProcessing, true);
    processor->setBypassed (states.bypass, true);
    processor->setAudioMuted (states.audioMute, true);

    // The MIDI mute of this processor only (no exclusive muting of others), and no controller feedback.
    processor->getMidiProperties().midiMute.store (states.midiMute);
    // Comes after the MIDI mute is stored, because writing that value directly tells no listener.
    processor->callProcessorListeners (&vmProcessorListener::processingStateChanged);
    return true;
}
