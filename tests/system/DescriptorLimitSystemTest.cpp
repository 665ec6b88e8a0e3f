// The program under a low limit of open files: it takes all that the hard limit allows as it starts,
// and a box it shows once every descriptor is in use still shows, with the program running on.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>

#include "support/AppDriver.h"
#include "support/DescriptorShortage.h"
#include "support/LoopbackPorts.h"
#include "SettingsXml.h"
#include "SystemTestPlugins.h"

using velmora::test::AppDriver;
using velmora::test::DescriptorShortage;
using velmora::test::SettingsXml;

namespace
{
    const juce::File prlimitTool ("/usr/bin/prlimit");

    /** The soft and hard limits of open files of a running process, as its "/proc/<pid>/limits" shows them. */
    std::pair<juce::String, juce::String> openFilesLimits (int pid)
    {
        juce::StringArray lines;
        lines.addLines (juce::File ("/proc/" + juce::String (pid) + "/limits").loadFileAsString());

        for (auto& line : lines)
            if (line.startsWith ("Max open files"))
            {
                auto fields = juce::StringArray::fromTokens (line.fromFirstOccurrenceOf ("Max open files", false, false), true);
                fields.removeEmptyStrings();
                return { fields[0], fields[1] };
            }

        return {};
    }

    /** How many of this process's descriptors below the limit a program it starts inherits: a test
        runner may leave some open (ctest its log), and they count against the program's limit too. */
    int countInheritedDescriptors (int limit)
    {
        int inherited = 0;

        for (int descriptor = 3; descriptor < limit; ++descriptor)
            if (const auto flags = ::fcntl (descriptor, F_GETFD); flags >= 0 && (flags & FD_CLOEXEC) == 0)
                ++inherited;

        return inherited;
    }

    /** How many descriptors below the limit the process has free. */
    int countFreeDescriptors (int pid, int limit)
    {
        int free = 0;

        for (int descriptor = 0; descriptor < limit; ++descriptor)
            if (! juce::File ("/proc/" + juce::String (pid) + "/fd/" + juce::String (descriptor)).isSymbolicLink())
                ++free;

        return free;
    }

    struct DescriptorLimit  : public ::testing::Test
    {
        AppDriver app;
        const juce::String box { "Can't load project" };

        void SetUp() override
        {
            if (! prlimitTool.existsAsFile())
                GTEST_SKIP() << prlimitTool.getFullPathName() << " (util-linux) is not installed";

            SettingsXml::write (app.appSupportFile ("settings.xml"), { { "CreatePluginThumnails", "0" } });
        }

        /** "Show.rack2" in the HOME, holding the given section when it is valid. */
        juce::File writeShow (const juce::ValueTree& section = {})
        {
            const auto show = app.getHome().getChildFile ("Show.rack2");
            juce::ValueTree root ("VelmoraProjectFile", { { "isTemplate", false } });

            if (section.isValid())
                root.appendChild (section, nullptr);

            juce::FileOutputStream out (show);
            root.writeToStream (out);
            return show;
        }

        void startWithOpenFiles (int soft, int hard)
        {
            app.setExecutable (prlimitTool);
            ASSERT_TRUE (app.start ({ "--nofile=" + juce::String (soft) + ":" + juce::String (hard), VELMORA_EXECUTABLE, "splash" })) << app.getError();
            ASSERT_TRUE (app.waitForText ("project-name", "No Project", 30000)) << app.getProgramOutput();
        }

        /** Asks for the show and waits for the box that says it could not be loaded, with the program running. */
        void loadExpectingTheBox (const juce::File& show)
        {
            app.post ("LoadProject", velmora::test::args ({ { "projectPath", show.getFullPathName() } }));
            const auto shown = app.waitForComponent ("OK", AppDriver::defaultTimeoutMs, box);
            ASSERT_TRUE (app.isRunning()) << "ended with " << app.waitForExit (0).value_or (-1) << "\n" << app.getProgramOutput();
            ASSERT_TRUE (shown) << app.getProgramOutput();
            EXPECT_FALSE (app.getScreenshot ({}, box).isNull());
        }

        void quitCleanly()
        {
            ASSERT_TRUE (app.quit().ok());
            EXPECT_EQ (app.waitForExit (AppDriver::exitTimeoutMs), 0) << app.getProgramOutput();
        }
    };
}

TEST_F (DescriptorLimit, TheSoftLimitIsRaisedAndABoxShowsWhenEveryDescriptorIsInUse)
{
    const auto show = writeShow();

    // A soft limit below what the program needs to start; it takes the hard one.
    ASSERT_NO_FATAL_FAILURE (startWithOpenFiles (16, 96));
    EXPECT_EQ (openFilesLimits (app.getProcessId()), std::make_pair (juce::String ("96"), juce::String ("96")));

    {
        // Opening the show needs a descriptor, and so does each typeface the box draws with for the first time.
        DescriptorShortage shortage (app.getProcessId(), 0);
        ASSERT_TRUE (shortage.apply());
        ASSERT_NO_FATAL_FAILURE (loadExpectingTheBox (show));
    }

    // With descriptors again, the program goes on as before.
    ASSERT_TRUE (app.click ("OK", box).ok());
    ASSERT_TRUE (app.send ("LoadProject", velmora::test::args ({ { "projectPath", show.getFullPathName() } })).ok());
    EXPECT_TRUE (app.waitForText ("project-name", "Show")) << app.getProgramOutput();
    quitCleanly();
}

