/*
 * Moves one processor's identity, processing state and MIDI properties between the live processor,
 * a detached copy and a value tree. Capturing fills the members, which are then written as a tree
 * node; reading such a node fills them again, and applying or restoring pushes them into a
 * processor, mostly through its own setters, so that listeners and controllers follow. The stream
 * writer skips the copy and takes the values straight from the processor. It therefore has to
 * repeat the capture and the tree writer exactly: a property added, removed or reordered in one
 * place must change in the other too.
 */
#include "processors/processorSettingsContainer.h"
#include "processors/SnapshotFilter.h"
#include "app/ProjectIDs.h"
#include "app/SnapshotFilterIDs.h"
#include "app/StoredNumber.h"
#include "app/TreeBinaryWriter.h"

namespace
{
    // Both writers and the reader share this name. After a change, trees written earlier would
    // read as having no settings at all.
    const juce::Identifier processorSettingsContainerType ("ProcessorSettingsContainer");
}

processorSettingsContainer::processorSettingsContainer() = default;
processorSettingsContainer::~processorSettingsContainer() = default;

void processorSettingsContainer::captureFromProcessor (VmProcessorBase& processor)
{
    uid = processor.getUid();
    name = processor.getName();

    const auto& state = processor.getProcessingState();
    // The atomics cannot be copied as a whole, so each is loaded and stored singly; isolate is a
    // plain member.
    processingState.enabled = state.enabled.load();
    processingState.bypassed = state.bypassed.load();
    processingState.audioMute = state.audioMute.load();
    processingState.isolate = state.isolate;
    processingState.inputGain = state.inputGain.load();
    processingState.outputGain = state.outputGain.load();

    midi.copyFrom (processor.getMidiProperties(), false);
}

void processorSettingsContainer::applyToProcessor (VmProcessorBase& processor, const SnapshotFilter& filter,
                                                   bool applyIsolate)
{
    auto& target = processor.getMidiProperties();

    // Isolate has no filter flag here; the argument alone decides it.
    if (applyIsolate)
        processor.setIsolated (processingState.isolate, true);

    // A set flag holds its category back: with pluginGain set, both gains stay as the processor
    // has them.
    if (! filter.isFlagSet (SnapshotFilterIDs::pluginGain))
    {
        processor.setInputGain (processingState.inputGain.load(), true);
        processor.setOutputGain (processingState.outputGain.load(), true);
    }

    if (! filter.isFlagSet (SnapshotFilterIDs::bypassProcessing))
    {
        processor.setBypassed (processingState.bypassed.load(), true);
        processor.setProcessingEnabled (processingState.enabled.load(), true);
    }

    if (! filter.isFlagSet (SnapshotFilterIDs::audioMute))
        processor.setAudioMuted (processingState.audioMute.load(), true);

    // Stored directly: a recall never mutes exclusively and sends no feedback for it.
    if (! filter.isFlagSet (SnapshotFilterIDs::midiMute))
    {
        // Writing past setMidiMuted also skips its listener calls, so they are made here:
        // processorChanged first, then processingStateChanged.
        target.midiMute = midi.midiMute.load();
        processor.callProcessorListeners (&vmProcessorListener::processingStateChanged);
    }

    if (! filter.isFlagSet (SnapshotFilterIDs::midiModifers))
    {
        // Copied into the processor's existing object, which stays in place; the change message is
        // what tells its observers.
        target.modifiers.copyFrom (midi.modifiers);
        target.sendChangeMessage();
    }

    if (! filter.isFlagSet (SnapshotFilterIDs::midiFilter))
    {
        target.filter.copyFrom (midi.filter);
        target.sendChangeMessage();
    }

    if (! filter.isFlagSet (SnapshotFilterIDs::midiKeyZone))
    {
        target.keyZone.copyFrom (midi.keyZone);
        target.sendChangeMessage();
    }

    if (! filter.isFlagSet (SnapshotFilterIDs::midiPatch))
    {
        // The patch category covers the thru setting and the channels together. The note-off
        // request is raised whenever the category is applied, even if the stored values equal the
        // present ones.
        target.setMidiThru (midi.midiThru.load());
        target.notesOffPending = true;
        target.setMidiChannels (midi.getMidiChannels());
    }
}

void processorSettingsContainer::restoreToProcessor (VmProcessorBase& processor, bool restoreIdentity)
{
    // Read from an element without settings there is no identity: the processor keeps its own rather
    // than taking id 0, which several such plug-ins would then share.
    if (restoreIdentity && uid != 0)
    {
        // Identity comes before the settings, so listeners called while these are applied already
        // see the restored uid and name. The name itself is set without notifying.
        processor.setUid (uid);
        processor.setName (name, false);
    }

    // The flag is passed on as it came: with a uid of 0 the identity is skipped above, but isolate
    // is still applied.
    applyToProcessor (processor, SnapshotFilter(), restoreIdentity);
}

