/*
 * Keeps one MIDI message, compares incoming ones with it and stores it as raw bytes. Reading back
 * goes through the same setter as a live change, so both swap the message under the manager's lock
 * when the cue stands in a list. The two comparisons differ in strictness: firing looks at a
 * controller's value, recognising a control does not.
 */
#include "cues/CueMidiTrigger.h"
#include "cues/CueList.h"
#include "cues/CueListManager.h"
#include "engine/IsMatchingMidiMessage.h"

namespace
{
    const juce::Identifier triggerMessageId ("triggerMessage");
}

CueMidiTrigger::CueMidiTrigger (Cue& owner)
    : CueTrigger (owner, midiTrigger), message (createEmptyMessage())
{
}

juce::MidiMessage CueMidiTrigger::createEmptyMessage()
{
    const juce::uint8 bytes[] = { 0xf0, 0xf7 };
    return juce::MidiMessage (bytes, (int) sizeof (bytes));
}

void CueMidiTrigger::setMessage (const juce::MidiMessage& newMessage)
{
    // The engine may be matching against the present message.
    if (auto* list = findList())
    {
        const juce::ScopedLock sl (list->getManager().getLock());
        message = newMessage;
    }
    else
    {
        // Outside a list the trigger is not registered, so no engine tick can be reading the
        // message.
        message = newMessage;
    }
}

bool CueMidiTrigger::matches (const juce::MidiMessage& incoming) const
{
    return isMatchingMidiMessage (message, incoming, false, true) && ! isMessageLearnedFrom (message, incoming);
}

bool CueMidiTrigger::isSameControlAs (const juce::MidiMessage& learned) const
{
    return isMatchingMidiMessage (message, learned, false, false);
}

void CueMidiTrigger::writeToValueTree (juce::ValueTree& tree) const
{
    CueTrigger::writeToValueTree (tree);
    tree.setProperty (triggerMessageId, juce::var (message.getRawData(), (size_t) message.getRawDataSize()), nullptr);
}

void CueMidiTrigger::readFromValueTree (const juce::ValueTree& tree)
{
    // Goes before the base class, which may register the trigger: by then the stored message is in
    // place for the engine to match.
    if (const auto* bytes = tree.getProperty (triggerMessageId).getBinaryData())
        setMessage (bytes->getSize() >= 2 ? juce::MidiMessage (bytes->getData(), (int) bytes->getSize())
                                          : createEmptyMessage());

    CueTrigger::readFromValueTree (tree);
}
