/*
 * Drives PluginScanRunner against real child processes: the built scanner with plug-ins installed
 * in a ScanTestHome, small shell scripts, or a path where no program exists. A scanning test makes
 * the home first, then a runner, calls startScan and turns the message loop until the awaited
 * callback, launch count or list entry is there. The scan's results are read back from the lists
 * and the record on disk, since the runner itself tells only of launches, its state and how a scan
 * ended.
 */
#include <gtest/gtest.h>

#include "app/AppGlobals.h"
#include "app/SettingsFile.h"
#include "processors/PluginScanRecord.h"
#include "processors/PluginScanRunner.h"
#include "scanner/ScanTestHome.h"

namespace
{
    /** A runner on the built scanner, counting what it reports. */
    struct RunnerProbe
    {
        explicit RunnerProbe (const juce::File& scanner = juce::File (VELMORA_PLUGIN_SCANNER))
            : runner (scanner)
        {
            // Both callbacks capture this, so a probe has to stay at the address where it was
            // built.
            runner.onListChanged = [this] { ++listChanges; };
            runner.onScanFinished = [this] (bool complete) { finished.push_back (complete); };
        }

        // Looks only at whether an end has been recorded, so a test that scans a second time
        // clears finished first; otherwise this would return at once on the earlier end.
        bool waitForFinish()    { return runMessageLoopUntil ([this] { return ! finished.empty(); }); }

        PluginScanRunner runner;
        int listChanges = 0;
        // One entry per reported end, true for a scan that was completed. Comparing the whole
        // vector with a one-element one therefore also fails when an end is reported twice.
        std::vector<bool> finished;
    };

    TEST (PluginScanRunner, StartsTheScannerBesideTheProgramWithTheFixedArguments)
    {
        const juce::File program (VELMORA_EXECUTABLE);
        EXPECT_EQ (program.getSiblingFile ("Plugin Scanner"), juce::File (VELMORA_PLUGIN_SCANNER));
        EXPECT_TRUE (juce::File (VELMORA_PLUGIN_SCANNER).existsAsFile());

        // The default is looked up beside the running test program, while the check above compares
        // the two built paths, so both the build layout and the lookup at run time are covered.
        const auto expected = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile ("Plugin Scanner");
        EXPECT_EQ (PluginScanRunner::getDefaultScannerExecutable(), expected);
        // The format's name is joined to "scan" to make the third argument: "VST3" gives
        // "scanVST3".
        EXPECT_EQ (PluginScanRunner().getScannerCommand ("VST3"),
                   juce::StringArray (expected.getFullPathName(), "childProcessMode", "scanVST3", "quitOnceScanned"));
    }

    TEST (PluginScanRunner, ScansAFormatToItsEnd)
    {
        ScanTestHome home;
        auto gain = home.installTestPlugin ("VelmoraTestGain", "LV2");
        RunnerProbe probe;

        probe.runner.startScan ("LV2");
        EXPECT_TRUE (probe.runner.isScanning());
        ASSERT_TRUE (probe.waitForFinish());

        EXPECT_EQ (probe.finished, std::vector<bool> { true });
        EXPECT_FALSE (probe.runner.isScanning());
        EXPECT_EQ (probe.runner.getNumLaunches(), 1);
        EXPECT_EQ (getTypesOfFile (*home.readKnownList(), "LV2", "http://velmora.invalid/test-plugins/VelmoraTestGain").size(), 1);
    }

    TEST (PluginScanRunner, LeavesARunningScannerToFinishWhenItGoes)
    {
        ScanTestHome home;
        home.installTestPlugin ("VelmoraTestMono", "LV2");

        // The probe is a temporary, destroyed at the end of this statement, so the runner is gone
        // right after it started the scanner. No callback can tell of the end, and only the list
        // on disk shows that the scanner went on to finish.
        std::make_unique<RunnerProbe>()->runner.startScan ("LV2");

        EXPECT_TRUE (runMessageLoopUntil ([&]
        {
            return getTypesOfFile (*home.readKnownList(), "LV2", "http://velmora.invalid/test-plugins/VelmoraTestMono").size() == 1;
        }));
    }

