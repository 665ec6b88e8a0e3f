/*
 * Runs the built scanner as a child process in a private HOME and checks its exit code and what it
 * leaves on disk: the known and failed lists in the shared file, and the record of the plug-in it
 * was in. Most tests install plug-ins or seed the shared file, run the scanner to its end, then
 * read the lists back, some over several runs because one run acts on what the last one left. The
 * last test instead steps a live scanner with signals and watches it through /proc, which ties it
 * to Linux.
 */
#include <gtest/gtest.h>

#include "processors/PluginListFile.h"
#include "processors/PluginScanRecord.h"
#include "scanner/ScanTestHome.h"

#include <algorithm>
#include <csignal>
#include <set>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>

namespace
{
    // The exit code of a scan that reached its end. It differs from 0, from the 1 given for an
    // unknown format and from 128 + signal for a crash, so none of those can pass for a finished
    // scan.
    constexpr int formatScanned = 100;

    struct ExpectedType
    {
        juce::String fileOrIdentifier;   // a path relative to HOME, an absolute path, or an LV2 URI
        juce::String name;
        int numInputs, numOutputs;
        bool isInstrument;
    };

    struct FormatCase
    {
        juce::String format;
        std::vector<ExpectedType> expected;
    };

    // GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
    // FormatCase. Without it a failing case would be shown as the raw bytes of the struct.
    void PrintTo (const FormatCase& c, std::ostream* os)     { *os << c.format; }

    // LV2 plug-ins are known by URI and not by path, so this prefix plus the plug-in's name is
    // what the list holds as their file.
    const juce::String testUri ("http://velmora.invalid/test-plugins/");

    class ScannerScansEachFormat  : public ::testing::TestWithParam<FormatCase> {};

    // The in-tree plug-ins are installed in the private HOME; the others come from Debian's packages:
    // DPF's and Dragonfly's, the latter in /usr/lib/lxvst, which JUCE's default VST path lacks.
    INSTANTIATE_TEST_SUITE_P (Formats, ScannerScansEachFormat, ::testing::Values (
        FormatCase { "VST3", {
            { ".vst3/VelmoraTestGain.vst3", "Velmora Test Gain", 2, 2, false },
            { ".vst3/VelmoraTestNoteLevel.vst3", "Velmora Test Note Level", 0, 2, true },
            { ".vst3/VelmoraTestMono.vst3", "Velmora Test Mono", 1, 1, false } } },
        FormatCase { "LV2", {
            { testUri + "VelmoraTestGain", "Velmora Test Gain", 2, 2, false },
            { testUri + "VelmoraTestNoteLevel", "Velmora Test Note Level", 0, 2, true },
            { testUri + "VelmoraTestMono", "Velmora Test Mono", 1, 1, false },
            { "urn:dragonfly:room", "Dragonfly Room Reverb", 2, 2, false },
            { "http://distrho.sf.net/plugins/3BandEQ", "3 Band EQ", 2, 2, false } } },
        FormatCase { "VST", {
            { "/usr/lib/lxvst/DragonflyRoomReverb-vst.so", "DragonflyRoomReverb-vst", 2, 2, false },
            { "/usr/lib/vst/3BandEQ-vst.so", "3BandEQ-vst", 2, 2, false } } }));

