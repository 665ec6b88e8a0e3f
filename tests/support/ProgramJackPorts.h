#pragma once

#include <juce_core/juce_core.h>

namespace velmora::test
{
    /** The JACK client that the program's audio device opens: the build names it after the program,
        and a build without that name keeps the framework's own. */
   #ifdef JUCE_JACK_CLIENT_NAME
    inline const juce::String programJackClient { JUCE_JACK_CLIENT_NAME };
   #else
    inline const juce::String programJackClient { "JUCEJack" };
   #endif

    /** The full name of a port of the program's audio device, such as "in_1". */
    inline juce::String programJackPort (const juce::String& port)
    {
        return programJackClient + ":" + port;
    }
}
