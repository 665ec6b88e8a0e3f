// Measures what the idle program costs: the real program on its own X server with a private HOME, a
// JACK dummy server as its device and the tests' show (chains of the gain test plug-in) open, left
// alone. After a settling time it reads the process's CPU time from /proc/<pid>/stat and every
// thread's voluntary context switches from /proc/<pid>/task/*/status over the measuring time, and
// prints the CPU in % of a core, the wake-ups a second of the whole process and of its busiest
// threads, and the machine's load. Compare builds only within one session on the same machine. Run
// by hand:
//   velmora_idle_program_bench [seconds to measure] [seconds to settle] [program] [--lv2]
// (default: 30 15 and the program of this build; another build's program compares the two). A plug-in
// built with JUCE runs a message thread of its own, which weighs in the figures of the tests' show;
// --lv2 measures instead a new project with one instance of each of six Debian LV2 plug-ins (loaded
// as nodes of their own, as the test connection's "LoadPlugin" does), which run no thread of their
// own, so that the figures are the host's.

#include "DebianLv2Plugins.h"
#include "engine/JackDeviceSetup.h"
#include "support/AppDriver.h"
#include "support/JackTestServer.h"
#include "processors/PluginListFile.h"
#include "system/SettingsXml.h"
#include "system/SystemTestPlugins.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <unistd.h>

namespace
{

struct ThreadSwitches
{
    juce::String name;
    juce::int64 switches = 0;
};

/** Each thread's name and voluntary context switches (its sleeps, each ended by a wake-up; the
    involuntary ones count the machine's other load), by thread id. */
std::map<juce::String, ThreadSwitches> readThreads (int pid)
{
    std::map<juce::String, ThreadSwitches> threads;

    for (const auto& entry : juce::RangedDirectoryIterator (juce::File ("/proc/" + juce::String (pid) + "/task"), false, "*",
                                                            juce::File::findDirectories))
    {
        ThreadSwitches thread;
        thread.name = entry.getFile().getChildFile ("comm").loadFileAsString().trim();

        // The main thread is the message thread; the other unnamed threads (the audio device's, the
        // engine's workers, a plug-in's own) carry the program's name as well.
        if (entry.getFile().getFileName() == juce::String (pid))
            thread.name = "message thread";

        for (auto& line : juce::StringArray::fromLines (entry.getFile().getChildFile ("status").loadFileAsString()))
            if (line.startsWith ("voluntary_ctxt_switches"))
                thread.switches += line.fromFirstOccurrenceOf (":", false, false).trim().getLargeIntValue();

        threads[entry.getFile().getFileName()] = thread;
    }

    return threads;
}

/** The process's user and system time in clock ticks. */
juce::int64 readCpuTicks (int pid)
{
    // The name in parentheses may hold spaces: the fields are counted from after it.
    const auto stat = juce::File ("/proc/" + juce::String (pid) + "/stat").loadFileAsString();
    const auto fields = juce::StringArray::fromTokens (stat.fromLastOccurrenceOf (")", false, false), " ", {});
    return fields.size() > 13 ? fields[11].getLargeIntValue() + fields[12].getLargeIntValue() : 0;
}

juce::String loadAverage()
{
    return juce::File ("/proc/loadavg").loadFileAsString().upToFirstOccurrenceOf (" ", false, false);
}

/** Writes a "Plugins.xml" that knows the LV2 plug-ins and returns their names; empty when one is not
    installed (scripts/install-deps.sh) or the list could not be written. */
juce::StringArray storeKnownLv2Plugins (const juce::File& pluginsXml)
{
    juce::LV2PluginFormat format;
    juce::KnownPluginList known;
    juce::StringArray names;

    for (auto* uri : debianLv2PluginUris)
    {
        juce::OwnedArray<juce::PluginDescription> found;

        if (! known.scanAndAddFile (uri, true, found, format) || found.isEmpty())
            return {};

        names.add (found.getFirst()->name);
    }

    const auto written = PluginListFile (pluginsXml).update ([&] (juce::PropertySet& values)
    {
        values.setValue (PluginListFile::knownPluginListKey, known.createXml().get());
    });

    return written ? names : juce::StringArray();
}

int fail (const juce::String& reason)
{
    std::fprintf (stderr, "%s\n", reason.toRawUTF8());
    return 1;
}

} // namespace

