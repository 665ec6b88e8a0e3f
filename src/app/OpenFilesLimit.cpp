/*
 * Lifts the soft descriptor limit with getrlimit and setrlimit, and words failures for want of
 * descriptors.
 */
#include "app/OpenFilesLimit.h"

#include <cerrno>
#include <cstring>
#include <sys/resource.h>

juce::String OpenFilesLimit::raiseToHardLimit()
{
    rlimit limits {};

    if (::getrlimit (RLIMIT_NOFILE, &limits) != 0)
        return "the limit of open files could not be read: " + juce::String (std::strerror (errno));

    if (limits.rlim_cur >= limits.rlim_max)
        return {};

    // Kept for the failure text: the next line overwrites rlim_cur, while a refused setrlimit
    // leaves the old value in force.
    const auto soft = limits.rlim_cur;
    limits.rlim_cur = limits.rlim_max;

    if (::setrlimit (RLIMIT_NOFILE, &limits) != 0)
        return "the limit of open files stays at " + juce::String ((juce::uint64) soft) + ": " + juce::String (std::strerror (errno));

    return {};
}

juce::String OpenFilesLimit::describeShortage()
{
    auto reason = shortageReason;
    rlimit limit {};

    // Without a readable, finite limit the reason stands without a number.
    if (::getrlimit (RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        reason << " (" << juce::String ((juce::int64) limit.rlim_cur) << ")";

    return reason;
}

bool OpenFilesLimit::isShortage (const juce::String& systemMessage)
{
    // EMFILE is the process's own limit, ENFILE the whole system's; the text must match exactly.
    return systemMessage == juce::String (std::strerror (EMFILE)) || systemMessage == juce::String (std::strerror (ENFILE));
}

juce::String OpenFilesLimit::describeFailure (const juce::String& systemMessage)
{
    return isShortage (systemMessage) ? describeShortage() : systemMessage;
}
