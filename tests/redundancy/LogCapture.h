/*
 * Collects log lines in memory by installing itself as JUCE's current logger, so that a test can
 * count the lines holding a given text.
 */
#pragma once

#include <juce_core/juce_core.h>

namespace redundancytest
{
    /** Takes the debug log's lines while it lives. */
    struct LogCapture : public juce::Logger
    {
        LogCapture()    { juce::Logger::setCurrentLogger (this); }
        /* No earlier logger is put back, so captures must not overlap. */
        ~LogCapture() override  { juce::Logger::setCurrentLogger (nullptr); }

        void logMessage (const juce::String& line) override
        {
            const juce::ScopedLock sl (lock);
            lines.add (line);
        }

        /* A line counts once, however often the text occurs in it. */
        int count (const juce::String& part)
        {
            const juce::ScopedLock sl (lock);
            int n = 0;

            for (auto& line : lines)
                n += line.contains (part) ? 1 : 0;

            return n;
        }

        bool contains (const juce::String& part)    { return count (part) > 0; }

        juce::CriticalSection lock;
        juce::StringArray lines;
    };
}
