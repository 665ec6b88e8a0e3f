#pragma once

#include <juce_events/juce_events.h>

/**
    Wakes the framework for X events that wait in its connection's queue while its socket is quiet.

    The framework reads its X connection when the socket has data. A request that waits for a reply
    (the framework's own focus checks while a menu is open, a plug-in editor's calls on the message
    thread, the program's own) reads the events that came before the reply into the queue, and nothing
    tells of them until the server next sends something: a click could wait for the pointer's next move,
    or for seconds on a busy machine. A timer looks at the queue's length (no request) and, when events
    wait, sends the framework's connection an event of its own, whose arrival has it handle them all.

    Message thread only; does nothing without an X display.
*/
class XEventQueueWaker  : private juce::Timer
{
public:
    XEventQueueWaker();
    ~XEventQueueWaker() override;

private:
    void timerCallback() override;

    JUCE_DECLARE_NON_COPYABLE (XEventQueueWaker)
};
