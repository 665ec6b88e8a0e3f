/*
 * Runs a real child program through AppDriver and checks the driver itself, not the application.
 * Each test builds a driver, which has a home folder even before the start, launches the program,
 * exchanges commands and events with it, and reads its exit code. A start that fails stops the
 * test that needs it, since later calls depend on a connected program. Home and driver outlive a
 * single run, so one driver can start its program again after a quit, a crash or a kill.
 */
#include "support/AppDriver.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using velmora::test::AppDriver;

namespace
{
    /** A driver for the stand-in program, which carries the test centre like the real one. */
    struct ProbeDriver  : public AppDriver
    {
        ProbeDriver()   { setExecutable (juce::File (VELMORA_E2E_PROBE)); }
    };

}

TEST (E2eAppDriver, StartsTheProgramOnItsOwnDisplayWithAPrivateHome)
{
    ProbeDriver app;

    // Files that a previous run would have left go into the HOME before the start.
    auto seeded = app.appSupportFile ("settings.xml");
    // Creating the file also creates its missing parent folders, so seeding works before the
    // program has ever run.
    ASSERT_TRUE (seeded.create());
    ASSERT_TRUE (app.start()) << app.getError();
    EXPECT_TRUE (seeded.isAChildOf (app.getHome()));

    auto environment = app.send ("probe-environment");
    ASSERT_TRUE (environment.ok()) << environment.error;
    EXPECT_EQ (environment["home"].toString(), app.getHome().getFullPathName());
    EXPECT_EQ (environment["display"].toString(), app.getDisplay());
    // The program must not open its windows on the display the tests themselves run under.
    EXPECT_NE (app.getDisplay(), juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}));
    EXPECT_EQ (environment["xdg-config-home"].toString(), "unset");
    EXPECT_EQ (environment["user-data"].toString(), app.getHome().getChildFile (".config").getFullPathName());
    EXPECT_EQ (app.appSupportFile ("settings.xml").getFullPathName(),
               app.getHome().getFullPathName() + "/.config/tarnwick/Velmora 2/settings.xml");

    EXPECT_TRUE (app.isVisible ("probe-button", "probe-window"));
    EXPECT_EQ (app.getText ("probe-button"), "Probe");
    EXPECT_EQ (app.countComponents(), 1);
    EXPECT_TRUE (app.getProgramOutput().contains ("probe started"));

    auto screenshot = app.getScreenshot ({}, "probe-window");
    EXPECT_TRUE (screenshot.isValid());
    EXPECT_GE (screenshot.getWidth(), 200);
}

TEST (E2eAppDriver, CommandsAndEventsTravelBothWays)
{
    ProbeDriver app;
    ASSERT_TRUE (app.start()) << app.getError();

    ASSERT_TRUE (app.click ("probe-button").ok());
    auto clicked = app.waitForEvent ("probe-clicked");
    ASSERT_TRUE (clicked.has_value());
    EXPECT_EQ (clicked->toString(), "yes");

    // The var made from each released pointer holds a counted reference, so the unique_ptr must
    // give up ownership or the object would be deleted twice.
    auto data = std::make_unique<juce::DynamicObject>();
    data->setProperty ("count", 3);
    auto args = std::make_unique<juce::DynamicObject>();
    args->setProperty ("name", "custom");
    args->setProperty ("data", data.release());

    ASSERT_TRUE (app.send ("probe-event", args.release()).ok());
    auto custom = app.waitForEvent ("custom");
    ASSERT_TRUE (custom.has_value());
    EXPECT_EQ ((int) (*custom)["count"], 3);

    // An event that never comes costs the full wait, so the time-out is kept at 100 ms.
    EXPECT_FALSE (app.waitForEvent ("never-sent", 100).has_value());
    EXPECT_FALSE (app.send ("no-such-command").success);
}

TEST (E2eAppDriver, QuitEndsTheProgramThroughItsQuitRequestAndAllowsARestart)
{
    ProbeDriver app;
    ASSERT_TRUE (app.start()) << app.getError();
    auto home = app.getHome();

    EXPECT_TRUE (app.quit().ok());
    // 42 shows that the program ended by its own quit path: death by a signal is reported as 128
    // plus the signal number, as the crash test checks.
    EXPECT_EQ (app.waitForExit (AppDriver::exitTimeoutMs), std::optional<int> (42));
    EXPECT_FALSE (app.isRunning());

    ASSERT_TRUE (app.start()) << app.getError();
    EXPECT_EQ (app.getHome(), home);
    EXPECT_EQ (app.send ("probe-environment")["home"].toString(), home.getFullPathName());
}

