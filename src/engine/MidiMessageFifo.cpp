#include "engine/MidiMessageFifo.h"

MidiMessageFifo::MidiMessageFifo()
    : slots ((size_t) capacity)
{
}

bool MidiMessageFifo::push (const juce::MidiMessage& message) noexcept
{
    const auto scope = positions.write (1);

    if (scope.blockSize1 == 0)
        return false;

    slots[(size_t) scope.startIndex1] = message;
    return true;
}

bool MidiMessageFifo::pop (juce::MidiMessage& message) noexcept
{
    const auto scope = positions.read (1);

    if (scope.blockSize1 == 0)
        return false;

    message = slots[(size_t) scope.startIndex1];
    return true;
}

int MidiMessageFifo::getNumWaiting() const noexcept
{
    return positions.getNumReady();
}
