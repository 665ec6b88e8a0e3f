#pragma once

#include "app/DispatchMessages.h"

namespace velmora::test
{
    /** Delivers messages until every timer running now that is due within the given time has fired
        and its callback has returned; false when that did not happen within the time-out.

        For checks that something did NOT happen after a timer: a fixed wait may end before a delayed
        timer fires and then passes whatever the timer does. JUCE's timer thread calls timers in the
        order they are due, so a timer started now with a longer delay fires after all of those, however
        late the machine runs them. A timer that those callbacks start anew is due later still: await
        it with a second call.
    */
    inline bool awaitTimersDueWithin (int delayMs, int timeoutMs = 20000)
    {
        auto fired = std::make_shared<std::atomic<bool>> (false);
        juce::Timer::callAfterDelay (delayMs + 1, [fired] { *fired = true; });

        return dispatchMessagesUntil ([fired] { return fired->load(); }, timeoutMs);
    }
}
