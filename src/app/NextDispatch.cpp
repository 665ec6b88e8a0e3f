#include "app/NextDispatch.h"

#include <juce_events/juce_events.h>

#include <fcntl.h>
#include <unistd.h>

void NextDispatch::call (std::function<void()> fn)
{
    int ends[2] {};

    // Without a pipe a message is the nearest thing: it comes after everything posted before.
    if (::pipe2 (ends, O_NONBLOCK | O_CLOEXEC) != 0)
    {
        juce::MessageManager::callAsync (std::move (fn));
        return;
    }

    const auto readEnd = ends[0], writeEnd = ends[1];

    // The run loop holds a copy of the callback while calling it, so it may unregister itself.
    juce::LinuxEventLoop::registerFdCallback (readEnd, [readEnd, writeEnd, fn = std::move (fn)] (int)
    {
        juce::LinuxEventLoop::unregisterFdCallback (readEnd);
        ::close (readEnd);
        ::close (writeEnd);
        fn();
    });

    [[maybe_unused]] const auto written = ::write (writeEnd, "x", 1);
}
