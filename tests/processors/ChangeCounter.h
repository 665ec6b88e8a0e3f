#pragma once

#include <juce_events/juce_events.h>

namespace processortest
{
    /** Counts the change messages it receives. */
    struct ChangeCounter  : public juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override     { ++changes; }
        int changes = 0;
    };
}