    TEST_P (ScannerScansEachFormat, IntoThePluginListAndExitsWith100)
    {
        ScanTestHome home;
        const auto& format = GetParam().format;

        // Both formats are installed whichever one is scanned, so that the check on
        // pluginFormatName below has entries of another format to catch.
        for (auto* name : { "VelmoraTestGain", "VelmoraTestNoteLevel", "VelmoraTestMono" })
            for (auto* testFormat : { "VST3", "LV2" })
                home.installTestPlugin (name, testFormat);

        // A package may put a shared library that is no plug-in beside its plug-ins; a machine may hold
        // any number of those, so the test asks only about the files it knows.
        const auto strayLibrary = home.getFolder().getChildFile (".vst/libSharedCore.so");
        ASSERT_TRUE (strayLibrary.create() && strayLibrary.replaceWithText ("not a plug-in"));

        ASSERT_EQ (home.runScanner (format), formatScanned);

        auto known = home.readKnownList();
        auto failed = home.readFailedList();
        ASSERT_NE (failed, nullptr);
        juce::StringArray failedFiles;

        for (auto* entry : failed->getChildIterator())
            failedFiles.add (entry->getStringAttribute (PluginListFile::fileAttribute));

        // An equality of two conditions: the library must be listed when VST is scanned and must
        // be absent after a VST3 or LV2 scan.
        EXPECT_EQ (failedFiles.contains (strayLibrary.getFullPathName()), format == "VST")
            << "the library is listed as failed once its format is scanned";

        for (auto& expected : GetParam().expected)
        {
            // A leading dot marks a path below HOME: ".vst3/VelmoraTestGain.vst3" is made
            // absolute, while "/usr/lib/vst/3BandEQ-vst.so" and "urn:dragonfly:room" are used as
            // they stand.
            const auto file = expected.fileOrIdentifier.startsWith (".")
                                  ? home.getFolder().getChildFile (expected.fileOrIdentifier).getFullPathName()
                                  : expected.fileOrIdentifier;
            SCOPED_TRACE (file);
            EXPECT_FALSE (failedFiles.contains (file));
            EXPECT_FALSE (known->getBlacklistedFiles().contains (file));

            auto types = getTypesOfFile (*known, format, file);
            // Stops the test here unless there is exactly one type, as the lines below index the
            // first.
            ASSERT_EQ (types.size(), 1);
            EXPECT_EQ (types[0].name, expected.name);
            EXPECT_EQ (types[0].numInputChannels, expected.numInputs);
            EXPECT_EQ (types[0].numOutputChannels, expected.numOutputs);
            EXPECT_EQ (types[0].isInstrument, expected.isInstrument);
        }

        for (auto& type : known->getTypes())
            EXPECT_EQ (type.pluginFormatName, format) << "only the format asked for is scanned";

        // A finished scan must leave no file in the record, or the next run would blacklist it as
        // a crash.
        EXPECT_TRUE (PluginScanRecord (format).getInterruptedFile().isEmpty());
    }

    TEST (PluginScanner, ScanningAgainKeepsOneEntryPerPluginAndTakesInAChangedOne)
    {
        ScanTestHome home;
        auto gain = home.installTestPlugin ("VelmoraTestGain", "VST3");
        home.installTestPlugin ("VelmoraTestMono", "VST3");

        ASSERT_EQ (home.runScanner ("VST3"), formatScanned);
        const auto firstFileTime = getTypesOfFile (*home.readKnownList(), "VST3", gain.getFullPathName())[0].lastFileModTime;

        // A whole hour ahead, so the new time differs from the first one however close together
        // the two runs are and however coarse the file system's time stamps.
        gain.setLastModificationTime (juce::Time::getCurrentTime() + juce::RelativeTime::hours (1));
        ASSERT_EQ (home.runScanner ("VST3"), formatScanned);

        auto known = home.readKnownList();
        // Two plug-ins and two entries after two scans: the changed plug-in's entry was replaced,
        // not added to.
        EXPECT_EQ (known->getNumTypes(), 2);
        auto types = getTypesOfFile (*known, "VST3", gain.getFullPathName());
        ASSERT_EQ (types.size(), 1);
        EXPECT_NE (types[0].lastFileModTime, firstFileTime) << "a changed plug-in is scanned again";
    }

    TEST (PluginScanner, KeepsWhatOthersWroteInTheSharedFile)
    {
        ScanTestHome home;
        auto gain = home.installTestPlugin ("VelmoraTestGain", "VST3");

        const auto otherFormatsType = juce::String ("<PLUGIN name=\"Kept\" format=\"LV2\" file=\"urn:kept\" uniqueId=\"1\"/>");

        // Seeds three things that a VST3 scan has no part in: another key, a type of another
        // format and a blacklisted path that was not installed. A scanner that wrote back only its
        // own results would lose them.
        PluginListFile().update ([&] (juce::PropertySet& p)
        {
            p.setValue ("RecentPlugin0", "VST3-Velmora Test Gain-1-2");
            p.setValue (PluginListFile::knownPluginListKey,
                        "<KNOWNPLUGINS>" + otherFormatsType + "<BLACKLISTED id=\"/somewhere/Bad.vst3\"/></KNOWNPLUGINS>");
            p.setValue (PluginListFile::failedPluginListKey, juce::String());   // as "Clear list" leaves it
        });

        ASSERT_EQ (home.runScanner ("VST3"), formatScanned);

        // Opened only after the run, to see the file as the scanner left it.
        PluginListFile file;
        EXPECT_EQ (file.getProperties().getValue ("RecentPlugin0"), "VST3-Velmora Test Gain-1-2");

        auto known = home.readKnownList();
        EXPECT_EQ (getTypesOfFile (*known, "LV2", "urn:kept").size(), 1);
        EXPECT_EQ (getTypesOfFile (*known, "VST3", gain.getFullPathName()).size(), 1);
        EXPECT_EQ (known->getBlacklistedFiles(), juce::StringArray ("/somewhere/Bad.vst3"));
    }

