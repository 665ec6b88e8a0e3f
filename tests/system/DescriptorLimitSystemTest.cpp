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