// As a user meets it: the system allows few open files (the hard limit, which the program cannot
// raise), and a show's remote control takes the last of them. The next project opened (here the same
// show again) cannot be read: a box says so, drawn although no font file can be opened, and the
// program plays on and quits cleanly.
TEST_F (DescriptorLimit, WhenAShowHoldsTheLastDescriptorTheNextLoadsBoxShowsAndTheProgramQuitsCleanly)
{
    // Its remote control listens on a port and sends to another.
    const auto inputPort = velmora::test::LoopbackPorts::freeUdp();
    ASSERT_NE (inputPort, 0);
    const auto show = writeShow (juce::ValueTree ("GlobalOscController", { { "enabled", true }, { "inputPort", inputPort },
                                                                           { "hostIp", "127.0.0.1" }, { "outputPort", inputPort + 1 } }));

    // 20 for the program's own, as in a user's session; then, as the program's own count at rest
    // differs from one machine to another, its limit (hard and soft) is brought down to leave it the
    // one descriptor that the show's load opens for its file and its remote control then keeps.
    const auto limit = 20 + countInheritedDescriptors (20);
    ASSERT_NO_FATAL_FAILURE (startWithOpenFiles (limit, limit));
    const auto freeAtRest = countFreeDescriptors (app.getProcessId(), limit);
    ASSERT_GE (freeAtRest, 1);
    const auto lowered = limit - (freeAtRest - 1);
    const rlimit both { (rlim_t) lowered, (rlim_t) lowered };
    ASSERT_EQ (::prlimit (app.getProcessId(), RLIMIT_NOFILE, &both, nullptr), 0);

    ASSERT_TRUE (app.send ("LoadProject", velmora::test::args ({ { "projectPath", show.getFullPathName() } })).ok());
    ASSERT_TRUE (app.waitForText ("project-name", "Show")) << "exit code " << app.waitForExit (0).value_or (-1) << "\n" << app.getProgramOutput();
    ASSERT_EQ (countFreeDescriptors (app.getProcessId(), lowered), 0) << "the show did not take the last descriptor";

    ASSERT_NO_FATAL_FAILURE (loadExpectingTheBox (show));
    EXPECT_EQ (app.getText ({}, box), "Can't load project. The project Show can not be loaded. The file could not be accessed");

    ASSERT_TRUE (app.click ("OK", box).ok());
    EXPECT_EQ (app.getText ("project-name"), "Show") << "the open show stays";
    quitCleanly();
}

// A plug-in added from a chain's menu while every descriptor is in use cannot open its module: the
// "Error loading plugin" box says that the program has run out of open files, the debug log says the
// same at once (its file needs no free descriptor), and the program runs on; with descriptors again,
// the same choice lands in the chain (the failed attempt left nothing behind that keeps that plug-in
// from loading).
TEST_F (DescriptorLimit, APluginThatCannotBeAddedForLackOfDescriptorsSaysSo)
{
    const auto gainBundle = velmora::test::findTestPlugin ("VelmoraTestGain");

    if (! gainBundle.exists())
        GTEST_SKIP() << "the test plug-ins were not built (target velmora_test_plugins)";

    // The menu lists plug-ins as text rows, each name in its first row once searched for.
    SettingsXml::write (app.appSupportFile ("settings.xml"), SettingsXml::withQuietPlugins ({ { "PluginMenuViewType", "0" } }));
    ASSERT_TRUE (velmora::test::writeKnownPluginList (app.appSupportFile ("Plugins.xml"), juce::Array<juce::File> { gainBundle }));
    ASSERT_NO_FATAL_FAILURE (startWithOpenFiles (256, 256));

    const juce::String settingsDialog ("Chain Settings"), menuWindow ("PluginMenu"), mainWindow ("MainWindow");
    const juce::String addButton ("add-plugin-button-Keys-1"), errorBox ("Error loading plugin");
    ASSERT_TRUE (app.click ("add-new-chain-button").ok());
    ASSERT_TRUE (app.waitForComponent ("nameEditor", AppDriver::defaultTimeoutMs, settingsDialog)) << app.getProgramOutput();
    ASSERT_TRUE (app.setText ("nameEditor", "Keys", settingsDialog).ok());
    ASSERT_TRUE (app.click ("ok-button", settingsDialog).ok());
    ASSERT_TRUE (app.waitForComponent (addButton)) << app.getProgramOutput();

    const auto findGainInTheMenu = [&]
    {
        ASSERT_TRUE (app.click (addButton).ok());
        ASSERT_TRUE (app.waitForComponent ("pluginList", AppDriver::defaultTimeoutMs, menuWindow)) << app.getProgramOutput();
        ASSERT_TRUE (app.setText ("searchField", "Velmora Test Gain", menuWindow).ok());
    };

    const auto chooseFirstRow = [&]
    {
        AppDriver::Gesture click;
        click.point = juce::Point<float> (60.0f, 10.0f);
        const auto reply = app.mouseGesture ("pluginList", click, menuWindow);
        ASSERT_TRUE (reply.ok()) << reply.error;
    };

    const auto debugLog = app.appSupportFile ("CrashLogs/debuglog.log");
    ASSERT_NO_FATAL_FAILURE (findGainInTheMenu());

    {
        DescriptorShortage shortage (app.getProcessId(), 0);
        ASSERT_TRUE (shortage.apply());
        ASSERT_NO_FATAL_FAILURE (chooseFirstRow());
        ASSERT_TRUE (app.waitForComponent ("OK", AppDriver::defaultTimeoutMs, errorBox))
            << "running: " << app.isRunning() << "\n" << app.getProgramOutput();

        // The line went out before the box came, while the program could open nothing.
        const auto log = debugLog.loadFileAsString();
        EXPECT_TRUE (log.contains ("ProcessorManager: the plugin \"Velmora Test Gain\" (")) << log;
        EXPECT_TRUE (log.contains (") could not be loaded: Too many open files: the program has reached its limit of open files")) << log;
    }

    const auto message = app.getText ({}, errorBox);
    EXPECT_TRUE (message.contains ("could not be loaded")) << message;
    EXPECT_TRUE (message.contains ("Too many open files: the program has reached its limit of open files")) << message;
    EXPECT_EQ (app.countComponents ("plugNameLabel", mainWindow), 0) << "nothing was added";

    // The box stays until the user closes it.
    EXPECT_FALSE (app.waitUntil ([&] { return app.getText ({}, errorBox) != message; }, 1000));
    ASSERT_TRUE (app.click ("OK", errorBox).ok());

    ASSERT_NO_FATAL_FAILURE (findGainInTheMenu());
    ASSERT_NO_FATAL_FAILURE (chooseFirstRow());
    EXPECT_TRUE (app.waitUntil ([&] { return app.countComponents ("plugNameLabel", mainWindow) == 1; })) << app.getProgramOutput();
    EXPECT_TRUE (app.isRunning());
}

