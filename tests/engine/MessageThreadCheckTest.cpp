#include <gtest/gtest.h>

#include "app/DispatchMessages.h"
#include "engine/MessageThreadCheck.h"

#include <atomic>
#include <thread>

// The message thread answers yes; every other thread no, asked again too (the answer is kept per
// thread), a thread that holds the message manager's lock included: the cue engine's thread does while
// it carries out a cue, and what it reports must still be handed over.
TEST (MessageThreadCheck, OnlyTheMessageThreadIsIt)
{
    EXPECT_TRUE (MessageThreadCheck::isMessageThread());
    EXPECT_TRUE (MessageThreadCheck::isMessageThread());

    bool first = true, again = true, holdingTheLock = true;

    std::thread ([&]
    {
        first = MessageThreadCheck::isMessageThread();
        again = MessageThreadCheck::isMessageThread();
    }).join();

    // The lock is granted by the message thread, which goes on dispatching meanwhile.
    std::atomic<bool> done { false };
    std::thread locker ([&]
    {
        const juce::MessageManagerLock lock;
        holdingTheLock = ! lock.lockWasGained() || MessageThreadCheck::isMessageThread();
        done = true;
    });

    EXPECT_TRUE (velmora::test::dispatchMessagesUntil ([&done] { return done.load(); }, 20000));
    locker.join();

    EXPECT_FALSE (first);
    EXPECT_FALSE (again);
    EXPECT_FALSE (holdingTheLock);
    EXPECT_TRUE (MessageThreadCheck::isMessageThread());
}
