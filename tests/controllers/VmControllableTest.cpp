/*
 * Checks how a VmControllable queues parameter reports and hands them on, through a subclass that
 * records each hand-over. A report enters by sendUpdateToControlls, waits in the queue that
 * getNumPendingUpdates counts, and shows up when the drain asks the subclass for its text. Some
 * tests empty the queue themselves with drain(); others run the message loop and let the object
 * drain without help. The threaded tests look at order, at system calls and at how often the
 * shared FeedbackCollector is woken, and the last two cover lookup by id and map nodes.
 */
#include <gtest/gtest.h>

#include "app/ControllerMapIDs.h"
#include "app/DispatchMessages.h"
#include "app/ThreadWriteCalls.h"
#include "controllers/PlaceholderAssignment.h"
#include "controllers/ControllerTransformOptions.h"
#include "controllers/FeedbackCollector.h"
#include "controllers/VmControllable.h"

#include <thread>

namespace
{
    using controllertest::placeholderAssignment;

    // Records the entries the drain hands on: it asks for each entry's display text in order.
    class RecordingControllable  : public VmControllable
    {
    public:
        // The weak reference is empty, so these tests run without a ControllerManager.
        RecordingControllable() : VmControllable (juce::WeakReference<ControllerManager>()) {}

        void addParametersToTree (juce::ValueTree&) override {}
        juce::String getControllableId() override                    { return controllableId = "Thing7"; }
        juce::String getControllableType() override                  { return "Test"; }
        bool setParameterFromController (int, ControllerTransformOptions&, VmControl*, float) override  { return false; }
        float getParameterValue (int) override                       { return 0.0f; }
        juce::String getParameterShortName (int) override            { return {}; }

        // The list has no lock. The tests read it on the thread that drains or dispatches
        // messages, so a hand-over on another thread would race with them.
        juce::String getParameterText (int parameterId, float value) override
        {
            handedOn.push_back ({ parameterId, value });
            return juce::String (value);
        }

        void drain()
        {
            // The loop ends because handleQueuedUpdate() returns false once the queue is empty.
            while (handleQueuedUpdate()) {}
        }

        // Parameter id and value in hand-over order. Nothing clears it between drains, so sizes
        // add up over a test.
        std::vector<std::pair<int, float>> handedOn;
    };

    TEST (VmControllable, HandsReportsOnInOrder)
    {
        RecordingControllable c;

        // Three reports for one parameter must stay three entries: the queue does not merge them
        // into the latest value.
        c.sendUpdateToControlls (5, 0.1f);
        c.sendUpdateToControlls (5, 0.2f);
        c.sendUpdateToControlls (5, 0.3f);
        EXPECT_EQ (c.getNumPendingUpdates(), 3);

        c.drain();

        const std::vector<std::pair<int, float>> expected { { 5, 0.1f }, { 5, 0.2f }, { 5, 0.3f } };
        EXPECT_EQ (c.handedOn, expected);
        EXPECT_EQ (c.getNumPendingUpdates(), 0);
        EXPECT_FALSE (c.handleQueuedUpdate());
    }

    TEST (VmControllable, SwitchReportsNeedAConnectedAssignment)
    {
        RecordingControllable c;

        // A bool selects the switch overload, which discards the report while there is no
        // assignment. The float reports in the other tests are queued without one.
        c.sendUpdateToControlls (0x3001, true);
        EXPECT_EQ (c.getNumPendingUpdates(), 0);

        // The same placeholder is added twice, yet the single removal at the end must leave no
        // assignment.
        c.addAssignment (placeholderAssignment());
        c.addAssignment (placeholderAssignment());
        c.sendUpdateToControlls (0x3001, true);
        c.sendUpdateToControlls (0x3002, false);
        c.drain();

        // Switch values arrive as 1 and 0. The report sent before the assignments existed must not
        // turn up late.
        const std::vector<std::pair<int, float>> expected { { 0x3001, 1.0f }, { 0x3002, 0.0f } };
        EXPECT_EQ (c.handedOn, expected);

        c.removeAssignment (placeholderAssignment());
        EXPECT_FALSE (c.hasAssignments());
    }