// "Save Project" while every descriptor is in use writes nothing: the box and the debug log (whose file
// needs no free descriptor) say that the program has run out of open files, the show's file is as it
// was with no temporary file beside it, and the box stays until the user closes it. With descriptors
// again, the same command saves.
TEST_F (DescriptorLimit, ASaveThatFailsForLackOfDescriptorsSaysWhy)
{
    const auto show = writeShow();
    ASSERT_NO_FATAL_FAILURE (startWithOpenFiles (256, 256));
    ASSERT_TRUE (app.send ("LoadProject", velmora::test::args ({ { "projectPath", show.getFullPathName() } })).ok());
    ASSERT_TRUE (app.waitForText ("project-name", "Show")) << app.getProgramOutput();

    juce::MemoryBlock before;
    ASSERT_TRUE (show.loadFileAsData (before));
    const auto modified = show.getLastModificationTime();
    const juce::String saveBox ("Can't save project"), saveProject ("0x100012");
    const auto debugLog = app.appSupportFile ("CrashLogs/debuglog.log");
    const auto reason = "Too many open files: the program has reached its limit of open files";

    {
        DescriptorShortage shortage (app.getProcessId(), 0);
        ASSERT_TRUE (shortage.apply());
        app.post ("ApplicationCommand", velmora::test::args ({ { "cmd", saveProject } }));
        ASSERT_TRUE (app.waitForComponent ("OK", AppDriver::defaultTimeoutMs, saveBox))
            << "running: " << app.isRunning() << "\n" << app.getProgramOutput();

        // The line went out before the box came, while the program could open nothing.
        const auto log = debugLog.loadFileAsString();
        EXPECT_TRUE (log.contains ("ProjectManager: the project could not be written to " + show.getFullPathName() + ": " + reason)) << log;
    }

    const auto message = app.getText ({}, saveBox);
    EXPECT_TRUE (message.startsWith (saveBox + ". The project could not be written to " + show.getFullPathName() + ": " + reason)) << message;
    EXPECT_TRUE (message.endsWith (". The file on disk is unchanged.")) << message;

    juce::MemoryBlock after;
    ASSERT_TRUE (show.loadFileAsData (after));
    EXPECT_EQ (after, before);
    EXPECT_EQ (show.getParentDirectory().findChildFiles (juce::File::findFiles, false, ".Show_temp*").size(), 0);

    // The box stays until the user closes it.
    EXPECT_FALSE (app.waitUntil ([&] { return app.getText ({}, saveBox) != message; }, 1000));
    ASSERT_TRUE (app.click ("OK", saveBox).ok());

    ASSERT_TRUE (app.send ("ApplicationCommand", velmora::test::args ({ { "cmd", saveProject } })).ok());
    EXPECT_TRUE (app.waitUntil ([&] { return show.getLastModificationTime() != modified; })) << app.getProgramOutput();
    EXPECT_EQ (app.countComponents ({}, saveBox), 0);
    quitCleanly();
}
