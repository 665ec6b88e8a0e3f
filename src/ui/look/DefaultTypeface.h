#pragma once

#include <juce_graphics/juce_graphics.h>

/*  The family that the looks use as their default sans-serif typeface.

    The program is designed around "Arial". Where it is not installed (Debian ships no Arial) JUCE
    would find no face for it and draw no text at all, so the metric-compatible "Liberation Sans" takes
    its place, or "DejaVu Sans" as a last resort. The choice is made once per process.
*/
juce::String getDefaultTypefaceName();
