#pragma once

#include "support/Subprocess.h"

namespace velmora::test
{

/** A private X server (Xvfb, 1920 x 1080 unless told otherwise, 24 bits) on a display number it chooses
    itself, so that tests running side by side never share or fight over a display. Deleting it stops
    the server.
*/
class XvfbServer
{
public:
    XvfbServer() = default;
    ~XvfbServer();

    /** Starts the server and waits until it reports its display and takes a client there; the server's
        messages go to the file. */
    bool start (const juce::File& logFile = {}, int timeoutMs = 10000);

    /** The size of the screen the next start() makes. */
    void setScreenSize (int width, int height) noexcept     { screenWidth = width; screenHeight = height; }
    const juce::String& getError() const noexcept       { return error; }

    /** The display for DISPLAY, for example ":5"; empty when not running. */
    const juce::String& getDisplay() const noexcept     { return display; }

    void stop();

private:
    bool startOnce (const juce::File& logFile, int timeoutMs);
    bool takesClients (juce::uint32 deadline);
    juce::String readDisplayNumber (int descriptor, int timeoutMs);

    Subprocess process;
    juce::String display, error;
    int screenWidth = 1920, screenHeight = 1080;

    JUCE_DECLARE_NON_COPYABLE (XvfbServer)
};

} // namespace velmora::test
