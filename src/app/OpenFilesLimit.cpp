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

    const auto soft = limits.rlim_cur;
    limits.rlim_cur = limits.rlim_max;

    if (::setrlimit (RLIMIT_NOFILE, &limits) != 0)
        return "the limit of open files stays at " + juce::String ((juce::uint64) soft) + ": " + juce::String (std::strerror (errno));

    return {};
}
