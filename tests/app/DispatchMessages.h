#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <memory>

namespace velmora::test
{
    /** Delivers messages until the condition holds; false when it still does not after the time-out. */
    inline bool dispatchMessagesUntil (const std::function<bool()>& condition, int timeoutMs)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

        while (! condition())
        {
            if (juce::Time::getMillisecondCounter() >= end)
                return false;

            juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
        }

        return true;
    }

    /** Delivers every message posted before the call, however long that takes on a busy machine: the
        queue is first in, first out, so once a marker posted now has arrived, so has all before it. */
    inline bool deliverPendingMessages (int timeoutMs = 20000)
    {
        auto delivered = std::make_shared<std::atomic<bool>> (false);
        juce::MessageManager::callAsync ([delivered] { *delivered = true; });

        return dispatchMessagesUntil ([delivered] { return delivered->load(); }, timeoutMs);
    }

    /** Delivers what is pending (async updates, change messages) and what those post in turn, and runs
        the loop a little for timers that are due. A stretch of time alone is not enough on a busy
        machine, where the process may not run at all for longer than that.
    */
    inline void dispatchMessages()
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (30);

        for (int round = 0; round < 3; ++round)
            deliverPendingMessages();
    }

    /** Counts the change messages a broadcaster delivers. */
    struct ChangeCounter  : public juce::ChangeListener
    {
        explicit ChangeCounter (juce::ChangeBroadcaster& b) : broadcaster (b)  { broadcaster.addChangeListener (this); }
        ~ChangeCounter() override                                                { broadcaster.removeChangeListener (this); }

        void changeListenerCallback (juce::ChangeBroadcaster*) override          { ++count; }

        /** Delivers what is pending and returns the number of messages since the last call. */
        int take()
        {
            dispatchMessages();
            return std::exchange (count, 0);
        }

        juce::ChangeBroadcaster& broadcaster;
        int count = 0;
    };
}