TEST (E2eAppDriver, ACrashOrKillNeverHangsTheTest)
{
    ProbeDriver app;
    ASSERT_TRUE (app.start()) << app.getError();

    auto started = juce::Time::getMillisecondCounter();
    // The reply may take 60 s, but the call must return within 30 s, which proves that the exit
    // ended the wait and not the time-out.
    auto reply = app.send ("probe-crash", {}, 60000);
    EXPECT_FALSE (reply.received);
    EXPECT_LT (juce::Time::getMillisecondCounter() - started, 30000u);
    EXPECT_EQ (app.waitForExit (AppDriver::exitTimeoutMs), std::optional<int> (128 + SIGABRT));
    EXPECT_FALSE (app.click ("probe-button").received);

    // The same driver must be usable after a crash, so the kill is tried on a restarted program.
    ASSERT_TRUE (app.start()) << app.getError();
    app.kill();
    EXPECT_EQ (app.waitForExit (AppDriver::exitTimeoutMs), std::optional<int> (128 + SIGKILL));
}

TEST (E2eAppDriver, AProgramThatDoesNotConnectFailsTheStartPromptly)
{
    struct Case { const char* executable; const char* error; };

    // One program starts but exits without connecting, the other cannot be started at all; each
    // must leave its own error text.
    const Case cases[] = {
        { "/bin/true", "exited with code 0" },
        { "/no/such/program", "Could not start /no/such/program" },
    };

    for (auto& c : cases)
    {
        AppDriver app;
        app.setExecutable (juce::File (c.executable));
        auto started = juce::Time::getMillisecondCounter();

        EXPECT_FALSE (app.start ({}, {}, 60000)) << c.executable;
        EXPECT_TRUE (app.getError().contains (c.error)) << app.getError();
        EXPECT_LT (juce::Time::getMillisecondCounter() - started, 30000u);
    }
}

TEST (E2eAppDriver, SecondInstanceSharesHomeAndDisplay)
{
    ProbeDriver app;
    ASSERT_TRUE (app.start()) << app.getError();

    EXPECT_EQ (app.runSecondInstance ({ "--exit-code=3" }), std::optional<int> (3));
    EXPECT_EQ (app.runSecondInstance ({}, 500), std::nullopt);     // a second probe stays up: killed after the time-out
    EXPECT_TRUE (app.isRunning());
}

TEST (E2eAppDriver, TheTemporaryHomeGoesWithTheDriverUnlessKept)
{
    juce::File removed, kept;

    // The driver is destroyed at the end of each pass, so the checks after the loop see what its
    // destructor left behind.
    for (bool keep : { false, true })
    {
        ProbeDriver app;
        app.setKeepHome (keep);
        ASSERT_TRUE (app.start()) << app.getError();
        (keep ? kept : removed) = app.getHome();

        // Like the program's single-instance socket, which not every way of deleting a folder removes.
        auto socketFile = app.appSupportFile ("instance.sock");
        // Binding creates the socket file but not its folder.
        ASSERT_TRUE (socketFile.getParentDirectory().createDirectory());
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        socketFile.getFullPathName().copyToUTF8 (address.sun_path, sizeof (address.sun_path));
        auto socket = ::socket (AF_UNIX, SOCK_STREAM, 0);
        // Closing the descriptor does not unlink the bound path, so the socket file is still there
        // when the driver cleans up.
        EXPECT_EQ (::bind (socket, reinterpret_cast<sockaddr*> (&address), sizeof (address)), 0);
        ::close (socket);
    }

    EXPECT_FALSE (removed.exists());
    EXPECT_TRUE (kept.isDirectory());
    EXPECT_TRUE (kept.getChildFile ("velmora-stdout.log").existsAsFile());
    // A kept home is no longer the driver's to delete, so the test removes it.
    kept.deleteRecursively();
}
