#include "app/RunLoopHeadroom.h"

#include <juce_events/juce_events.h>

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <vector>

namespace
{
    using Pipe = std::array<int, 2>;

    std::vector<Pipe> makeReadablePipes (int count, std::function<void (int)> callback)
    {
        std::vector<Pipe> pipes;

        for (int i = 0; i < count; ++i)
        {
            Pipe ends {};

            if (::pipe2 (ends.data(), O_NONBLOCK | O_CLOEXEC) != 0)
                break;

            pipes.push_back (ends);
            juce::LinuxEventLoop::registerFdCallback (ends[0], callback);
            [[maybe_unused]] const auto written = ::write (ends[1], "x", 1);
        }

        return pipes;
    }

    void drain (int fd)
    {
        char bytes[16];
        while (::read (fd, bytes, sizeof (bytes)) > 0) {}
    }

    // Registered for the life of the process: their functions are never freed.
    std::vector<Pipe> keptPipes;
}

void RunLoopHeadroom::reserve()
{
    if (! keptPipes.empty())
        return;

    // The kept pipes first: they take the lowest free descriptors, and the list is ordered by
    // descriptor, so after settle() they come right after the framework's own (display, message
    // queue) and before any a plug-in or device opens later, whose owners may be gone by then.
    keptPipes = makeReadablePipes (keptCallbacks, drain);

    // Every pipe readable at once puts every callback into the list in one dispatch: the list's room
    // grows to hold them all and never shrinks.
    const auto roomPipes = makeReadablePipes (room, [] (int) {});

    juce::MessageManager::getInstance()->runDispatchLoopUntil (0);

    for (const auto& ends : roomPipes)
    {
        juce::LinuxEventLoop::unregisterFdCallback (ends[0]);
        ::close (ends[0]);
        ::close (ends[1]);
    }
}

void RunLoopHeadroom::settle()
{
    for (const auto& ends : keptPipes)
        [[maybe_unused]] const auto written = ::write (ends[1], "x", 1);

    juce::MessageManager::getInstance()->runDispatchLoopUntil (0);
}

void RunLoopHeadroom::runNestedLoop (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    settle();
}