    TEST (PluginScanner, ListsAFileThatHoldsNoPluginAsFailedOnce)
    {
        ScanTestHome home;
        auto broken = home.installMisbehavingVst3 ("Crashing", "Broken");
        // Overwrites the library inside the bundle with text. The bundle is still found, but its
        // code cannot be loaded, so it is a failed plug-in here and does not crash the scanner.
        // The index relies on the bundle holding at least one .so file.
        broken.getChildFile ("Contents").findChildFiles (juce::File::findFiles, true, "*.so")[0]
              .replaceWithText ("not a plug-in");

        // The second run meets the same broken file with its entry already in the list, and must
        // leave one entry, not two.
        for (int run = 0; run < 2; ++run)
        {
            ASSERT_EQ (home.runScanner ("VST3"), formatScanned);

            auto failed = home.readFailedList();
            ASSERT_NE (failed, nullptr);
            ASSERT_EQ (failed->getNumChildElements(), 1);
            auto* entry = failed->getFirstChildElement();
            EXPECT_EQ (entry->getStringAttribute (PluginListFile::nameAttribute), "Broken");
            EXPECT_EQ (entry->getStringAttribute (PluginListFile::fileAttribute), broken.getFullPathName());
        }

        EXPECT_EQ (home.readKnownList()->getNumTypes(), 0);
    }

    TEST (PluginScanner, DropsAFailedEntryOnceThePluginScansWell)
    {
        ScanTestHome home;
        auto gain = home.installTestPlugin ("VelmoraTestGain", "VST3");

        // Lists one plug-in that will now scan well and one at a path that was not installed. The
        // second has to survive, which tells dropping a single entry from clearing the list.
        PluginListFile().update ([&] (juce::PropertySet& p)
        {
            p.setValue (PluginListFile::failedPluginListKey,
                        "<FAILEDPLUGINS><PLUGIN name=\"VelmoraTestGain\" file=\"" + gain.getFullPathName() + "\"/>"
                        "<PLUGIN name=\"Other\" file=\"/somewhere/Other.vst3\"/></FAILEDPLUGINS>");
        });

        ASSERT_EQ (home.runScanner ("VST3"), formatScanned);

        auto failed = home.readFailedList();
        ASSERT_NE (failed, nullptr);
        ASSERT_EQ (failed->getNumChildElements(), 1);
        EXPECT_EQ (failed->getFirstChildElement()->getStringAttribute (PluginListFile::fileAttribute), "/somewhere/Other.vst3");
        EXPECT_EQ (getTypesOfFile (*home.readKnownList(), "VST3", gain.getFullPathName()).size(), 1);
    }

