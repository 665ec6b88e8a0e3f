/*
 * Plays several program starts inside one process by making more than one lock on the same
 * temporary folder. The first lock to acquire the folder receives the argument lists that the
 * others send. They reach its callback through the message loop, so a test sends first, dispatches
 * until its list has filled, and then compares.
 */
#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

#include "app/DispatchMessages.h"
#include "app/SingleInstanceLock.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace
{
    struct SingleInstanceLockTest  : public ::testing::Test
    {
        // This reserves just an unused path, which SetUp turns into a directory. It stands before
        // the folder member because that one is initialised from it.
        juce::TemporaryFile folderName;
        juce::File folder = folderName.getFile();

        void SetUp() override    { folder.createDirectory(); }
        void TearDown() override { folder.deleteRecursively(); }

        static constexpr int waitMs = 20000;
    };

    TEST_F (SingleInstanceLockTest, ASecondStartHandsItsArgumentsToTheFirstOneByOne)
    {
        std::vector<juce::StringArray> received;
        SingleInstanceLock first (folder);
        ASSERT_TRUE (first.acquire ([&] (const juce::StringArray& arguments) { received.push_back (arguments); }));

        SingleInstanceLock second (folder);
        EXPECT_FALSE (second.acquire ([] (const juce::StringArray&) {}));

        // Blanks, inner quotes, a two-byte UTF-8 letter and an empty entry would each show a
        // transfer that joins and splits the list as text.
        const juce::StringArray arguments { juce::CharPointer_UTF8 ("/tmp/a \"project\" with blanks \xc3\xa9.rack2"),
                                            "splash", "", "--e2e-test-port=4711" };
        EXPECT_TRUE (second.sendToRunningInstance (arguments));
        EXPECT_TRUE (second.sendToRunningInstance ({}));

        velmora::test::dispatchMessagesUntil ([&received] { return received.size() >= 2; }, waitMs);
        // The wait ends at two lists. Delivering what is still queued lets a surplus third one
        // show up in the size check.
        ASSERT_TRUE (velmora::test::deliverPendingMessages());

        ASSERT_EQ (received.size(), 2u);
        EXPECT_EQ (received[0], arguments);
        EXPECT_TRUE (received[1].isEmpty());
    }

    /** A socket bound at that path and closed without removing its file, as a killed instance leaves it. */
    void leaveDeadSocketAt (const juce::File& file)
    {
        // Closing a bound Unix socket leaves its file in the folder, which gives the path a file
        // that nobody listens on.
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        file.getFullPathName().copyToUTF8 (address.sun_path, sizeof (address.sun_path));
        const auto s = ::socket (AF_UNIX, SOCK_STREAM, 0);
        ASSERT_EQ (::bind (s, reinterpret_cast<sockaddr*> (&address), sizeof (address)), 0);
        ::close (s);
    }

    TEST_F (SingleInstanceLockTest, TheNextInstanceTakesOverWhateverTheLastOneLeft)
    {
        const auto socketFile = folder.getChildFile ("instance.sock");

        const std::vector<std::pair<const char*, std::function<void()>>> leftovers {
            { "an instance that ended", [&] { SingleInstanceLock ended (folder); ASSERT_TRUE (ended.acquire ([] (const juce::StringArray&) {})); } },
            { "the socket of a killed instance", [&] { leaveDeadSocketAt (socketFile); } },
            { "a plain file", [&] { socketFile.replaceWithText ("left behind"); } },
        };

        for (auto& [name, leave] : leftovers)
        {
            SCOPED_TRACE (name);
            leave();

            juce::StringArray received;
            // This lock ends with each pass, so the next leftover is made in a folder without a
            // running instance.
            SingleInstanceLock next (folder);
            ASSERT_TRUE (next.acquire ([&] (const juce::StringArray& arguments) { received.addArray (arguments); }));
            EXPECT_TRUE (SingleInstanceLock (folder).sendToRunningInstance ({ "splash" }, 500));

            velmora::test::dispatchMessagesUntil ([&received] { return ! received.isEmpty(); }, waitMs);
            ASSERT_TRUE (velmora::test::deliverPendingMessages());
            EXPECT_EQ (received, juce::StringArray ("splash"));
        }

        EXPECT_FALSE (socketFile.exists()) << "an orderly end removes its socket";
    }

    TEST_F (SingleInstanceLockTest, SendingWithoutARunningInstanceFails)
    {
        EXPECT_FALSE (SingleInstanceLock (folder).sendToRunningInstance ({ "x" }, 200));
    }
}
