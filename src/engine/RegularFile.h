#pragma once

#include <juce_core/juce_core.h>

/** Whether a path names a regular file. Files named by a project or a peer are checked before they are
    opened: a FIFO or a device node would block the opening thread or never end. */
struct RegularFile
{
    static bool exists (const juce::File& file);
};
