/*
 * Stores raw MIDI messages and, when performed, queues them for one router node in a single call,
 * the main message first and then the extra ones in array order. The message format decides only
 * whether the extras survive a format change; neither reading nor sending checks it. The bytes
 * pass to and from the project tree as binary data, and fewer than two are not taken as a message
 * on reading.
 */
#include "cues/MidiSendCue.h"
#include "app/CueIDs.h"
#include "app/DataModule.h"
#include "engine/AudioCore.h"
#include "engine/AuxMidiInput.h"
#include "engine/MidiMessageFifo.h"
#include "engine/Router.h"

namespace
{
    const juce::uint8 emptySysex[] = { 0xf0, 0xf7 };

    juce::MidiMessage fromBytes (const juce::MemoryBlock& bytes)
    {
        return juce::MidiMessage (bytes.getData(), (int) bytes.getSize());
    }

    juce::MemoryBlock toBytes (const juce::MidiMessage& message)
    {
        return { message.getRawData(), (size_t) message.getRawDataSize() };
    }

    // Writing and reading both take their property names from here, so the two stay in step: index
    // 0 gives Extra0.
    juce::Identifier extraId (int index)
    {
        return "Extra" + juce::String (index);
    }
}

MidiSendCue::MidiSendCue()
    : CueAction (midiSendCueTypeId),
      mainMessage (emptySysex, (int) sizeof (emptySysex))
{
    MidiSendCue::updateDefaultName();
}

void MidiSendCue::updateDefaultName()
{
    setDefaultName ("Send Midi Data");
}

void MidiSendCue::setMessageFormat (int newFormat)
{
    messageFormat = newFormat;

    // Going from patch change to another format loses the extras for good: switching back finds
    // the array empty.
    if (messageFormat != patchChange)
        extraMessages.clear();

    settingChanged();
}

void MidiSendCue::setMainMessage (const juce::MidiMessage& message)
{
    mainMessage = message;
    settingChanged();
}

void MidiSendCue::setExtraMessage (int index, const juce::MidiMessage& message)
{
    // The array never gets gaps: with two messages stored, index 5 or -1 adds a third at index 2.
    if (juce::isPositiveAndBelow (index, extraMessages.size()))
        extraMessages.set (index, message);
    else
        extraMessages.add (message);

    settingChanged();
}

void MidiSendCue::setOutputId (int nodeId)
{
    outputId = nodeId;
    settingChanged();
}

Cue* MidiSendCue::clone() const
{
    return cloneAs<MidiSendCue> (*this);
}

void MidiSendCue::writeToValueTree (juce::ValueTree& tree) const
{
    CueAction::writeToValueTree (tree);
    tree.setProperty (CueIDs::messageFormat, messageFormat, nullptr);
    tree.setProperty (CueIDs::outputId, (juce::int64) outputId, nullptr);
    tree.setProperty (CueIDs::midiData, toBytes (mainMessage), nullptr);

    juce::ValueTree extras (CueIDs::extraMessages);

    for (int i = 0; i < extraMessages.size(); ++i)
        extras.setProperty (extraId (i), toBytes (extraMessages.getReference (i)), nullptr);

    tree.appendChild (extras, nullptr);
}

void MidiSendCue::readFromValueTree (const juce::ValueTree& tree, bool assignNewUid)
{
    CueAction::readFromValueTree (tree, assignNewUid);
    forgetReadChildren (CueIDs::extraMessages);

    messageFormat = tree.getProperty (CueIDs::messageFormat, 0);
    outputId = tree.getProperty (CueIDs::outputId, 0);

    // Fewer than two bytes are no message: such data reads as an empty system-exclusive message.
    if (const auto* data = tree.getProperty (CueIDs::midiData).getBinaryData())
        mainMessage = data->getSize() >= 2 ? fromBytes (*data) : juce::MidiMessage (emptySysex, (int) sizeof (emptySysex));

    // Cleared because the loop below only appends. An entry that is too short is skipped and later
    // ones move up: if Extra1 holds one byte, Extra2 lands at index 1.
    extraMessages.clear();
    const auto extras = tree.getChildWithName (CueIDs::extraMessages);

    // Only as many indices as there are properties are asked for, from 0 on.
    for (int i = 0; i < extras.getNumProperties(); ++i)
        if (const auto* data = extras.getProperty (extraId (i)).getBinaryData(); data != nullptr && data->getSize() > 1)
            extraMessages.add (fromBytes (*data));
}

bool MidiSendCue::perform (CueListManager&, DataModule& dataModule)
{
    ++repaintCounter;

    for (auto* node : dataModule.getAudioCore().getRouter().getNodes())
    {
        if (node->nodeId != outputId)
            continue;

        if (auto* input = dynamic_cast<AuxMidiInput*> (node->processor.get()))
        {
            auto& fifo = input->getAuxMidiFifo();
            fifo.push (mainMessage);

            for (const auto& extra : extraMessages)
                fifo.push (extra);
        }

        // Only the first node with the id counts: the search ends here even if its processor is no
        // AuxMidiInput and nothing was sent.
        break;
    }

    return true;
}
