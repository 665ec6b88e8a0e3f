#pragma once

#include <juce_events/juce_events.h>

#include <functional>

class ScannerProcess;

/**
    Runs the plug-in scanner for one format until the scanner reports the format scanned completely
    (exit code 100). Any other end of the scanner (another exit code, a crash, a failure to start) starts
    it again for the same format at the next poll; the scanner itself skips what earlier runs did and
    records the plug-in that brought it down.

    The scanner is started as a ScannerProcess with neither of its outputs read, and polled every
    500 ms on the message thread, never waited for. While it runs, onListChanged is called at the first
    poll and then every 20 polls (10 seconds), also across restarts, so that the caller can read
    "Plugins.xml" again; onScanFinished is called once the format is done or the scan was cancelled.
    Destroying the runner leaves a running scanner running to its end. Message thread only.

    A scanner that makes no progress (its record of the pass, PluginScanRecord, does not change) for the
    plug-in time-out (the setting "PluginScanTimeout", in seconds, 30 by default) hangs: the runner kills
    it. When the record says a plug-in is loading that this run began, that plug-in hangs it: it is
    listed in "Plugins.xml" as timed out (a failed entry that later scans skip) and the scanner is
    started again past it. Otherwise it hung before it got to any plug-in, which counts as a failure.
*/
class PluginScanRunner  : private juce::Timer
{
public:
    /** The scanner executable defaults to "Plugin Scanner" beside the program's executable. */
    explicit PluginScanRunner (const juce::File& scannerExecutable = getDefaultScannerExecutable());
    ~PluginScanRunner() override;

    static juce::File getDefaultScannerExecutable();

    /** The scanner's command line for a format: the executable, "childProcessMode", "scan" followed by
        the format's name as one word, and "quitOnceScanned"; then the plug-in files to scan, when the
        scan is of these files only rather than of the whole format.
    */
    juce::StringArray getScannerCommand (const juce::String& formatName, const juce::StringArray& files = {}) const;

    /** Starts scanning the format (by its name, e.g. "VST3") unless a scanner is already running, and
        (re)starts the polling. With files, only those are scanned (again), each with that format.
    */
    void startScan (const juce::String& formatName, const juce::StringArray& files = {});

    /** Kills a running scanner and ends the scan at the next poll without starting it again. The next
        scan of the format starts from the beginning; the plug-in the killed scanner was loading is not
        taken for one that crashed it.
    */
    void cancelScan();

    /** True from startScan until the scan has finished. */
    bool isScanning() const noexcept                    { return isTimerRunning(); }

    /** True while a scanner process is alive. */
    bool isScannerRunning() const;

    /** How long one plug-in may take to load before it counts as hanging. */
    void setPluginTimeout (int milliseconds) noexcept  { pluginTimeoutMs = milliseconds; }
    int getPluginTimeout() const noexcept               { return pluginTimeoutMs; }

    static constexpr int defaultPluginTimeoutSeconds = 30;

    /** How many times the scanner was started since this runner was made. */
    int getNumLaunches() const noexcept                 { return numLaunches; }

    /** How many polls the runner has made since it was made. */
    int getNumPolls() const noexcept                    { return numPolls; }

    /** Called on the message thread while the scanner runs, when the list is due to be read again. */
    std::function<void()> onListChanged;

    /** How many runs in a row may end without the scan getting any further (the record of the pass as
        it was at the run's start: a scanner that cannot be run, that fails or crashes, or hangs, before
        it begins a plug-in) before onScannerFailing is called. A plug-in crashing the scanner is
        progress: the next run lists it and goes on past it. */
    static constexpr int failedStartsBeforeWarning = 3;

    /** Called on the message thread, before the next start, each time the scanner has ended without
        progress failedStartsBeforeWarning times or more in a row, with how its last run ended (e.g.
        "exit code 1", "signal 11 (SIGSEGV)"). Without it, or when it does not cancel the
        scan, the runner goes on starting the scanner. */
    std::function<void (const juce::String& lastEnd)> onScannerFailing;

    /** Called on the message thread when the scan has ended: true when the format was scanned
        completely, false when the scan was cancelled first.
    */
    std::function<void (bool scannedCompletely)> onScanFinished;

private:
    /** What the pass's record says: the plug-in loading and how many are done. */
    struct Progress
    {
        juce::String loading;
        size_t numDone = 0;

        bool operator!= (const Progress& other) const   { return loading != other.loading || numDone != other.numDone; }
    };

    Progress readProgress() const;
    void timerCallback() override;
    void watchProgress();
    void noteEnd();
    void launch();
    void finish (bool scannedCompletely);

    static constexpr int pollIntervalMs = 500;
    static constexpr int pollsPerListReload = 20;

    const juce::File scanner;
    std::unique_ptr<ScannerProcess> process;
    juce::String formatName;
    juce::StringArray filesToScan;
    bool scanCancelled = false;
    int reloadCountdown = 1;
    int pluginTimeoutMs;
    // The record as the current run found it, as last seen, and since when (millisecond counter).
    Progress progressAtLaunch, lastProgress;
    juce::uint32 lastProgressTime = 0;
    juce::String hangOfThisRun;
    int numLaunches = 0;
    int numPolls = 0;
    int failedStartsInARow = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginScanRunner)
};
