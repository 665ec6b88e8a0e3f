/*
 * Exercises a list of MIDI messages with a fixed number of slots that stays sorted by time. Adding
 * and merging are checked for order, for what is dropped when the slots run out, and for long
 * messages, whose bytes take room in a store with its own limit. Helpers turn a list back into
 * plain pairs, so one comparison covers order and content at once. A merge that returns false has
 * dropped something but may still have added the rest.
 */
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
        array.add (MidiEvent::make (time, 0x90, (std::uint8_t) note, 100));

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
    // The second message at time 5 goes behind the first, so notes 1 and 3 keep their order; the
    // same holds for 2 and 5 at time 2.
    auto array = makeArray (8, { { 5, 1 }, { 2, 2 }, { 5, 3 }, { 0, 4 }, { 2, 5 } });
    EXPECT_EQ (contents (array), (Contents { { 0, 4 }, { 2, 2 }, { 2, 5 }, { 5, 1 }, { 5, 3 } }));
}

TEST (MidiMessageArrayTest, AddDropsWhatDoesNotFit)
{
    auto array = makeArray (2, { { 1, 1 }, { 2, 2 } });
    // A full list refuses the newcomer even though time 0 comes before everything it holds.
    EXPECT_FALSE (array.add (MidiEvent::make (0, 0x90, 3)));
    EXPECT_EQ (contents (array), (Contents { { 1, 1 }, { 2, 2 } }));

    MidiMessageArray none;
    EXPECT_FALSE (none.add (MidiEvent::make (0, 0x90, 3)));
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

    // Five messages meet four slots, so one must go: the other list's message at 7. The list's own
    // one at 6 stays, and the two that fit are merged despite the false result.
    EXPECT_FALSE (array.mergeFrom (other));
    EXPECT_EQ (contents (array), (Contents { { 1, 10 }, { 2, 1 }, { 5, 11 }, { 6, 2 } }));

    array.clear();
    EXPECT_TRUE (array.mergeFrom (makeArray (4, {})));
    EXPECT_TRUE (array.isEmpty());
}

std::vector<std::uint8_t> makeSysEx (int numBytes, std::uint8_t fill)
{
    // Needs at least one byte, since front() and back() are undefined on an empty vector.
    std::vector<std::uint8_t> bytes ((size_t) numBytes, fill);
    bytes.front() = 0xf0;
    bytes.back() = 0xf7;
    return bytes;
}

/** Each message's time and bytes, as the list gives them back. */
std::vector<std::pair<int, std::vector<std::uint8_t>>> bytesOf (const MidiMessageArray& array)
{
    std::vector<std::pair<int, std::vector<std::uint8_t>>> result;

    for (auto& message : array)
        result.emplace_back (message.timestamp, std::vector<std::uint8_t> (array.getData (message),
                                                                           array.getData (message) + message.getNumBytes()));

    return result;
}

TEST (MidiMessageArrayTest, LongMessagesKeepTheirBytesThroughAddsAndMergesWhileTheStoreHasRoom)
{
    const auto dumpA = makeSysEx (6, 0x11), dumpB = makeSysEx (300, 0x22), dumpC = makeSysEx (10, 0x33);
    const std::vector<std::uint8_t> note { 0x90, 60, 100 };

    MidiMessageArray array (8, 310);
    EXPECT_TRUE (array.add (4, dumpA.data(), (int) dumpA.size()));
    EXPECT_TRUE (array.add (1, note.data(), 3));

    MidiMessageArray other (8, 400);
    EXPECT_TRUE (other.add (2, dumpB.data(), (int) dumpB.size()));
    EXPECT_TRUE (other.add (7, dumpC.data(), (int) dumpC.size()));
    EXPECT_FALSE (other.add (9, makeSysEx (100, 0x44).data(), 100)) << "the store has 90 bytes left";

    // 6 + 300 bytes are in the store after the merge: the 10 of the later dump no longer fit.
    EXPECT_FALSE (array.mergeFrom (other));
    EXPECT_EQ (bytesOf (array), (decltype (bytesOf (array)) { { 1, note }, { 2, dumpB }, { 4, dumpA } }));

    // Clearing must empty the store as well: the two dumps take 300 + 10 bytes, exactly the 310
    // there are.
    array.clear();
    EXPECT_TRUE (array.mergeFrom (other));
    EXPECT_EQ (bytesOf (array), (decltype (bytesOf (array)) { { 2, dumpB }, { 7, dumpC } }));

    MidiMessageArray noStore (8);
    // Eight free slots do not help: a long message needs store bytes, and this list was given
    // none.
    EXPECT_FALSE (noStore.add (0, dumpA.data(), (int) dumpA.size()));
    EXPECT_TRUE (noStore.isEmpty());
}

} // namespace
} // namespace graph::test
