#include <gtest/gtest.h>

#include "app/RunLoopHeadroom.h"

#include <juce_events/juce_events.h>

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <vector>

namespace
{
    // Pipes made readable and registered with the message loop. The pipes never block: after a nested
    // loop a callback may be called again with nothing to read.
    struct ReadyPipes
    {
        ReadyPipes (int count, std::function<void (bool gotByte)> onCall)
        {
            for (int i = 0; i < count; ++i)
            {
                std::array<int, 2> ends {};
                if (::pipe2 (ends.data(), O_NONBLOCK) != 0)
                    break;

                pipes.push_back (ends);
                juce::LinuxEventLoop::registerFdCallback (ends[0], [onCall] (int fd)
                {
                    char byte;
                    onCall (::read (fd, &byte, 1) == 1);
                });
                [[maybe_unused]] const auto written = ::write (ends[1], "x", 1);
            }
        }

        ~ReadyPipes()
        {
            for (const auto& ends : pipes)
            {
                juce::LinuxEventLoop::unregisterFdCallback (ends[0]);
                ::close (ends[0]);
                ::close (ends[1]);
            }
        }

        std::vector<std::array<int, 2>> pipes;
    };

    void dispatchOnce()     { juce::MessageManager::getInstance()->runDispatchLoopUntil (0); }
}

// A modal box or a wait run from inside a callback dispatches a burst of ready callbacks; the outer
// dispatch then goes on with its list instead of walking moved memory, and every byte is read once.
TEST (RunLoopHeadroomTest, ANestedLoopWithManyReadyCallbacksLeavesTheOuterDispatchIntact)
{
    RunLoopHeadroom::reserve();

    int outerBytes = 0, innerBytes = 0;
    std::unique_ptr<ReadyPipes> burst;
    constexpr int burstSize = RunLoopHeadroom::room - 16;

    ReadyPipes outer (3, [&] (bool gotByte)
    {
        if (gotByte && ++outerBytes == 1)
        {
            burst = std::make_unique<ReadyPipes> (burstSize, [&] (bool got) { innerBytes += got ? 1 : 0; });
            RunLoopHeadroom::runNestedLoop (0);
        }
    });

    dispatchOnce();
    burst.reset();
    dispatchOnce();

    EXPECT_EQ (outerBytes, 3);
    EXPECT_EQ (innerBytes, burstSize);
}

// A window that closes after a nested loop unregisters its descriptors; the outer dispatch, going on
// with its list, must not call their callbacks any more.
TEST (RunLoopHeadroomTest, ACallbackUnregisteredAfterANestedLoopIsNotCalledAgain)
{
    RunLoopHeadroom::reserve();

    bool removed = false;
    int callsAfterRemoval = 0;
    std::unique_ptr<ReadyPipes> closing;

    ReadyPipes first (1, [&] (bool gotByte)
    {
        if (! gotByte || removed)
            return;

        // Long enough for the loop's last dispatch to find nothing ready.
        RunLoopHeadroom::runNestedLoop (30);
        closing.reset();
        removed = true;
    });

    closing = std::make_unique<ReadyPipes> (3, [&] (bool) { callsAfterRemoval += removed ? 1 : 0; });

    dispatchOnce();
    EXPECT_TRUE (removed);
    EXPECT_EQ (callsAfterRemoval, 0);
}
