#pragma once

#include <juce_core/juce_core.h>

/** Whether an X display can be opened, tested before the framework starts: without one it would fail
    deep inside its windowing code instead of telling the user. */
struct DisplayConnection
{
    /** An empty text when a display can be opened; otherwise why not. */
    static juce::String checkAvailable();
};
