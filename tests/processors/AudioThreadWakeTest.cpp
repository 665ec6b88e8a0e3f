#include "app/DispatchMessages.h"
#include "processors/AudioThreadWake.h"

#include <gtest/gtest.h>

#include <thread>

using velmora::test::deliverPendingMessages;
using velmora::test::dispatchMessagesUntil;

// Signals from a thread that may not post are answered by one call on the message thread for all
// the signals given before it began; without a signal nothing is called.
TEST (AudioThreadWake, ABurstOfSignalsFromAnotherThreadMakesOneCallOnTheMessageThread)
{
    int calls = 0;
    bool allOnMessageThread = true;

    AudioThreadWake wake ("Test wake", [&]
    {
        ++calls;
        allOnMessageThread = allOnMessageThread && juce::MessageManager::existsAndIsCurrentThread();
    });

    ASSERT_TRUE (deliverPendingMessages());
    EXPECT_EQ (calls, 0) << "nothing signalled";

    for (int round = 1; round <= 3; ++round)
    {
        SCOPED_TRACE (round);
        std::thread ([&wake] { for (int i = 0; i < 1000; ++i) wake.signal(); }).join();

        ASSERT_TRUE (dispatchMessagesUntil ([&] { return calls >= round; }, 20000));
        ASSERT_TRUE (deliverPendingMessages());
        EXPECT_EQ (calls, round);
    }

    EXPECT_TRUE (allOnMessageThread);
}