    TEST (VmControllable, AFullQueueDropsNewReportsAndKeepsThePendingOnes)
    {
        RecordingControllable c;

        // The ids rise with the order of sending, so the ends of the list show which reports were
        // lost: 0 to 1022 are kept, and the last 77 of the 1100 are dropped.
        for (int i = 0; i < 1100; ++i)
            c.sendUpdateToControlls (i, 0.5f);

        EXPECT_EQ (c.getNumPendingUpdates(), 1023);
        c.drain();

        ASSERT_EQ (c.handedOn.size(), 1023u);
        EXPECT_EQ (c.handedOn.front().first, 0);
        EXPECT_EQ (c.handedOn.back().first, 1022);
    }

    TEST (VmControllable, TheMessageThreadDrainsOnItsOwn)
    {
        RecordingControllable c;
        c.sendUpdateToControlls (9, 0.75f);

        ASSERT_TRUE (velmora::test::dispatchMessagesUntil ([&c] { return ! c.handedOn.empty(); }, 20000));
        // Delivers whatever is still queued, so that a second hand-over of the same report would
        // show in the size below.
        ASSERT_TRUE (velmora::test::deliverPendingMessages());

        ASSERT_EQ (c.handedOn.size(), 1u);
        EXPECT_EQ (c.handedOn[0].second, 0.75f);
    }

    // A plug-in reports from its audio thread, which must not post a message: posting takes the message
    // queue's lock and writes to its pipe. The report still reaches the message thread.
    TEST (VmControllable, AReportFromAnotherThreadWritesNothingAndStillArrives)
    {
        RecordingControllable c;
        c.addAssignment (placeholderAssignment());
        long before = -1, after = -1;

        std::thread audio ([&]
        {
            // Both counts are taken on the sending thread, right around the two sends, so starting
            // the thread and the work of other threads stay out of the difference.
            before = velmora::test::countWriteCallsOfThisThread();
            c.sendUpdateToControlls (4, 0.5f);
            c.sendUpdateToControlls (5, true);
            after = velmora::test::countWriteCallsOfThisThread();
        });
        audio.join();

        // A negative count means there is nothing to compare, and two equal failures would
        // otherwise pass the next check.
        ASSERT_GE (before, 0) << "the kernel keeps no count of system calls";
        EXPECT_EQ (after, before);

        ASSERT_TRUE (velmora::test::dispatchMessagesUntil ([&c] { return c.handedOn.size() == 2; }, 20000));
        const std::vector<std::pair<int, float>> expected { { 4, 0.5f }, { 5, 1.0f } };
        EXPECT_EQ (c.handedOn, expected);
        c.removeAssignment (placeholderAssignment());
    }

    // Nothing wakes the feedback collector while nothing is reported off the message thread: reports
    // made there drain by themselves, and a burst from another thread wakes it once, with every report
    // arriving; a later report wakes it again.
    TEST (VmControllable, TheCollectorWakesOnlyForReportsFromOtherThreads)
    {
        RecordingControllable c;
        auto& collector = *FeedbackCollector::getInstance();
        ASSERT_TRUE (velmora::test::deliverPendingMessages());
        // The collector is shared by the whole process and its counter is never reset here, so
        // only differences from this value mean anything. Messages left by earlier tests are
        // delivered first.
        const auto before = collector.getNumDrainsRequested();

        c.sendUpdateToControlls (1, 0.25f);
        ASSERT_TRUE (velmora::test::dispatchMessagesUntil ([&c] { return c.handedOn.size() == 1; }, 20000));
        EXPECT_EQ (collector.getNumDrainsRequested(), before);

        auto reportFromAnotherThread = [&c] (int count)
        {
            std::thread audio ([&c, count]
            {
                for (int i = 0; i < count; ++i)
                    c.sendUpdateToControlls (2, (float) i);
            });
            audio.join();
        };

        // The message thread waits for the burst, so no drain can begin during it.
        reportFromAnotherThread (100);
        // One report from the message thread plus the burst of 100.
        ASSERT_TRUE (velmora::test::dispatchMessagesUntil ([&c] { return c.handedOn.size() == 101; }, 20000));
        EXPECT_EQ (collector.getNumDrainsRequested(), before + 1);

        reportFromAnotherThread (1);
        ASSERT_TRUE (velmora::test::dispatchMessagesUntil ([&c] { return c.handedOn.size() == 102; }, 20000));
        // The finished drain must have made room for a new request; otherwise this single report
        // would never wake the collector.
        EXPECT_EQ (collector.getNumDrainsRequested(), before + 2);
        // The burst ended with 99, so a last value of 0 can only be the later report.
        EXPECT_EQ (c.handedOn.back(), std::make_pair (2, 0.0f));
    }

