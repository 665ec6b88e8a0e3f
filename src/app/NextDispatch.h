#pragma once

#include <functional>

/**
    Linux: runs a function in a later round of the message loop's dispatch than the one now running.

    A round calls the callbacks of every descriptor that was ready when it began, and the message
    queue's callback delivers every message posted meanwhile, those posted in the round included. What
    a round deletes (the last plug-in, and with it the run loop that its editors' descriptors call
    into) may still be called later in the same round. A pipe made readable now is seen only by the
    next round's poll: by then the descriptors unregistered in this round are no longer called.
    Message thread only.
*/
class NextDispatch
{
public:
    static void call (std::function<void()> fn);
};