int main (int argc, char* argv[])
{
    const juce::ScopedJuceInitialiser_GUI juce;
    juce::StringArray arguments (argv + 1, argc - 1);
    const auto lv2Show = arguments.contains ("--lv2");
    arguments.removeString ("--lv2");
    const auto measureSeconds = arguments.size() > 0 ? std::max (1, arguments[0].getIntValue()) : 30;
    const auto settleSeconds = arguments.size() > 1 ? std::max (0, arguments[1].getIntValue()) : 15;

    using namespace velmora::test;
    const auto bundle = findTestPlugin ("VelmoraTestGain");

    if (! bundle.exists())
        return fail ("the test plug-ins were not built (target velmora_test_plugins)");

    JackTestServer server;

    if (! server.start())
        return fail (server.getError());

    AppDriver app;

    if (arguments.size() > 2)
        app.setExecutable (juce::File::getCurrentWorkingDirectory().getChildFile (arguments[2]));

    app.setEnvironmentVariable ("JACK_DEFAULT_SERVER", server.getName());
    SettingsXml::write (app.appSupportFile ("settings.xml"), SettingsXml::withQuietPlugins ({ { "MainWindowStateString", "100 40 1600 1000" } }));
    storeJackDeviceSetup (app.appSupportFile ("AudioMidiSettings.xml"), 2, 2);

    const auto lv2Plugins = lv2Show ? storeKnownLv2Plugins (app.appSupportFile ("Plugins.xml")) : juce::StringArray();

    if (lv2Show && lv2Plugins.isEmpty())
        return fail ("the LV2 plug-ins are not installed (scripts/install-deps.sh)");

    if ((! lv2Show && ! writeKnownPluginList (app.appSupportFile ("Plugins.xml"), bundle)) || ! app.start())
        return fail ("the program did not start: " + app.getError() + "\n" + app.getProgramOutput());

    for (auto& name : lv2Plugins)
        if (! app.send ("LoadPlugin", args ({ { "pluginName", juce::var (name) } })).ok())
            return fail ("the LV2 plug-in " + name + " did not load\n" + app.getProgramOutput());

    if (! lv2Show)
    {
        const auto show = app.getHome().getChildFile ("Show.rack2");
        juce::File (VELMORA_TEST_DATA_DIR).getChildFile ("projects/Show.rack2").copyFileTo (show);

        if (! app.send ("LoadProject", args ({ { "projectPath", show.getFullPathName() } })).ok()
            || ! app.waitUntil ([&] { return app.countComponents ("ListenButton") > 0; }))
            return fail ("the show did not open\n" + app.getProgramOutput());

        // The show's plug-ins load as placeholders, which a window lists: it is closed as a user would.
        const auto missingWindowIsOpen = [&] { return app.getScreenshot ({}, "Missing Plugins").isValid(); };

        if (app.waitUntil (missingWindowIsOpen, 10000))
            app.pressKey ("escape");

        app.waitUntil ([&] { return ! missingWindowIsOpen(); });
    }

    juce::Thread::sleep (settleSeconds * 1000);

    const auto pid = app.getProcessId();
    const auto threadsBefore = readThreads (pid);
    const auto ticksBefore = readCpuTicks (pid);
    const auto loadBefore = loadAverage();
    const auto startMs = juce::Time::getMillisecondCounterHiRes();

    juce::Thread::sleep (measureSeconds * 1000);

    const auto threadsAfter = readThreads (pid);
    const auto ticksAfter = readCpuTicks (pid);
    const auto seconds = (juce::Time::getMillisecondCounterHiRes() - startMs) / 1000.0;

    std::map<juce::String, double> perName;
    double total = 0.0;
    double busiestUnnamed = 0.0;

    for (auto& [id, thread] : threadsAfter)
    {
        const auto before = threadsBefore.find (id);
        const auto rate = (double) (thread.switches - (before != threadsBefore.end() ? before->second.switches : 0)) / seconds;
        perName[thread.name] += rate;
        total += rate;

        if (thread.name == "velmora")
            busiestUnnamed = std::max (busiestUnnamed, rate);
    }

    std::printf ("idle program (%s) over %.1f s, load average %s to %s\n", lv2Show ? "LV2 plug-ins" : "the tests' show", seconds, loadBefore.toRawUTF8(), loadAverage().toRawUTF8());
    std::printf ("process CPU: %.1f %% of a core\n", 100.0 * (double) (ticksAfter - ticksBefore) / (double) sysconf (_SC_CLK_TCK) / seconds);
    std::printf ("wake-ups a second, all threads: %.0f\n", total);

    for (auto& [name, rate] : perName)
        if (rate >= 1.0)
            std::printf ("  %-24s %6.0f\n", name.toRawUTF8(), rate);

    // On Linux a VST3 plug-in built with JUCE polls a message thread of its own every millisecond until
    // its editor is attached to the host's run loop: the busiest unnamed thread of the idle show.
    std::printf ("  %-24s %6.0f\n", "busiest unnamed thread", busiestUnnamed);

    app.end();
    return 0;
}
