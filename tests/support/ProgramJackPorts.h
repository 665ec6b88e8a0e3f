#pragma once

#include <juce_core/juce_core.h>

namespace velmora::test
{
    /** The JACK client that the program's audio device opens, named after the program by the build. */
    inline const juce::String programJackClient { JUCE_JACK_CLIENT_NAME };

    /** The full name of a port of the program's audio device, such as "in_1". */
    inline juce::String programJackPort (const juce::String& port)
    {
        return programJackClient + ":" + port;
    }
}
