#include "processors/PluginScanRunner.h"
#include "processors/PluginListFile.h"
#include "processors/PluginScanRecord.h"
#include "processors/ScannerProcess.h"
#include "app/AppGlobals.h"
#include "app/SettingsKeys.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
    constexpr juce::uint32 exitFormatScanned = 100;
    constexpr int maxPluginTimeoutSeconds = 3600;

    /** The setting in seconds; anything but a whole number of seconds from 1 to an hour (text, 0, a
        negative or overflowing number) gives the default. */
    int readPluginTimeoutMs()
    {
        auto seconds = PluginScanRunner::defaultPluginTimeoutSeconds;

        if (appSettings != nullptr)
        {
            const auto stored = appSettings->getValue (SettingsKeys::pluginScanTimeout).trim();
            const auto value = stored.getIntValue();

            if (stored.containsOnly ("0123456789") && stored.length() <= 4 && value >= 1 && value <= maxPluginTimeoutSeconds)
                seconds = value;
        }

        return seconds * 1000;
    }
}

PluginScanRunner::PluginScanRunner (const juce::File& scannerExecutable)
    : scanner (scannerExecutable), pluginTimeoutMs (readPluginTimeoutMs())
{
}

PluginScanRunner::~PluginScanRunner() = default;

juce::File PluginScanRunner::getDefaultScannerExecutable()
{
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile ("Plugin Scanner");
}

juce::StringArray PluginScanRunner::getScannerCommand (const juce::String& format, const juce::StringArray& files) const
{
    juce::StringArray command { scanner.getFullPathName(), "childProcessMode", "scan" + format, "quitOnceScanned" };
    command.addArray (files);
    return command;
}

void PluginScanRunner::startScan (const juce::String& format, const juce::StringArray& files)
{
    formatName = format;
    filesToScan = files;
    failedStartsInARow = 0;
    scanCancelled = false;

    if (! isScannerRunning())
        launch();

    startTimer (pollIntervalMs);
}

void PluginScanRunner::cancelScan()
{
    scanCancelled = true;

    if (isScannerRunning())
        process->killAndWait (5000);
}

bool PluginScanRunner::isScannerRunning() const
{
    return process != nullptr && process->isRunning();
}

void PluginScanRunner::launch()
{
    // The new handle replaces the old one; a scanner that cannot be started leaves a handle whose
    // process is not running, so the next poll tries again.
    progressAtLaunch = lastProgress = readProgress();
    lastProgressTime = juce::Time::getMillisecondCounter();
    hangOfThisRun.clear();
    process = std::make_unique<ScannerProcess> (getScannerCommand (formatName, filesToScan));
    ++numLaunches;
}

PluginScanRunner::Progress PluginScanRunner::readProgress() const
{
    const PluginScanRecord record (formatName);
    return { record.getInterruptedFile(), record.getNumDone() };
}

void PluginScanRunner::timerCallback()
{
    ++numPolls;

    if (isScannerRunning())
    {
        watchProgress();

        if (reloadCountdown-- > 1)
            return;

        reloadCountdown = pollsPerListReload;

        if (onListChanged != nullptr)
            onListChanged();

        return;
    }

    const bool scannedCompletely = process->exitedWith (exitFormatScanned);

    if (! scannedCompletely && ! scanCancelled)
        noteEnd();

    if (scannedCompletely || scanCancelled)
        finish (scannedCompletely);
    else
        launch();
}

void PluginScanRunner::noteEnd()
{
    // A plug-in that crashed the scanner, or was listed as hanging, changed the record: the next run
    // goes on past it.
    if (readProgress() != progressAtLaunch)
    {
        failedStartsInARow = 0;
        return;
    }

    const auto lastEnd = hangOfThisRun.isNotEmpty() ? hangOfThisRun : process->describeEnd();
    juce::Logger::writeToLog ("PluginScanRunner: the scanner ended without getting further (" + lastEnd + ")");

    if (++failedStartsInARow >= failedStartsBeforeWarning && onScannerFailing != nullptr)
        onScannerFailing (lastEnd);
}

void PluginScanRunner::watchProgress()
{
    const auto progress = readProgress();
    const auto now = juce::Time::getMillisecondCounter();

    if (progress != lastProgress)
    {
        lastProgress = progress;
        lastProgressTime = now;
        return;
    }

    if ((int) (now - lastProgressTime) < pluginTimeoutMs)
        return;

    // The killed scanner writes nothing more, so what it was doing can be noted here.
    process->killAndWait (5000);
    const auto seconds = juce::String (pluginTimeoutMs / 1000.0);

    if (progress.loading.isEmpty() || progress.loading == progressAtLaunch.loading)
    {
        hangOfThisRun = "no plug-in begun within " + seconds + " s";
        juce::Logger::writeToLog ("PluginScanRunner: the scanner began no plug-in within " + seconds + " s; killed");
        return;
    }

    // Its plug-in is listed and passed in the record the next run reads, so that run neither loads it
    // again nor takes it for one that crashed.
    PluginListFile().saveScanResult (formatName, progress.loading, {}, PluginListFile::ScanOutcome::timedOut);
    PluginScanRecord (formatName).markDone (progress.loading);

    juce::Logger::writeToLog ("PluginScanRunner: " + progress.loading + " did not load within " + seconds + " s; listed as timed out");
}

void PluginScanRunner::finish (bool scannedCompletely)
{
    stopTimer();

    // A killed scanner was most likely loading a plug-in that did nothing wrong: its record must not
    // make the next scan take that plug-in for one that crashed. The process is gone by now, so it
    // cannot write the record again.
    if (! scannedCompletely)
        PluginScanRecord (formatName).clear();

    if (onScanFinished != nullptr)
        onScanFinished (scannedCompletely);
}