    TEST (PluginScanner, ARunAfterACrashBlacklistsTheCrashingPluginAndGoesOn)
    {
        ScanTestHome home;
        home.installTestPlugin ("VelmoraTestGain", "VST3");
        home.installTestPlugin ("VelmoraTestMono", "VST3");
        // The scanner dies of SIGSEGV in this plug-in, and the helper gives that as 128 + 11 =
        // 139, the way a shell does.
        auto crashing = home.installMisbehavingVst3 ("Crashing", "Crashing");

        // The crash may come before or after the good plug-ins, whatever order the folder lists them in.
        ASSERT_EQ (home.runScanner ("VST3"), 128 + SIGSEGV);
        // The crash left the scanner no chance to clear its record, so the record still names the
        // plug-in it was in. The next run needs this to know what to blacklist.
        EXPECT_EQ (PluginScanRecord ("VST3").getInterruptedFile(), crashing.getFullPathName());

        // This run turns the record into a blacklist entry, skips that plug-in and reaches the
        // end, so both good plug-ins are known after it whichever run scanned them.
        ASSERT_EQ (home.runScanner ("VST3"), formatScanned);

        auto known = home.readKnownList();
        EXPECT_EQ (known->getNumTypes(), 2);
        EXPECT_EQ (known->getBlacklistedFiles(), juce::StringArray (crashing.getFullPathName()));
        EXPECT_EQ (home.readFailedList()->getNumChildElements(), 0) << "listed once, as crashed";

        // Loading the plug-in once more would give 139 again and not 100.
        ASSERT_EQ (home.runScanner ("VST3"), formatScanned) << "a blacklisted plug-in is not loaded again";
        EXPECT_EQ (home.readKnownList()->getBlacklistedFiles().size(), 1);
    }

    TEST (PluginScanner, WithoutAFormatItKnowsItFailsAndWritesNothing)
    {
        // The lists have no scan argument at all, a format the scanner does not know, and a known
        // format in lower case: "scanvst3" is refused, so the name's case counts.
        for (auto& arguments : { juce::StringArray { "childProcessMode", "quitOnceScanned" },
                                 juce::StringArray { "childProcessMode", "scanAudioUnit", "quitOnceScanned" },
                                 juce::StringArray { "childProcessMode", "scanvst3", "quitOnceScanned" } })
        {
            SCOPED_TRACE (arguments.joinIntoString (" "));
            // A new home for each list of arguments, so that a file written in one case cannot
            // show up in the next. The file must not exist at all, not even empty.
            ScanTestHome home;

            EXPECT_EQ (home.runScannerWith (arguments), 1);
            EXPECT_FALSE (PluginListFile::getDefaultFile().exists());
        }
    }
}

namespace
{
    /** The sockets a process holds ("socket:[inode]"). */
    std::set<juce::String> socketsOf (int pid)
    {
        // Each entry in the fd folder is a link whose target reads "socket:[12345]" for a socket.
        // JUCE resolves that text as a path beside the link, so taking the file name gives it
        // back. The inode is the same in all processes that share a socket, which lets sets from
        // two processes be compared. A process that is gone gives an empty set.
        std::set<juce::String> sockets;

        for (const auto& entry : juce::RangedDirectoryIterator (juce::File ("/proc/" + juce::String (pid) + "/fd"), false, "*", juce::File::findFilesAndDirectories))
            if (const auto target = entry.getFile().getLinkedTarget().getFileName(); target.startsWith ("socket:"))
                sockets.insert (target);

        return sockets;
    }

    /** The process's state letter from "/proc/<pid>/stat" ('T' stopped, 'Z' ended), or 0 when it is gone. */
    char stateOf (int pid)
    {
        // The line reads "42 (name) T ...", and the name may itself hold spaces and brackets.
        // Cutting after the last bracket finds the state in any case: "42 (a) b) T 1" gives 'T'. A
        // missing file loads as an empty string, which becomes 0.
        const auto stat = juce::File ("/proc/" + juce::String (pid) + "/stat").loadFileAsString();
        const auto afterName = stat.fromLastOccurrenceOf (")", false, false).trimStart();
        return afterName.isEmpty() ? 0 : (char) afterName[0];
    }