void processorSettingsContainer::writeToValueTree (juce::ValueTree& parent) const
{
    juce::ValueTree node (processorSettingsContainerType);
    node.setProperty (ProjectIDs::name, name, nullptr);
    // A juce::var has no unsigned 32-bit type. Stored as a plain int, 4000000000 would become
    // -294967296; the 64-bit value keeps it, and the reader narrows it back.
    node.setProperty (ProjectIDs::id, (juce::int64) uid, nullptr);

    juce::ValueTree state (ProjectIDs::processorState);
    state.setProperty (ProjectIDs::enabled, processingState.enabled.load(), nullptr);
    state.setProperty (ProjectIDs::bypassed, processingState.bypassed.load(), nullptr);
    state.setProperty (ProjectIDs::isolate, processingState.isolate, nullptr);
    state.setProperty (ProjectIDs::audioMute, processingState.audioMute.load(), nullptr);
    state.setProperty (ProjectIDs::inputGain, (double) processingState.inputGain.load(), nullptr);
    state.setProperty (ProjectIDs::outputGain, (double) processingState.outputGain.load(), nullptr);
    node.appendChild (state, nullptr);

    juce::ValueTree midiNode (ProjectIDs::midi);
    midi.writeToValueTree (midiNode);
    node.appendChild (midiNode, nullptr);

    parent.appendChild (node, nullptr);
}

void processorSettingsContainer::writeToStream (VmProcessorBase& processor, juce::OutputStream& out)
{
    // What captureFromProcessor() and writeToValueTree() make of the processor, node for node.
    const auto& state = processor.getProcessingState();

    // The binary form puts the number of properties ahead of them and the number of children after
    // them, so both counts must match what follows: name and id, then the state and MIDI nodes.
    TreeBinaryWriter::startNode (out, processorSettingsContainerType, 2);
    TreeBinaryWriter::writeTextProperty (out, ProjectIDs::name, processor.getName());
    TreeBinaryWriter::writeProperty (out, ProjectIDs::id, (juce::int64) processor.getUid());
    TreeBinaryWriter::writeNumChildren (out, 2);

    // Six properties, in the order and with the value types of writeToValueTree(); the gains are
    // doubles there as well, and a float or another order would give different bytes.
    TreeBinaryWriter::startNode (out, ProjectIDs::processorState, 6);
    TreeBinaryWriter::writeProperty (out, ProjectIDs::enabled, state.enabled.load());
    TreeBinaryWriter::writeProperty (out, ProjectIDs::bypassed, state.bypassed.load());
    TreeBinaryWriter::writeProperty (out, ProjectIDs::isolate, state.isolate);
    TreeBinaryWriter::writeProperty (out, ProjectIDs::audioMute, state.audioMute.load());
    TreeBinaryWriter::writeProperty (out, ProjectIDs::inputGain, (double) state.inputGain.load());
    TreeBinaryWriter::writeProperty (out, ProjectIDs::outputGain, (double) state.outputGain.load());
    // No children: this ends the state node, so what is written next is its sibling.
    TreeBinaryWriter::writeNumChildren (out, 0);

    // The second of the two announced children, hence it must be written last.
    processor.getMidiProperties().writeToStream (out, ProjectIDs::midi);
}

float processorSettingsContainer::readStoredGain (const juce::var& stored)
{
    // The fallback is unity because a gain of 0 would silence the processor.
    return (float) StoredNumber::read (stored, 1.0);
}

void processorSettingsContainer::readFromValueTree (const juce::ValueTree& parent)
{
    const auto node = parent.getChildWithName (processorSettingsContainerType);

    if (! node.isValid())
        return;

    name = node[ProjectIDs::name].toString();
    // A missing id converts to 0, which restoreToProcessor() takes as having no identity.
    uid = (juce::uint32) (juce::int64) node[ProjectIDs::id];

    const auto state = node.getChildWithName (ProjectIDs::processorState);

    // Without a state node the members keep their earlier values. Within one, a missing on/off
    // property reads as false, enabled included, while the gains go through readStoredGain().
    if (state.isValid())
    {
        processingState.enabled = (bool) state[ProjectIDs::enabled];
        processingState.bypassed = (bool) state[ProjectIDs::bypassed];
        processingState.audioMute = (bool) state[ProjectIDs::audioMute];
        // The second spelling is consulted only when the first is absent; if a tree has both,
        // isolate wins. The writers use the first one only.
        processingState.isolate = (bool) (state.hasProperty (ProjectIDs::isolate) ? state[ProjectIDs::isolate]
                                                                                  : state[ProjectIDs::isloate]);
        processingState.inputGain = readStoredGain (state[ProjectIDs::inputGain]);
        processingState.outputGain = readStoredGain (state[ProjectIDs::outputGain]);
    }

    const auto midiNode = node.getChildWithName (ProjectIDs::midi);

    if (midiNode.isValid())
        midi.readFromValueTree (midiNode);
}
