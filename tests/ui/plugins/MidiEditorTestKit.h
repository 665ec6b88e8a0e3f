#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace miditest
{
    /** A left-button press on the component with those keys held, as its mouse listeners receive it. */
    inline juce::MouseEvent pressOn (juce::Component& component, juce::ModifierKeys keys = {})
    {
        const juce::Point<float> point (5.0f, 5.0f);
        const auto now = juce::Time::getCurrentTime();

        return { juce::Desktop::getInstance().getMainMouseSource(), point,
                 keys.withFlags (juce::ModifierKeys::leftButtonModifier), juce::MouseInputSource::defaultPressure,
                 0.0f, 0.0f, 0.0f, 0.0f, &component, &component, now, point, now, 1, false };
    }
}
