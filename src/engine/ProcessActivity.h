#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/**
    Keeps the operating system from throttling the process while the machine looks idle, for as long
    as the returned token lives. Linux has no such process activity, so the token does nothing; the
    audio core holds one anyway, so that the engine's life is the same on every platform.
*/
class ProcessActivity
{
public:
    /** Begins an activity with the given options and reason; ending it is ending the token. */
    static std::unique_ptr<ProcessActivity> begin (juce::uint64 /*options*/, const juce::String& /*reason*/)
    {
        return std::unique_ptr<ProcessActivity> (new ProcessActivity());
    }

private:
    ProcessActivity() = default;

    JUCE_DECLARE_NON_COPYABLE (ProcessActivity)
};
