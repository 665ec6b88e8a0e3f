#pragma once

#include <juce_core/juce_core.h>

//==============================================================================
/**
    The program's debug log: a file kept open for the whole run, so that a line is written even when
    the process has used up its open files (which is when the line matters most; a log that opened its
    file for every line would lose just those).

    The format is the framework's file logger's: at start the file is cut to its last maxInitialBytes
    (from a line start on), then a header of an empty line, a row of stars, the welcome text and
    "Log started: " with the time follows; every message is followed by CR LF.

    Any thread but the audio thread; one lock keeps lines whole.
*/
class DebugLogFile  : public juce::Logger
{
public:
    DebugLogFile (const juce::File& file, const juce::String& welcomeMessage, juce::int64 maxInitialBytes);
    ~DebugLogFile() override;

    void logMessage (const juce::String& message) override;

private:
    void write (const juce::String& text);

    juce::CriticalSection lock;
    int descriptor = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DebugLogFile)
};
