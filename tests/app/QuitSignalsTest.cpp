/*
 * Raises SIGTERM, SIGHUP and SIGINT in its own process while a QuitSignals object lives, then runs
 * the message loop until their calls have come in. The handlers are read before the object exists
 * and again after its scope ends, and the two readings must match.
 */
#include <gtest/gtest.h>

#include "app/DispatchMessages.h"
#include "app/QuitSignals.h"

#include <csignal>

// The handler only writes to a pipe; the message loop makes the call, and the handlers found before
// are given back.
TEST (QuitSignals, EachSignalBecomesACallOnTheMessageThreadAndTheHandlersFoundBeforeComeBack)
{
    constexpr int signalNumbers[] = { SIGTERM, SIGHUP, SIGINT };
    struct sigaction before[3] {};

    for (int i = 0; i < 3; ++i)
        ::sigaction (signalNumbers[i], nullptr, &before[i]);

    juce::Array<int> received;
    bool allOnTheMessageThread = true;

    {
        QuitSignals signals ([&] (int signalNumber)
        {
            received.add (signalNumber);
            allOnTheMessageThread = allOnTheMessageThread && juce::MessageManager::getInstance()->isThisTheMessageThread();
        });

        // Checked before anything is raised: without a handler in place the first SIGTERM would
        // end the test process.
        ASSERT_TRUE (signals.isActive());

        for (auto signalNumber : signalNumbers)
            ASSERT_EQ (::raise (signalNumber), 0);

        EXPECT_TRUE (velmora::test::dispatchMessagesUntil ([&] { return received.size() == 3; }, 20000));
    }

    EXPECT_EQ (received, juce::Array<int> (SIGTERM, SIGHUP, SIGINT));
    EXPECT_TRUE (allOnTheMessageThread);

    for (int i = 0; i < 3; ++i)
    {
        struct sigaction after {};
        ::sigaction (signalNumbers[i], nullptr, &after);
        EXPECT_EQ (after.sa_handler, before[i].sa_handler) << signalNumbers[i];
    }
}