    TEST (PluginScanRunner, StartsTheScannerAgainPastEveryPluginThatCrashesIt)
    {
        ScanTestHome home;
        auto gain = home.installTestPlugin ("VelmoraTestGain", "VST3");
        auto mono = home.installTestPlugin ("VelmoraTestMono", "VST3");
        auto first = home.installMisbehavingVst3 ("Crashing", "CrashingFirst");
        auto second = home.installMisbehavingVst3 ("Crashing", "CrashingSecond");
        RunnerProbe probe;

        probe.runner.startScan ("VST3");
        ASSERT_TRUE (probe.waitForFinish());

        EXPECT_EQ (probe.finished, std::vector<bool> { true });
        // Two runs end in a crash, one for each crashing plug-in, and the third gets to the end: 2
        // + 1 = 3 launches, wherever the good plug-ins fall in the order.
        EXPECT_EQ (probe.runner.getNumLaunches(), 3);

        auto known = home.readKnownList();
        EXPECT_EQ (getTypesOfFile (*known, "VST3", gain.getFullPathName()).size(), 1);
        EXPECT_EQ (getTypesOfFile (*known, "VST3", mono.getFullPathName()).size(), 1);

        auto blacklist = known->getBlacklistedFiles();
        // The blacklist's order follows the order in which the plug-ins crashed, which the test
        // does not fix. Sorting puts CrashingFirst before CrashingSecond for the comparison.
        blacklist.sort (false);
        EXPECT_EQ (blacklist, juce::StringArray (first.getFullPathName(), second.getFullPathName()));
    }

    TEST (PluginScanRunner, CancellingKillsTheScannerAndDoesNotTakeItsPluginForACrashingOne)
    {
        ScanTestHome home;
        auto hanging = home.installMisbehavingVst3 ("Hanging", "Hanging");
        auto gain = home.installTestPlugin ("VelmoraTestGain", "VST3");
        RunnerProbe probe;

        probe.runner.startScan ("VST3");
        // Waits until the record on disk names the hanging plug-in, so that the cancel is sure to
        // come while the scanner is inside it. The record is made anew at each turn to see what
        // the scanner has written since.
        ASSERT_TRUE (runMessageLoopUntil ([&]
        {
            return probe.listChanges > 0 && PluginScanRecord ("VST3").getInterruptedFile() == hanging.getFullPathName();
        })) << "the list is due for reading at the first poll while the scanner runs";

        probe.runner.cancelScan();
        ASSERT_TRUE (probe.waitForFinish());

        EXPECT_EQ (probe.finished, std::vector<bool> { false });
        EXPECT_FALSE (probe.runner.isScannerRunning());
        EXPECT_EQ (probe.runner.getNumLaunches(), 1) << "a cancelled scan is not started again";
        // The record has to be cleared by the cancel, because a later run blacklists a file it
        // still finds there as one that crashed the scanner.
        EXPECT_TRUE (PluginScanRecord ("VST3").getInterruptedFile().isEmpty());

        // Without the hanging plug-in the second scan can reach its end. An empty blacklist after
        // it shows that the cancelled run left nothing behind that counts as a crash.
        hanging.deleteRecursively();
        probe.finished.clear();
        probe.runner.startScan ("VST3");
        ASSERT_TRUE (probe.waitForFinish());

        EXPECT_EQ (probe.finished, std::vector<bool> { true });
        auto known = home.readKnownList();
        EXPECT_TRUE (known->getBlacklistedFiles().isEmpty());
        EXPECT_EQ (getTypesOfFile (*known, "VST3", gain.getFullPathName()).size(), 1);
    }

