#include "engine/graph/MidiMessageArray.h"

#include <gtest/gtest.h>

#include <vector>

namespace graph::test
{
namespace
{

// Time stamps with the note number telling the arrival order apart.
MidiMessageArray makeArray (int capacity, const std::vector<std::pair<int, int>>& timesAndNotes)
{
    MidiMessageArray array (capacity);

    for (auto [time, note] : timesAndNotes)
        array.add (ShortMidiMessage::make (time, 0x90, (std::uint8_t) note, 100));

    return array;
}

std::vector<std::pair<int, int>> contents (const MidiMessageArray& array)
{
    std::vector<std::pair<int, int>> result;

    for (auto& message : array)
        result.emplace_back (message.timestamp, message.bytes[1]);

    return result;
}

using Contents = std::vector<std::pair<int, int>>;

TEST (MidiMessageArrayTest, AddKeepsTimeOrderAndArrivalOrderOfEqualTimes)
{
    auto array = makeArray (8, { { 5, 1 }, { 2, 2 }, { 5, 3 }, { 0, 4 }, { 2, 5 } });
    EXPECT_EQ (contents (array), (Contents { { 0, 4 }, { 2, 2 }, { 2, 5 }, { 5, 1 }, { 5, 3 } }));
}

TEST (MidiMessageArrayTest, AddDropsWhatDoesNotFit)
{
    auto array = makeArray (2, { { 1, 1 }, { 2, 2 } });
    EXPECT_FALSE (array.add (ShortMidiMessage::make (0, 0x90, 3)));
    EXPECT_EQ (contents (array), (Contents { { 1, 1 }, { 2, 2 } }));

    MidiMessageArray none;
    EXPECT_FALSE (none.add (ShortMidiMessage::make (0, 0x90, 3)));
    EXPECT_TRUE (none.isEmpty());
}

TEST (MidiMessageArrayTest, MergeInterleavesByTimeWithExistingMessagesFirst)
{
    auto array = makeArray (8, { { 0, 1 }, { 4, 2 }, { 9, 3 } });
    const auto other = makeArray (8, { { 0, 10 }, { 3, 11 }, { 4, 12 }, { 12, 13 } });

    EXPECT_TRUE (array.mergeFrom (other));
    EXPECT_EQ (contents (array), (Contents { { 0, 1 }, { 0, 10 }, { 3, 11 }, { 4, 2 }, { 4, 12 }, { 9, 3 }, { 12, 13 } }));
}

TEST (MidiMessageArrayTest, MergeIntoAFullishArrayDropsTheOtherListsLatestMessages)
{
    auto array = makeArray (4, { { 2, 1 }, { 6, 2 } });
    const auto other = makeArray (8, { { 1, 10 }, { 5, 11 }, { 7, 12 } });

    EXPECT_FALSE (array.mergeFrom (other));
    EXPECT_EQ (contents (array), (Contents { { 1, 10 }, { 2, 1 }, { 5, 11 }, { 6, 2 } }));

    array.clear();
    EXPECT_TRUE (array.mergeFrom (makeArray (4, {})));
    EXPECT_TRUE (array.isEmpty());
}

} // namespace
} // namespace graph::test
