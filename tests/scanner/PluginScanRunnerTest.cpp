#include <gtest/gtest.h>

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
            runner.onListChanged = [this] { ++listChanges; };
            runner.onScanFinished = [this] (bool complete) { finished.push_back (complete); };
        }

        bool waitForFinish()    { return runMessageLoopUntil ([this] { return ! finished.empty(); }); }

        PluginScanRunner runner;
        int listChanges = 0;
        std::vector<bool> finished;
    };

    TEST (PluginScanRunner, StartsTheScannerBesideTheProgramWithTheFixedArguments)
    {
        const juce::File program (VELMORA_EXECUTABLE);
        EXPECT_EQ (program.getSiblingFile ("Plugin Scanner"), juce::File (VELMORA_PLUGIN_SCANNER));
        EXPECT_TRUE (juce::File (VELMORA_PLUGIN_SCANNER).existsAsFile());

        const auto expected = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile ("Plugin Scanner");
        EXPECT_EQ (PluginScanRunner::getDefaultScannerExecutable(), expected);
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
        EXPECT_EQ (probe.runner.getNumLaunches(), 3);

        auto known = home.readKnownList();
        EXPECT_EQ (getTypesOfFile (*known, "VST3", gain.getFullPathName()).size(), 1);
        EXPECT_EQ (getTypesOfFile (*known, "VST3", mono.getFullPathName()).size(), 1);

        auto blacklist = known->getBlacklistedFiles();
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
        ASSERT_TRUE (runMessageLoopUntil ([&]
        {
            return probe.listChanges > 0 && PluginScanRecord ("VST3").getInterruptedFile() == hanging.getFullPathName();
        })) << "the list is due for reading at the first poll while the scanner runs";

        probe.runner.cancelScan();
        ASSERT_TRUE (probe.waitForFinish());

        EXPECT_EQ (probe.finished, std::vector<bool> { false });
        EXPECT_FALSE (probe.runner.isScannerRunning());
        EXPECT_EQ (probe.runner.getNumLaunches(), 1) << "a cancelled scan is not started again";
        EXPECT_TRUE (PluginScanRecord ("VST3").getInterruptedFile().isEmpty());

        hanging.deleteRecursively();
        probe.finished.clear();
        probe.runner.startScan ("VST3");
        ASSERT_TRUE (probe.waitForFinish());

        EXPECT_EQ (probe.finished, std::vector<bool> { true });
        auto known = home.readKnownList();
        EXPECT_TRUE (known->getBlacklistedFiles().isEmpty());
        EXPECT_EQ (getTypesOfFile (*known, "VST3", gain.getFullPathName()).size(), 1);
    }

    TEST (PluginScanRunner, KeepsTryingAScannerThatCannotStartUntilCancelled)
    {
        ScanTestHome home;
        RunnerProbe probe (home.getFolder().getChildFile ("no such scanner"));

        probe.runner.startScan ("VST3");
        ASSERT_TRUE (runMessageLoopUntil ([&] { return probe.runner.getNumLaunches() >= 3; }));
        EXPECT_TRUE (probe.finished.empty());
        EXPECT_TRUE (probe.runner.isScanning());

        probe.runner.cancelScan();
        ASSERT_TRUE (probe.waitForFinish());
        EXPECT_EQ (probe.finished, std::vector<bool> { false });
    }
}
