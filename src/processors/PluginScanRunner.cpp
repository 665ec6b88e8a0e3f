#include "processors/PluginScanRunner.h"
#include "processors/PluginListFile.h"
#include "processors/PluginScanRecord.h"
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
    cancelled = false;

    if (! isScannerRunning())
        launch();

    startTimer (pollIntervalMs);
}

void PluginScanRunner::cancelScan()
{
    cancelled = true;

    if (isScannerRunning())
        process->kill();
}

bool PluginScanRunner::isScannerRunning() const
{
    return process != nullptr && process->isRunning();
}

void PluginScanRunner::launch()
{
    // The new handle replaces the old one; a scanner that cannot be started leaves a handle whose
    // process is not running, so the next poll tries again.
    process = std::make_unique<juce::ChildProcess>();
    process->start (getScannerCommand (formatName, filesToScan), 0);
    seenRunningSinceLaunch = false;
    ++numLaunches;
}

void PluginScanRunner::timerCallback()
{
    if (isScannerRunning())
    {
        seenRunningSinceLaunch = true;
        failedStartsInARow = 0;
        watchLoadingPlugin();

        if (reloadCountdown-- > 1)
            return;

        reloadCountdown = pollsPerListReload;

        if (onListChanged != nullptr)
            onListChanged();

        return;
    }

    const auto exitCode = process->getExitCode();
    const bool scannedCompletely = exitCode == exitFormatScanned;

    if (! scannedCompletely && ! cancelled)
        noteFailedStart (exitCode);

    if (scannedCompletely || cancelled)
        finish (scannedCompletely);
    else
        launch();
}

void PluginScanRunner::noteFailedStart (juce::uint32 exitCode)
{
    // A signal (a crashing plug-in) reads as exit code 0 here.
    if (seenRunningSinceLaunch || exitCode == 0)
    {
        failedStartsInARow = 0;
        return;
    }

    if (++failedStartsInARow >= failedStartsBeforeWarning && onScannerFailing != nullptr)
        onScannerFailing ((int) exitCode);
}

void PluginScanRunner::watchLoadingPlugin()
{
    const auto file = PluginScanRecord (formatName).getInterruptedFile();
    const auto now = juce::Time::getMillisecondCounter();

    if (file != loadingFile)
    {
        loadingFile = file;
        loadingSince = now;
        return;
    }

    if (file.isEmpty() || (int) (now - loadingSince) < pluginTimeoutMs)
        return;

    // The killed scanner writes nothing more: its plug-in is listed and passed here, in the record the
    // next run reads, so that run neither loads it again nor takes it for one that crashed.
    process->kill();
    process->waitForProcessToFinish (5000);
    PluginListFile().saveScanResult (formatName, file, {}, PluginListFile::ScanOutcome::timedOut);
    PluginScanRecord (formatName).markDone (file);
    loadingFile.clear();

    juce::Logger::writeToLog ("PluginScanRunner: " + file + " did not load within " + juce::String (pluginTimeoutMs / 1000.0)
                                + " s; listed as timed out");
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