    TEST (PluginScanRunner, KillsAScannerThatHangsInAPluginListsItAsTimedOutAndGoesOn)
    {
        ScanTestHome home;
        auto hanging = home.installMisbehavingVst3 ("Hanging", "Hanging");
        auto gain = home.installTestPlugin ("VelmoraTestGain", "VST3");
        RunnerProbe probe;
        // In milliseconds, and set before the scan starts. The good plug-in is held to the same
        // second.
        probe.runner.setPluginTimeout (1000);

        probe.runner.startScan ("VST3");
        ASSERT_TRUE (probe.waitForFinish());

        EXPECT_EQ (probe.finished, std::vector<bool> { true });
        // The first launch is killed in the hanging plug-in and the second runs to the end. The
        // good plug-in may be scanned in either of them, as the order is not fixed.
        EXPECT_EQ (probe.runner.getNumLaunches(), 2) << "started again past the hanging plug-in";

        auto known = home.readKnownList();
        EXPECT_EQ (getTypesOfFile (*known, "VST3", gain.getFullPathName()).size(), 1);
        EXPECT_TRUE (known->getBlacklistedFiles().isEmpty()) << "a plug-in that hangs did not crash anything";

        auto failed = home.readFailedList();
        ASSERT_NE (failed, nullptr);
        ASSERT_EQ (failed->getNumChildElements(), 1);
        auto* entry = failed->getFirstChildElement();
        EXPECT_EQ (entry->getStringAttribute ("name"), "Hanging (timed out)");
        EXPECT_EQ (entry->getStringAttribute ("file"), hanging.getFullPathName());
        EXPECT_TRUE (entry->getBoolAttribute ("timedOut"));

        // The next scan skips it: one run to the end, the entry as it was.
        probe.finished.clear();
        probe.runner.startScan ("VST3");
        ASSERT_TRUE (probe.waitForFinish());
        EXPECT_EQ (probe.finished, std::vector<bool> { true });
        // The count runs on over scans of the same runner: 2 launches from the first scan and 1
        // from this one. A fourth would mean that the hanging plug-in had been loaded again.
        EXPECT_EQ (probe.runner.getNumLaunches(), 3);
        EXPECT_EQ (home.readFailedList()->getNumChildElements(), 1);
    }

    TEST (PluginScanRunner, ACancelAfterATimeOutKeepsThePluginListedAsTimedOut)
    {
        ScanTestHome home;
        // Either of the two may be scanned first, so the paths are kept together and the check
        // below accepts whichever one timed out.
        const juce::StringArray hanging (home.installMisbehavingVst3 ("Hanging", "FirstHanging").getFullPathName(),
                                         home.installMisbehavingVst3 ("Hanging", "SecondHanging").getFullPathName());
        RunnerProbe probe;
        probe.runner.setPluginTimeout (1000);

        probe.runner.startScan ("VST3");
        // The second launch comes only once the first plug-in has timed out. Cancelling here
        // catches the scan before the other one has used up its second, so one entry is expected,
        // not two.
        ASSERT_TRUE (runMessageLoopUntil ([&] { return probe.runner.getNumLaunches() == 2; })) << "the first did not time out";
        probe.runner.cancelScan();
        ASSERT_TRUE (probe.waitForFinish());
        EXPECT_EQ (probe.finished, std::vector<bool> { false });

        auto failed = home.readFailedList();
        ASSERT_NE (failed, nullptr);
        ASSERT_EQ (failed->getNumChildElements(), 1);
        EXPECT_TRUE (hanging.contains (failed->getFirstChildElement()->getStringAttribute ("file")));
        EXPECT_TRUE (failed->getFirstChildElement()->getBoolAttribute ("timedOut"));
        EXPECT_TRUE (PluginScanRecord ("VST3").getInterruptedFile().isEmpty());
    }

    TEST (PluginScanRunner, ThePluginTimeOutIsASettingInWholeSeconds)
    {
        ScanTestHome home;
        auto settings = openSettingsFile();
        // The global only borrows the pointer that settings owns, so it is set back to null below
        // before settings goes out of scope.
        appSettings = settings.get();

        // The stored text is in seconds and the expected value in milliseconds: " 12 " is trimmed
        // and gives 12 * 1000 = 12000. Zero, negative values, anything above 3600 and text that is
        // not a whole number give the default of 30000. "99999999999" does not fit in 32 bits and
        // must not wrap round into the accepted range.
        const std::pair<const char*, int> cases[] = {
            { "", 30000 }, { "5", 5000 }, { " 12 ", 12000 }, { "3600", 3600000 },
            { "0", 30000 }, { "-5", 30000 }, { "3601", 30000 }, { "99999999999", 30000 }, { "ten", 30000 }, { "2.5", 30000 },
        };

        for (auto [stored, expected] : cases)
        {
            settings->setValue ("PluginScanTimeout", stored);
            EXPECT_EQ (PluginScanRunner().getPluginTimeout(), expected) << stored;
        }

        appSettings = nullptr;
        settings->getFile().deleteFile();
    }

