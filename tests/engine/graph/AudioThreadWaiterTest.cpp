// How the audio thread sleeps while workers finish its block: it does not sleep once its condition
// has changed, and a wake-up reaches it whether it is already asleep or only about to be.

#include "ThreadState.h"
#include "WaitUntil.h"

#include "engine/graph/AudioThreadWaiter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace graph::test
{
namespace
{

TEST (AudioThreadWaiterTest, NoSleepAfterTheConditionChangedAndNoWakeUpWithoutASleeper)
{
    AudioThreadWaiter waiter;
    EXPECT_FALSE (waiter.wake());

    bool looked = false;
    waiter.sleep ([&] { looked = true; return false; });

    EXPECT_TRUE (looked);
    EXPECT_FALSE (waiter.isSleeping());
    EXPECT_FALSE (waiter.wake());
}

TEST (AudioThreadWaiterTest, AWakeUpReachesTheSleeperOnceWhetherItSleepsOrIsAboutTo)
{
    for (const auto wakeWhileLooking : { false, true })
    {
        SCOPED_TRACE (wakeWhileLooking ? "woken while it looks at its condition" : "woken in its sleep");

        AudioThreadWaiter waiter;
        std::atomic<bool> looking { false }, mayGoOn { ! wakeWhileLooking }, back { false };
        std::atomic<pid_t> sleeperId { 0 };

        std::thread sleeper ([&]
        {
            sleeperId = currentThreadId();
            waiter.sleep ([&]
            {
                looking = true;
                waitUntil ([&] { return mayGoOn.load(); });
                return true;
            });

            back = true;
        });

        ASSERT_TRUE (waitUntil ([&] { return looking.load(); }));

        // Asleep in the system (not spinning) or about to sleep: either way the first waker reaches
        // it and the second finds nobody.
        if (! wakeWhileLooking)
        {
            ASSERT_TRUE (waitUntil ([&] { return threadState (sleeperId) == 'S'; }));
        }

        EXPECT_TRUE (waiter.isSleeping());
        EXPECT_TRUE (waiter.wake());
        EXPECT_FALSE (waiter.wake());
        mayGoOn = true;

        EXPECT_TRUE (waitUntil ([&] { return back.load(); }));
        sleeper.join();
        EXPECT_FALSE (waiter.isSleeping());
    }
}

} // namespace
} // namespace graph::test