    // Reports from the audio thread and the message thread may meet on one controllable.
    TEST (VmControllable, ReportsFromSeveralThreadsAllArriveInEachThreadsOrder)
    {
        RecordingControllable c;
        // Nothing drains while the threads run, so the total of 900 has to stay within the 1023
        // reports the queue holds; a larger number would lose some.
        constexpr int perThread = 300;

        auto report = [&c] (int parameterId)
        {
            for (int i = 0; i < perThread; ++i)
                c.sendUpdateToControlls (parameterId, (float) i);
        };

        std::thread a (report, 1), b (report, 2), d (report, 3);
        a.join(); b.join(); d.join();

        c.drain();
        ASSERT_EQ (c.handedOn.size(), (size_t) (3 * perThread));

        // Starts below the first value, 0, so that the strict comparison accepts it. Threads may
        // interleave, but within one id a repeated or swapped report fails.
        std::map<int, float> lastValue { { 1, -1.0f }, { 2, -1.0f }, { 3, -1.0f } };

        for (const auto& [parameterId, value] : c.handedOn)
        {
            EXPECT_GT (value, lastValue[parameterId]);
            lastValue[parameterId] = value;
        }
    }

    // A controllable its owner removes drops what it had queued and queues nothing more.
    TEST (VmControllable, MarkedAsBeingDeletedItQueuesAndHandsOnNothing)
    {
        RecordingControllable c;
        // Without the assignment the switch reports would be discarded anyway and prove nothing
        // about deletion.
        c.addAssignment (placeholderAssignment());
        c.sendUpdateToControlls (1, 0.5f);
        c.sendUpdateToControlls (2, true);
        ASSERT_EQ (c.getNumPendingUpdates(), 2);

        c.markBeingDeleted();
        EXPECT_EQ (c.getNumPendingUpdates(), 0);

        c.sendUpdateToControlls (3, 0.25f);
        c.sendUpdateToControlls (4, false);
        EXPECT_EQ (c.getNumPendingUpdates(), 0);

        // The drain the first reports asked for is already queued: once it has come, nothing was handed on.
        ASSERT_TRUE (velmora::test::deliverPendingMessages());
        EXPECT_TRUE (c.handedOn.empty());
        c.removeAssignment (placeholderAssignment());
    }

    TEST (VmControllable, FindsItselfByItsExactId)
    {
        RecordingControllable c;

        EXPECT_EQ (c.findControllable ("Thing7"), &c);
        EXPECT_EQ (c.findControllable ("thing7"), nullptr);
        EXPECT_EQ (c.findControllable ({}), nullptr);
    }

    TEST (VmControllable, MakesControllerMapNodes)
    {
        RecordingControllable c;
        // The id -1 must pass through unchanged, and the name comes from the argument, since
        // getParameterShortName() returns nothing here.
        const auto node = VmControllable::createControllerMapNode (c, -1, "Group");

        EXPECT_EQ (node.getType().toString(), "ControllerMapNode");
        // Stops here on a wrong count, as the checks below read the properties by index and so fix
        // their order too.
        ASSERT_EQ (node.getNumProperties(), 3);
        EXPECT_EQ (node.getPropertyName (0), ControllerMapIDs::ctrlControllableId);
        EXPECT_EQ (node.getPropertyName (1), ControllerMapIDs::ctrlParameterId);
        EXPECT_EQ (node.getPropertyName (2), ControllerMapIDs::ctrlParameterName);
        EXPECT_EQ (node[ControllerMapIDs::ctrlControllableId].toString(), "Thing7");
        EXPECT_EQ ((int) node[ControllerMapIDs::ctrlParameterId], -1);
        EXPECT_EQ (node[ControllerMapIDs::ctrlParameterName].toString(), "Group");
    }
}