    // A scanner that crashed before it began any plug-in was read as one that exited with 0, which
    // reset the count of failures, so it was started again for ever. Every end that gets the scan no
    // further counts, whatever ended it; a scanner that hangs before it begins a plug-in is killed.
    TEST (PluginScanRunner, RunsThatGetTheScanNoFurtherCountAsFailuresWhateverEndsThem)
    {
        ScanTestHome home;

        struct Case { const char* script; juce::String lastEnd; };
        // None of these scripts begins a plug-in. The exec makes sleep take the shell's place, so
        // killing the started process ends the sleep itself and leaves no child of a shell
        // running.
        const Case cases[] = {
            { "kill -SEGV $$",  "signal 11 (SIGSEGV)" },
            { "exit 0",         "exit code 0" },
            { "exit 1",         "exit code 1" },
            { "exec sleep 600", "no plug-in begun within 1 s" },
        };

        for (const auto& c : cases)
        {
            const auto scanner = home.getFolder().getChildFile ("scanner");
            // The line ending is given as "\n" because JUCE writes "\r\n" by default, and the
            // kernel would then look for an interpreter whose name ends in a carriage return.
            ASSERT_TRUE (scanner.replaceWithText ("#!/bin/sh\n" + juce::String (c.script) + "\n", false, false, "\n"));
            ASSERT_TRUE (scanner.setExecutePermission (true));

            RunnerProbe probe (scanner);
            // The plug-in time-out also limits the wait for the first plug-in to begin, hence the
            // "1 s" in the last case's text.
            probe.runner.setPluginTimeout (1000);
            juce::StringArray ends;
            // The scan would go on starting the scanner, so the callback cancels it from within.
            // Each call adds to ends, and the joined text matches lastEnd only if there was
            // exactly one.
            probe.runner.onScannerFailing = [&] (const juce::String& lastEnd)
            {
                ends.add (lastEnd);
                probe.runner.cancelScan();
            };

            const auto started = juce::Time::getMillisecondCounter();
            probe.runner.startScan ("VST3");
            ASSERT_TRUE (probe.waitForFinish()) << c.script;
            // The counter is unsigned, so the difference stays right even if it wraps round during
            // the scan.
            const auto elapsed = (int) (juce::Time::getMillisecondCounter() - started);

            EXPECT_EQ (ends.joinIntoString ("; "), c.lastEnd) << c.script;
            EXPECT_EQ (probe.runner.getNumLaunches(), PluginScanRunner::failedStartsBeforeWarning) << c.script;
            EXPECT_EQ (probe.finished, std::vector<bool> { false }) << c.script;
            EXPECT_FALSE (probe.runner.isScannerRunning()) << c.script;

            // Three polls at least; a hang costs its time-out at each run.
            const auto least = c.lastEnd.startsWith ("no plug-in") ? 3 * 1000 : 2 * 500;
            // The lower bound is 3 * 1000 = 3000 ms for the hanging script and 2 * 500 = 1000 ms
            // for the others, whose three polls have two gaps between them. A shorter time would
            // mean restarts without a pause.
            EXPECT_GE (elapsed, least) << c.script;
            EXPECT_LT (elapsed, least + 30000) << c.script;
        }
    }

    TEST (PluginScanRunner, KeepsTryingAScannerThatCannotStartUntilCancelled)
    {
        ScanTestHome home;
        // No file is created at this path, so no launch can succeed, yet the attempts still count
        // in getNumLaunches.
        RunnerProbe probe (home.getFolder().getChildFile ("no such scanner"));

        probe.runner.startScan ("VST3");
        // The probe sets no onScannerFailing here, so nothing cancels the scan: after three
        // attempts it must still be scanning, with no end reported.
        ASSERT_TRUE (runMessageLoopUntil ([&] { return probe.runner.getNumLaunches() >= 3; }));
        EXPECT_TRUE (probe.finished.empty());
        EXPECT_TRUE (probe.runner.isScanning());

        probe.runner.cancelScan();
        ASSERT_TRUE (probe.waitForFinish());
        EXPECT_EQ (probe.finished, std::vector<bool> { false });
    }
}
