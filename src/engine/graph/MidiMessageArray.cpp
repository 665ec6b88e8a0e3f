#include "engine/graph/MidiMessageArray.h"

#include <algorithm>
#include <cassert>

namespace graph
{

MidiMessageArray::MidiMessageArray (int initialCapacity)
{
    allocate (initialCapacity);
}

void MidiMessageArray::allocate (int newCapacity)
{
    capacity = std::max (0, newCapacity);
    messages = capacity > 0 ? std::make_unique<ShortMidiMessage[]> ((size_t) capacity) : nullptr;
    numMessages = 0;
}

const ShortMidiMessage& MidiMessageArray::operator[] (int index) const noexcept
{
    assert (index >= 0 && index < numMessages);
    return messages[index];
}

bool MidiMessageArray::add (const ShortMidiMessage& message) noexcept
{
    if (numMessages >= capacity)
        return false;

    // Messages nearly always arrive in time order, so the search from the back usually stops at once.
    auto position = numMessages;

    while (position > 0 && messages[position - 1].timestamp > message.timestamp)
    {
        messages[position] = messages[position - 1];
        --position;
    }

    messages[position] = message;
    ++numMessages;
    return true;
}

bool MidiMessageArray::mergeFrom (const MidiMessageArray& other) noexcept
{
    assert (&other != this);

    const auto numToTake = std::min (other.numMessages, capacity - numMessages);

    // Merging from the back fills the free tail first, so nothing is overwritten before it was moved.
    auto mine = numMessages - 1;
    auto theirs = numToTake - 1;
    auto target = numMessages + numToTake - 1;

    while (theirs >= 0)
    {
        if (mine >= 0 && messages[mine].timestamp > other.messages[theirs].timestamp)
            messages[target--] = messages[mine--];
        else
            messages[target--] = other.messages[theirs--];
    }

    numMessages += numToTake;
    return numToTake == other.numMessages;
}

} // namespace graph
