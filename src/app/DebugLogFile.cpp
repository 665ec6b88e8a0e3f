#include "app/DebugLogFile.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

DebugLogFile::DebugLogFile (const juce::File& file, const juce::String& welcomeMessage, juce::int64 maxInitialBytes)
{
    juce::FileLogger::trimFileSize (file, maxInitialBytes);
    file.getParentDirectory().createDirectory();

    // Closed on exec: a child process (a plug-in scan) must not hold the log open.
    descriptor = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);

    juce::String welcome;
    welcome << juce::newLine
            << juce::String::repeatedString ("*", 58) << juce::newLine
            << welcomeMessage << juce::newLine
            << "Log started: " << juce::Time::getCurrentTime().toString (true, true) << juce::newLine;

    write (welcome);
}

DebugLogFile::~DebugLogFile()
{
    if (descriptor >= 0)
        ::close (descriptor);
}

void DebugLogFile::logMessage (const juce::String& message)
{
    DBG (message);
    write (message);
}

void DebugLogFile::write (const juce::String& text)
{
    const juce::ScopedLock sl (lock);

    if (descriptor < 0)
        return;

    // The line and its end go out together, so that a crash leaves whole lines.
    const auto line = (text + juce::newLine).toStdString();
    const char* data = line.data();
    auto left = line.size();

    while (left > 0)
    {
        const auto written = ::write (descriptor, data, left);

        if (written < 0 && errno == EINTR)
            continue;

        if (written <= 0)
            return;

        data += written;
        left -= (size_t) written;
    }
}
