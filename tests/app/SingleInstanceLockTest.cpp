#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

#include "app/SingleInstanceLock.h"

namespace
{
    struct SingleInstanceLockTest  : public ::testing::Test
    {
        juce::TemporaryFile folderName;
        juce::File folder = folderName.getFile();

        void SetUp() override    { folder.createDirectory(); }
        void TearDown() override { folder.deleteRecursively(); }

        static void dispatchFor (int milliseconds)
        {
            juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
        }
    };

    TEST_F (SingleInstanceLockTest, ASecondStartHandsItsCommandLineToTheFirst)
    {
        juce::StringArray received;
        SingleInstanceLock first (folder);
        ASSERT_TRUE (first.acquire ([&] (const juce::String& text) { received.add (text); }));

        SingleInstanceLock second (folder);
        EXPECT_FALSE (second.acquire ([] (const juce::String&) {}));

        auto path = juce::CharPointer_UTF8 ("/tmp/a project with blanks \xc3\xa9.rack2");
        EXPECT_TRUE (second.sendToRunningInstance (path));

        for (int i = 0; i < 40 && received.isEmpty(); ++i)
            dispatchFor (50);

        ASSERT_EQ (received.size(), 1);
        EXPECT_EQ (received[0], juce::String (path));
    }

    TEST_F (SingleInstanceLockTest, TheLockIsFreeAgainOnceTheFirstInstanceEnds)
    {
        {
            SingleInstanceLock first (folder);
            ASSERT_TRUE (first.acquire ([] (const juce::String&) {}));
        }

        SingleInstanceLock next (folder);
        EXPECT_TRUE (next.acquire ([] (const juce::String&) {}));
    }

    TEST_F (SingleInstanceLockTest, AStaleSocketFileDoesNotBlockANewInstance)
    {
        folder.getChildFile ("instance.sock").replaceWithText ("left behind by a crash");

        juce::StringArray received;
        SingleInstanceLock first (folder);
        ASSERT_TRUE (first.acquire ([&] (const juce::String& text) { received.add (text); }));
        EXPECT_TRUE (SingleInstanceLock (folder).sendToRunningInstance ("splash"));

        for (int i = 0; i < 40 && received.isEmpty(); ++i)
            dispatchFor (50);

        EXPECT_EQ (received, juce::StringArray ("splash"));
    }

    TEST_F (SingleInstanceLockTest, SendingWithoutARunningInstanceFails)
    {
        EXPECT_FALSE (SingleInstanceLock (folder).sendToRunningInstance ("x", 200));
    }
}
