/*
 * Applies a stored map of processor uids to mute flags in a single perform() call; the project
 * tree holds the map as one property per uid, which reading turns back into numbers.
 */
#include "cues/MidiMuteCue.h"
#include "app/CueIDs.h"
#include "app/DataModule.h"
#include "processors/ProcessorManager.h"
#include "processors/VmProcessorBase.h"

MidiMuteCue::MidiMuteCue()
    : CueAction (midiMuteCueTypeId)
{
    // The qualified call names the version that runs during construction, when an override in a
    // derived class is not reached.
    MidiMuteCue::updateDefaultName();
}

void MidiMuteCue::updateDefaultName()
{
    setDefaultName ("Midi Mute Cue");
}

void MidiMuteCue::setMuteStates (const MuteStates& newStates)
{
    muteStates = newStates;
    settingChanged();
}

Cue* MidiMuteCue::clone() const
{
    return cloneAs<MidiMuteCue> (*this);
}

void MidiMuteCue::writeToValueTree (juce::ValueTree& tree) const
{
    CueAction::writeToValueTree (tree);
    juce::ValueTree states (CueIDs::muteStates);

    for (const auto& [uid, muted] : muteStates)
        states.setProperty (juce::String (uid), muted, nullptr);

    tree.appendChild (states, nullptr);
}

void MidiMuteCue::readFromValueTree (const juce::ValueTree& tree, bool assignNewUid)
{
    CueAction::readFromValueTree (tree, assignNewUid);
    forgetReadChildren (CueIDs::muteStates);
    muteStates.clear();

    const auto states = tree.getChildWithName (CueIDs::muteStates);

    for (int i = 0; i < states.getNumProperties(); ++i)
    {
        const auto name = states.getPropertyName (i).toString();

        // Ten digits are enough for the largest uid, 4294967295, and the 64-bit read keeps uids
        // above 2147483647 whole.
        if (name.containsOnly ("0123456789") && name.length() <= 10)
            muteStates[(juce::uint32) name.getLargeIntValue()] = states[states.getPropertyName (i)];
    }
}

bool MidiMuteCue::perform (CueListManager&, DataModule& dataModule)
{
    ++repaintCounter;
    // Held until perform() returns, the lock keeps the message thread from running while
    // processors are looked up and changed.
    const juce::MessageManagerLock mmLock;
    auto& processors = dataModule.getProcessorManager();

    for (const auto& [uid, muted] : muteStates)
        if (auto processor = processors.getProcessorById (uid); processor != nullptr && ! processor->isIsolated())
            processor->setMidiMuted (muted, false, false);

    return true;
}