    // A scanner that hung before it began a plug-in (reading a bundle that blocked) outlived the program
    // that started it. Until it begins a plug-in it ends with the program.
    TEST (PluginScanner, EndsWithTheProgramThatStartedItUntilItBeginsAPlugin)
    {
        ScanTestHome home;
        const auto pidFile = home.getFolder().getChildFile ("scanner.pid");

        // The scanner, orphaned, comes to this process, which then learns how it ended; one left behind
        // by a failure is killed.
        struct Orphans
        {
            Orphans()   { ::prctl (PR_SET_CHILD_SUBREAPER, 1); }
            ~Orphans()
            {
                // SIGKILL ends a stopped process too, so the wait that follows does not hang on a
                // scanner the test left stopped.
                if (scanner > 0 && ::kill (scanner, SIGKILL) == 0)
                    ::waitpid (scanner, nullptr, 0);

                ::prctl (PR_SET_CHILD_SUBREAPER, 0);
            }

            // 0 while there is nothing to clean up. It is set back to 0 once the scanner has been
            // waited for, since its number may then belong to another process.
            int scanner = 0;
        } orphans;

        juce::ChildProcess program;
        // The shell plays the program. It gets the scanner's path as $0 and the pid file as $1,
        // starts the scanner in the background and writes its own pid, then the scanner's. The
        // final wait keeps the shell alive as the scanner's parent until the test kills it.
        ASSERT_TRUE (program.start (juce::StringArray { "/bin/sh", "-c", "\"$0\" childProcessMode scanVST3 quitOnceScanned & echo $$ $! > \"$1\"; wait",
                                                        VELMORA_PLUGIN_SCANNER, pidFile.getFullPathName() }, 0));
        // The newline is the last thing echo writes, so once it is there both numbers are
        // complete.
        ASSERT_TRUE (runMessageLoopUntil ([&] { return pidFile.loadFileAsString().containsChar ('\n'); }, 20000));
        auto pids = juce::StringArray::fromTokens (pidFile.loadFileAsString(), false);
        pids.removeEmptyStrings();
        ASSERT_EQ (pids.size(), 2);
        // Stored in orphans at once, so that a failing assertion further down still gets the
        // scanner killed.
        const auto scanner = orphans.scanner = pids[1].getIntValue();

        // The sockets it has from the program: those of the program's shell.
        const auto inherited = socketsOf (pids[0].getIntValue());

        // Step it, a stop at a time, until it is stopped past its start: once it holds a socket of its
        // own (the framework's message queue), it has begun its main.
        auto pastItsStart = false;
        const auto deadline = juce::Time::getMillisecondCounter() + 60000;

        // One turn stops the scanner, waits for the stop, looks at its sockets and lets it run on
        // only if it is not far enough. Once it is, it stays stopped, so it cannot go on to begin
        // a plug-in before the program is killed.
        while (! pastItsStart && juce::Time::getMillisecondCounter() < deadline)
        {
            ::kill (scanner, SIGSTOP);
            char state = 0;

            // kill only sends the signal, and the stop shows in the state a little later. Looking
            // at the sockets before that would describe a process still on the move.
            while ((state = stateOf (scanner)) != 'T' && state != 'Z' && state != 0 && juce::Time::getMillisecondCounter() < deadline)
                std::this_thread::yield();

            // The scanner has ended or the deadline has passed. pastItsStart is still false, so
            // the assertion after the loop fails.
            if (state != 'T')
                break;

            const auto sockets = socketsOf (scanner);
            // A socket missing from the shell's set was opened by the scanner itself, while the
            // ones it shares with the shell were inherited and say nothing about how far it is.
            pastItsStart = std::any_of (sockets.begin(), sockets.end(), [&] (auto& s) { return inherited.count (s) == 0; });

            if (! pastItsStart)
                ::kill (scanner, SIGCONT);
        }

        ASSERT_TRUE (pastItsStart);
        // The scanner is stopped, so what the record says here still holds when the program is
        // killed.
        EXPECT_TRUE (PluginScanRecord ("VST3").getInterruptedFile().isEmpty()) << "no plug-in begun";

        program.kill();
        // The shell has to be gone first: only then does the scanner become a child of this
        // process. A waitpid before that would return -1 and end the loop below at once.
        ASSERT_TRUE (program.waitForProcessToFinish (10000));

        int status = 0;
        pid_t ended = 0;
        const auto waitEnd = juce::Time::getMillisecondCounter() + 10000;

        // WNOHANG gives 0 while the scanner lives, its pid once it has ended and -1 on an error,
        // so the loop goes on only in the first case, for 10 seconds at most.
        while ((ended = ::waitpid (scanner, &status, WNOHANG)) == 0 && juce::Time::getMillisecondCounter() < waitEnd)
            juce::Thread::sleep (10);

        ASSERT_EQ (ended, scanner) << "the scanner outlived the program";
        orphans.scanner = 0;
        // The scanner is still stopped and gets no SIGCONT, so it cannot exit by itself. SIGKILL
        // takes effect on a stopped process all the same, and is the end expected here.
        EXPECT_TRUE (WIFSIGNALED (status) && WTERMSIG (status) == SIGKILL);
    }
}
