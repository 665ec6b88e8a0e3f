#include "processors/PluginScanRunner.h"
#include "processors/PluginScanRecord.h"

namespace
{
    constexpr juce::uint32 exitFormatScanned = 100;
}

PluginScanRunner::PluginScanRunner (const juce::File& scannerExecutable)
    : scanner (scannerExecutable)
{
}

PluginScanRunner::~PluginScanRunner() = default;

juce::File PluginScanRunner::getDefaultScannerExecutable()
{
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile ("Plugin Scanner");
}

juce::StringArray PluginScanRunner::getScannerCommand (const juce::String& format) const
{
    return { scanner.getFullPathName(), "childProcessMode", "scan" + format, "quitOnceScanned" };
}

void PluginScanRunner::startScan (const juce::String& format)
{
    formatName = format;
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
    process->start (getScannerCommand (formatName), 0);
    ++numLaunches;
}

void PluginScanRunner::timerCallback()
{
    if (isScannerRunning())
    {
        if (reloadCountdown-- > 1)
            return;

        reloadCountdown = pollsPerListReload;

        if (onListChanged != nullptr)
            onListChanged();

        return;
    }

    const bool scannedCompletely = process->getExitCode() == exitFormatScanned;

    if (scannedCompletely || cancelled)
        finish (scannedCompletely);
    else
        launch();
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
