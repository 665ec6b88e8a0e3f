// The program under a low limit of open files: it takes all that the hard limit allows as it starts,
// and a box it shows once every descriptor is in use still shows, with the program running on.

#include <gtest/gtest.h>

#include "support/AppDriver.h"
#include "support/DescriptorShortage.h"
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
}

TEST (DescriptorLimit, TheSoftLimitIsRaisedAndABoxShowsWhenEveryDescriptorIsInUse)
{
    if (! prlimitTool.existsAsFile())
        GTEST_SKIP() << prlimitTool.getFullPathName() << " (util-linux) is not installed";

    AppDriver app;
    SettingsXml::write (app.appSupportFile ("settings.xml"), { { "CreatePluginThumnails", "0" } });

    const auto show = app.getHome().getChildFile ("Show.rack2");
    {
        juce::FileOutputStream out (show);
        juce::ValueTree ("VelmoraProjectFile", { { "isTemplate", false } }).writeToStream (out);
    }

    // A soft limit below what the program needs to start; it takes the hard one.
    app.setExecutable (prlimitTool);
    ASSERT_TRUE (app.start ({ "--nofile=16:96", VELMORA_EXECUTABLE, "splash" })) << app.getError();
    ASSERT_TRUE (app.waitForText ("project-name", "No Project", 30000)) << app.getProgramOutput();
    EXPECT_EQ (openFilesLimits (app.getProcessId()), std::make_pair (juce::String ("96"), juce::String ("96")));

    const juce::String box ("Can't load project");
    {
        // Opening the show needs a descriptor, and so does each typeface the box draws with for the first time.
        DescriptorShortage shortage (app.getProcessId(), 0);
        ASSERT_TRUE (shortage.apply());
        app.post ("LoadProject", velmora::test::args ({ { "projectPath", show.getFullPathName() } }));

        const auto shown = app.waitForComponent ("OK", AppDriver::defaultTimeoutMs, box);
        ASSERT_TRUE (app.isRunning()) << "ended with " << app.waitForExit (0).value_or (-1) << "\n" << app.getProgramOutput();
        EXPECT_TRUE (shown);
        EXPECT_FALSE (app.getScreenshot ({}, box).isNull());
    }

    // With descriptors again, the program goes on as before.
    ASSERT_TRUE (app.click ("OK", box).ok());
    ASSERT_TRUE (app.send ("LoadProject", velmora::test::args ({ { "projectPath", show.getFullPathName() } })).ok());
    EXPECT_TRUE (app.waitForText ("project-name", "Show")) << app.getProgramOutput();
    ASSERT_TRUE (app.quit().ok());
    EXPECT_EQ (app.waitForExit (AppDriver::exitTimeoutMs), 0) << app.getProgramOutput();
}
