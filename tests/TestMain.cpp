#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "app/ExitWatchdog.h"
#include "ui/shell/WindowDialogs.h"
#include "ui/views/ProcessorDialogWindows.h"
#include "support/CrashStackReport.h"
#include "support/FocusKeeper.h"
#include "support/JackMetadataStore.h"
#include "support/XvfbServer.h"

#include <cstdlib>
#include <iostream>

// Unit tests never touch the real user's folder: the process gets a private HOME before JUCE reads it.
static juce::File makePrivateHome()
{
    char pattern[] = "/tmp/velmora-unit-home-XXXXXX";
    auto* path = mkdtemp (pattern);
    if (path == nullptr)
        std::abort();

    setenv ("HOME", path, 1);
    setenv ("XDG_CONFIG_HOME", (std::string (path) + "/.config").c_str(), 1);
    return juce::File (path);
}

// The test script starts a pool of X servers and hands them to ctest as a resource of one slot each, so
// a test process gets a display that no other process uses meanwhile without starting a server of its
// own. The variable reads "id:<display number>,slots:1".
static juce::String displayFromTestRunner()
{
    const auto* resource = std::getenv ("CTEST_RESOURCE_GROUP_0_DISPLAY");
    if (resource == nullptr)
        return {};

    const auto number = juce::String (resource).fromFirstOccurrenceOf ("id:", false, false).upToFirstOccurrenceOf (",", false, false);
    return number.isNotEmpty() && number.containsOnly ("0123456789") ? ":" + number : juce::String();
}

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    if (::testing::GTEST_FLAG (list_tests))
        return RUN_ALL_TESTS();

    velmora::test::CrashStackReport::install();

    // Tests that open JACK run beside the JACK tests' servers, whose stops can leave the store broken.
    velmora::test::JackMetadataStore::removeTheUsersStoreIfBroken();

    // Each test process gets a display of its own: processes sharing one X server without a window
    // manager take the keyboard focus from each other's windows. The server outlives the process's own
    // static objects: one that holds an X connection closes it as the process ends, and with the
    // server gone first Xlib ends the process with an I/O error, failing a suite whose tests passed.
    static velmora::test::XvfbServer xvfb;
    auto display = displayFromTestRunner();

    if (display.isEmpty())
    {
        if (! xvfb.start())
        {
            std::cerr << "Could not start Xvfb: " << xvfb.getError() << std::endl;
            return 1;
        }

        display = xvfb.getDisplay();
    }

    setenv ("DISPLAY", display.toRawUTF8(), 1);

    // The servers have no window manager: a window that closes would leave the focus on none.
    velmora::test::FocusKeeper focusKeeper;

    if (! focusKeeper.start (display))
    {
        std::cerr << "Could not follow the keyboard focus on " << display << std::endl;
        return 1;
    }

    auto home = makePrivateHome();

    // Without an application instance JUCE sets up X threads and its error handlers itself; otherwise a
    // window opened under Xvfb without a window manager ends the process with a BadAtom error.
    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return nullptr; };

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;

        // The model's questions come up as the program's boxes, which tests answer as a user would; a
        // test of the model alone installs scripted answers instead.
        WindowDialogs dialogs;
        ProcessorDialogWindows processorDialogs;
        UserDialogs::setCurrent (&dialogs);
        ProcessorDialogs::setCurrent (&processorDialogs);
        result = RUN_ALL_TESTS();
        ProcessorDialogs::setCurrent (nullptr);
        UserDialogs::setCurrent (nullptr);

        // A fading drag image left by the last test would go after the display connection otherwise.
        juce::Desktop::getInstance().getAnimator().cancelAllAnimations (false);
    }

    home.deleteRecursively();

    // The JACK tests close clients whose threads the JACK library cancels: the process's end must
    // not wait for good on a lock such a thread left taken.
    ExitWatchdog::start (result);
    return result;
}
