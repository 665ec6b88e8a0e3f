/*
 * Keeps a note range in order while its ends are set by hand or learned by playing, since
 * learned() goes through the same two setters.
 */
#include "processors/MidiKeyZone.h"
#include "processors/MidiProperties.h"

bool VmProcessorBase::MidiKeyZone::accept (const juce::MidiMessage& message)
{
    return message.isNoteOnOrOff();
}

void VmProcessorBase::MidiKeyZone::learned (const juce::MidiMessage& message, int mode)
{
    if (message.isNoteOnOrOff())
    {
        if (mode == learnLowerNote)
            setLowerNote (message.getNoteNumber());
        else if (mode == learnUpperNote)
            setUpperNote (message.getNoteNumber());
    }

    owner.sendChangeMessage();
}

void VmProcessorBase::MidiKeyZone::setLowerNote (int note) noexcept
{
    lowerNote = note;

    // With a range of 40 to 60, a lower note of 72 gives 72 to 72.
    if (upperNote.load() < note)
        upperNote = note;
}

void VmProcessorBase::MidiKeyZone::setUpperNote (int note) noexcept
{
    upperNote = note;

    if (lowerNote.load() > note)
        lowerNote = note;
}

// Bypasses the setters and relies on the other zone being in order already.
void VmProcessorBase::MidiKeyZone::copyFrom (const MidiKeyZone& other) noexcept
{
    enabled = other.enabled.load();
    lowerNote = other.lowerNote.load();
    upperNote = other.upperNote.load();
}
