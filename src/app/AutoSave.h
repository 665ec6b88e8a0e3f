#pragma once

#include <juce_events/juce_events.h>

class ProjectManager;

/**
    Writes the open project at a fixed interval as a numbered backup, "AutoBackup/<name>_Backup_<n>.rack2"
    beside the project file, and keeps only the newest few. When a project is opened again, the project
    manager asks it for a backup newer than the file to offer instead.

    Numbers only grow: a tick continues after the highest backup already in the folder, so a counter
    restored from an older project file never overwrites the backups written after that file (exactly
    the ones that hold the work a crash would otherwise lose). Numbers are 64-bit and stop at
    maxBackupNumber, where each tick replaces the newest backup, so their order never wraps. Owned by
    the project manager; message thread only.
*/
class AutoSave  : public juce::Timer
{
public:
    /** A backup's number: 64 bits, since a 32-bit one wraps after 2147483647 to a negative number that
        sorts below every older backup. */
    using Number = juce::int64;

    /** The highest number a backup carries: 18 digits, which read back without overflow. */
    static constexpr Number maxBackupNumber = 999'999'999'999'999'999;

    explicit AutoSave (ProjectManager&);
    ~AutoSave() override;

    /** On: (re)starts the timer with "autoSaveInterval" minutes (getIntervalMinutes) and reads
        "autoSaveCount" again. */
    void setEnabled (bool shouldBeEnabled);
    bool isEnabled() const noexcept                         { return enabled; }

    /** While paused a tick writes nothing; resuming an enabled one restarts the interval. */
    void setPaused (bool shouldBePaused);
    bool isPaused() const noexcept                          { return paused; }

    /** The number the next backup carries at least; stored in the project. */
    Number getCounter() const noexcept                      { return counter; }

    /** Held within 1 and maxBackupNumber. */
    void setCounter (Number next) noexcept;

    /** The counter as a project stores it: a 32-bit number while it fits, as older files hold it. */
    juce::var getStoredCounter() const;

    /** A stored counter, whatever its type; 1 when it is no number. */
    void setStoredCounter (const juce::var&);

    /** How many backups are kept, as "autoSaveCount" gives it: a new backup deletes the one numbered
        that many below it, so 0 deletes it at once and less than 0 deletes none. */
    int getCount() const noexcept                           { return count; }

    /** Writes one backup now, as a tick does, after removing temporary files left by killed saves. */
    void timerCallback() override;

    /** Writes one backup now, paused or not, when the project has unsaved changes, so that the next
        open of the project offers it; for an end that leaves no time to ask. A project without a file
        has nowhere beside it: its copy is the per-user untitled recovery copy, which the next start
        offers (ProjectManager::offerUntitledRecoveryCopy). True when one was written. */
    bool writeRecoveryCopy();

    /** "AutoBackup/Untitled.rack2" in the per-user folder: the recovery copy of a project that was
        never saved. */
    static juce::File getUntitledRecoveryFile();

    /** "autoSaveInterval" read as a whole number (its leading number; 0 when it has none), at least
        1 minute and at most the 35791 minutes that the timer can count; the default of 3 when it is
        missing. */
    static int getIntervalMinutes();

    //==============================================================================
    static juce::File getBackupFolder (const juce::File& projectFile);
    static juce::File getBackupFile (const juce::File& projectFile, Number number);

    /** The numbers of the project's backups that exist as files, in ascending order; a name whose
        number has more than 18 digits is no backup. */
    static juce::Array<Number> findBackupNumbers (const juce::File& projectFile);

    /** The newest backup modified later than the project file, or the project file itself; always the
        project file with a count of 0 or less. */
    juce::File findNewestBackup (const juce::File& projectFile) const;

    /** Every backup modified later than the project file, newest number first. */
    static juce::Array<juce::File> findBackupsNewerThan (const juce::File& projectFile);

    /** Deletes the hidden temporary files that interrupted writes of the project or its backups left
        beside the project and in its backup folder: all of them while no instance is saving into the
        folder (ProjectFolderLock), else those ten minutes old. */
    static void removeLeftTemporaryFiles (const juce::File& projectFile);

private:
    /** The tick's work; false when the project has no file or the backup could not be written. */
    bool writeBackup();
    void readCount();
    void startTimerWithStoredInterval();

    bool enabled = false;
    int count = 3;
    ProjectManager& projectManager;
    Number counter = 1;
    bool paused = false;
    bool lastBackupFailed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AutoSave)
};
