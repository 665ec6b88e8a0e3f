#pragma once

#include "support/Subprocess.h"

namespace velmora::test
{

/** openbox, Debian's plain stacking window manager, on a test's X server with its default settings, as
    a user's desktop runs one. Deleting it stops the window manager.
*/
class TestWindowManager
{
public:
    TestWindowManager() = default;
    ~TestWindowManager();

    /** Starts it on the display and waits until it manages the screen; false (with the reason in
        getError()) when it could not be started or did not take the screen within the time-out.
    */
    bool start (const juce::String& display, const juce::File& logFile = {}, int timeoutMs = 10000);
    const juce::String& getError() const noexcept       { return error; }

    bool isRunning()                                    { return process.isRunning(); }
    void stop();

private:
    bool startOnce (const juce::String& display, const juce::File& logFile, int timeoutMs);

    Subprocess process;
    juce::String error;

    JUCE_DECLARE_NON_COPYABLE (TestWindowManager)
};

} // namespace velmora::test
