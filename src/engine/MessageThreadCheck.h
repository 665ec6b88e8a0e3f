#pragma once

#include <juce_events/juce_events.h>

/**
    Tells whether the calling thread is the message thread, without the lock the framework's own check
    takes at every call: code that plug-ins and controllers call on the audio thread asks it to choose
    between acting at once and handing the work over.
*/
struct MessageThreadCheck
{
    /** Any thread, the audio thread included: after a thread's first call, takes no lock, allocates
        nothing and never waits. False while no message manager exists. */
    static bool isMessageThread() noexcept;
};
