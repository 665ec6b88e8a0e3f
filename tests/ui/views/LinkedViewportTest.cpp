/*
 * Exercises viewports that take scroll positions from one another through change messages. The
 * fixture links several followers to one leader; a test scrolls a viewport, lets the message queue
 * run and then reads where the others ended up. A follower is therefore checked only after
 * messages have been dispatched. The last test builds its own viewports, because it needs a leader
 * that is destroyed before its follower.
 */
#include <gtest/gtest.h>

#include "app/DispatchMessages.h"
#include "ui/views/LinkedViewport.h"

using velmora::test::dispatchMessages;
using velmora::test::deliverPendingMessages;

namespace
{
    /** Three viewports over contents of 1000 × 1000: a leader, a follower linked to it horizontally and
        one linked vertically; and a short header pane of 1000 × 300. */
    struct LinkedViewportTest  : public ::testing::Test
    {
        LinkedViewportTest()
        {
            for (auto* v : { &leader, &horizontal, &vertical, &shortPane })
                v->setBounds (0, 0, 200, 200);

            leader.setViewedComponent (&leaderContent, false);
            horizontal.setViewedComponent (&horizontalContent, false);
            vertical.setViewedComponent (&verticalContent, false);
            shortPane.setViewedComponent (&shortContent, false);

            horizontal.linkHorizontally (leader);
            vertical.linkVertically (leader);
            shortPane.linkVertically (leader);
            // Messages caused by the set-up are delivered here, so that a test starts with none of
            // them waiting.
            deliverPendingMessages();
        }

        juce::Component leaderContent, horizontalContent, verticalContent, shortContent;
        LinkedViewport leader, horizontal, vertical, shortPane;

    private:
        // Sizes a content from a member initialiser. These run after the contents are constructed
        // and before the constructor's body, so each content has its size when it is handed to its
        // viewport.
        struct Sized { Sized (juce::Component& c, int w, int h) { c.setSize (w, h); } };
        Sized a { leaderContent, 1000, 1000 }, b { horizontalContent, 1000, 1000 },
              c { verticalContent, 1000, 1000 }, d { shortContent, 1000, 300 };
    };
}

TEST_F (LinkedViewportTest, FollowersTakeTheLeadersPositionOnTheirOwnAxisOnly)
{
    // Each follower first moves along the axis it does not follow; the 40 and the 30 must survive
    // the leader's move to (120, 250).
    horizontal.setViewPosition (0, 40);
    vertical.setViewPosition (30, 0);
    deliverPendingMessages();

    leader.setViewPosition (120, 250);
    ASSERT_TRUE (velmora::test::dispatchMessagesUntil ([this]
    {
        return horizontal.getViewPositionX() == 120 && vertical.getViewPositionY() == 250;
    }, 5000));

    EXPECT_EQ (horizontal.getViewPosition(), juce::Point<int> (120, 40));
    EXPECT_EQ (vertical.getViewPosition(), juce::Point<int> (30, 250));

    // A pane shorter than the grid stops at its own end.
    EXPECT_EQ (shortPane.getViewPositionY(), 300 - shortPane.getViewHeight());
    // With all 200 pixels of height visible the end is 300 - 200 = 100, well short of the leader's
    // 250.
    EXPECT_LT (shortPane.getViewPositionY(), 250);
}

TEST_F (LinkedViewportTest, AChangeFromABroadcasterThatIsNoLinkLeavesThePositionAlone)
{
    LinkedViewport stranger;
    juce::ChangeBroadcaster notAViewport;
    horizontal.setViewPosition (10, 20);

    // Called directly, so nothing needs dispatching: a viewport that is not linked, a broadcaster
    // that is no viewport, and null.
    horizontal.changeListenerCallback (&stranger);
    horizontal.changeListenerCallback (&notAViewport);
    horizontal.changeListenerCallback (nullptr);

    EXPECT_EQ (horizontal.getViewPosition(), juce::Point<int> (10, 20));
}

TEST_F (LinkedViewportTest, ViewportsLinkedBothWaysSettleAndEitherCanLead)
{
    // The fixture already links the other way, so this closes a ring of two.
    leader.linkHorizontally (horizontal);

    horizontal.setViewPosition (300, 0);
    ASSERT_TRUE (velmora::test::dispatchMessagesUntil ([this] { return leader.getViewPositionX() == 300; }, 5000));

    leader.setViewPosition (500, 0);
    ASSERT_TRUE (velmora::test::dispatchMessagesUntil ([this] { return horizontal.getViewPositionX() == 500; }, 5000));

    // Once equal, neither moves the other again.
    deliverPendingMessages();
    EXPECT_EQ (leader.getViewPositionX(), 500);
    EXPECT_EQ (horizontal.getViewPositionX(), 500);
}

// A leader that goes while its move is still to be announced never reaches its follower, which goes on
// leading its own followers.
TEST (LinkedViewport, AFollowerThatOutlivesItsLeaderIsNotCalledByIt)
{
    juce::Component followerContent, watcherContent, leaderContent;
    LinkedViewport follower, watcher;

    for (auto [viewport, content] : { std::pair { &follower, &followerContent }, std::pair { &watcher, &watcherContent } })
    {
        content->setSize (1000, 1000);
        viewport->setBounds (0, 0, 200, 200);
        viewport->setViewedComponent (content, false);
    }

    watcher.linkVertically (follower);

    {
        LinkedViewport leader;
        leaderContent.setSize (1000, 1000);
        leader.setBounds (0, 0, 200, 200);
        leader.setViewedComponent (&leaderContent, false);
        follower.linkVertically (leader);
        leader.linkVertically (follower);
        // Clears the queue, so that the move to 50 is the one still waiting when the leader is
        // destroyed.
        deliverPendingMessages();

        leader.setViewPosition (0, 50);
    }

    dispatchMessages();
    EXPECT_EQ (follower.getViewPositionY(), 0) << "the gone leader's move reached its follower";

    // The leader was linked to the follower too, so this move would call the gone leader if that
    // link had outlived it.
    follower.setViewPosition (0, 10);
    dispatchMessages();
    EXPECT_EQ (follower.getViewPositionY(), 10);
    EXPECT_EQ (watcher.getViewPositionY(), 10) << "the follower leads its own followers still";
}
