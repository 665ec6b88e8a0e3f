#include "app/AutoSave.h"
#include "app/AppGlobals.h"
#include "app/AppSupportFolder.h"
#include "app/ProjectFolderLock.h"
#include "app/Project.h"
#include "app/ProjectManager.h"
#include "app/SettingsKeys.h"
#include "app/UserDialogs.h"

#include <cmath>
#include <limits>

namespace
{
    constexpr int defaultIntervalMinutes = SettingsDefaults::autoSaveInterval;
    constexpr int defaultCount = SettingsDefaults::autoSaveCount;
    const juce::String backupInfix ("_Backup_");
    const juce::String projectExtension (".rack2");

    // Below a minute (0 or a negative number would make it a millisecond) the backups of a large project
    // would follow each other so closely that the window hangs; above this the timer's milliseconds
    // overflow.
    constexpr juce::int64 minIntervalMinutes = 1;
    constexpr juce::int64 maxIntervalMinutes = std::numeric_limits<int>::max() / 60000;
    const auto staleTemporaryAge = juce::RelativeTime::minutes (10);
    constexpr int maxDigits = 18;

    int readSetting (const juce::String& key, int fallback)
    {
        return appSettings != nullptr ? appSettings->getIntValue (key, fallback) : fallback;
    }

    /** The name of a temporary file that an interrupted write of the project or of one of its backups
        left: ".<project>_temp<hex>" or ".<project>_Backup_<n>_temp<hex>" (juce::TemporaryFile's form). */
    bool isTemporaryFileOf (const juce::String& fileNameWithoutExtension, const juce::String& projectName)
    {
        const auto prefix = "." + projectName;

        if (! fileNameWithoutExtension.startsWith (prefix) || ! fileNameWithoutExtension.contains ("_temp"))
            return false;

        const auto target = fileNameWithoutExtension.substring (1).upToLastOccurrenceOf ("_temp", false, false);
        const auto hex = fileNameWithoutExtension.fromLastOccurrenceOf ("_temp", false, false);
        const auto backupNumber = target.fromFirstOccurrenceOf (projectName + backupInfix, false, false);

        return hex.isNotEmpty() && hex.containsOnly ("0123456789abcdef")
                && (target == projectName
                     || (target.startsWith (projectName + backupInfix) && backupNumber.isNotEmpty()
                          && backupNumber.containsOnly ("0123456789")));
    }
}

AutoSave::AutoSave (ProjectManager& pm)
    : projectManager (pm)
{
    readCount();
    setEnabled (appSettings != nullptr && appSettings->getBoolValue (SettingsKeys::autoSaveEnable, SettingsDefaults::autoSaveEnable));
}

AutoSave::~AutoSave()
{
    stopTimer();
}

void AutoSave::setCounter (Number next) noexcept
{
    counter = juce::jlimit (Number (1), maxBackupNumber, next);
}

juce::var AutoSave::getStoredCounter() const
{
    return counter <= std::numeric_limits<int>::max() ? juce::var ((int) counter) : juce::var (counter);
}

void AutoSave::setStoredCounter (const juce::var& stored)
{
    // A double or a text may lie beyond every 64-bit number, whose conversion would be undefined.
    const auto text = stored.toString().trim();

    if (stored.isInt() || stored.isInt64() || stored.isBool())
        setCounter ((Number) stored);
    else if (stored.isDouble() && std::isfinite ((double) stored))
        setCounter ((Number) juce::jlimit (0.0, (double) maxBackupNumber, (double) stored));
    else if (stored.isString() && text.trimCharactersAtStart ("-").length() <= maxDigits)
        setCounter (text.getLargeIntValue());
    else
        setCounter (1);
}

void AutoSave::readCount()
{
    count = readSetting (SettingsKeys::autoSaveCount, defaultCount);
}

int AutoSave::getIntervalMinutes()
{
    if (appSettings == nullptr || ! appSettings->containsKey (SettingsKeys::autoSaveInterval))
        return defaultIntervalMinutes;

    // A whole number as the settings read one: the text's leading number ("3.0" and "3 minutes" are 3,
    // a text without one is 0), read 64 bits wide so that a number too long for the timer is held at
    // the cap rather than wrapped round.
    const auto minutes = appSettings->getValue (SettingsKeys::autoSaveInterval).getLargeIntValue();
    return (int) juce::jlimit (minIntervalMinutes, maxIntervalMinutes, minutes);
}

void AutoSave::startTimerWithStoredInterval()
{
    startTimer (getIntervalMinutes() * 60000);
    readCount();
}

void AutoSave::setEnabled (bool shouldBeEnabled)
{
    enabled = shouldBeEnabled;

    if (enabled)
        startTimerWithStoredInterval();
    else
        stopTimer();
}

void AutoSave::setPaused (bool shouldBePaused)
{
    paused = shouldBePaused;

    if (paused)
        stopTimer();
    else if (enabled)
        startTimerWithStoredInterval();
}

void AutoSave::timerCallback()
{
    if (! paused)
        writeBackup();
}

bool AutoSave::writeRecoveryCopy()
{
    // The edits that no one announces are found only by comparing with the saved state.
    if (! projectManager.hasUnsavedChanges())
        return false;

    if (projectManager.getProject().file.existsAsFile())
        return writeBackup();

    return projectManager.writeProjectFile (getUntitledRecoveryFile(), false, false, false);
}

juce::File AutoSave::getUntitledRecoveryFile()
{
    return getAppSupportFile ("AutoBackup/Untitled" + projectExtension);
}

bool AutoSave::writeBackup()
{
    const auto project = projectManager.getProject().file;

    // A project that was never saved gets no backups.
    if (project.getFullPathName().isEmpty() || ! project.existsAsFile())
        return false;

    removeLeftTemporaryFiles (project);
    getBackupFolder (project).createDirectory();

    const auto existing = findBackupNumbers (project);
    const auto number = existing.isEmpty() ? counter : juce::jmin (maxBackupNumber, juce::jmax (counter, existing.getLast() + 1));

    // The backup holds its own number as the counter, and the counter moves on whether it was written or not.
    setCounter (number);
    const auto written = projectManager.writeProjectFile (getBackupFile (project, number), false, false, false);
    setCounter (number + 1);

    if (! written)
    {
        // A backup that fails without a word reads as work protected while none is: told once per run
        // of failures, not at every tick; the older backups stay.
        if (! std::exchange (lastBackupFailed, true))
            UserDialogs::getCurrent().showMessage (UserDialogs::Icon::warning, "Backup failed",
                                                   "The automatic backup of the project could not be written to "
                                                       + getBackupFolder (project).getFullPathName() + ": " + written.getErrorMessage());
        return false;
    }

    lastBackupFailed = false;
    getBackupFile (project, number - count).deleteFile();
    return true;
}

void AutoSave::removeLeftTemporaryFiles (const juce::File& projectFile)
{
    const auto name = projectFile.getFileNameWithoutExtension();

    for (const auto& folder : { projectFile.getParentDirectory(), getBackupFolder (projectFile) })
    {
        // Without a save under way in any instance, every temporary file is from a killed run; with
        // one, only those old enough to be no part of it are.
        const ProjectFolderLock cleaning (folder, ProjectFolderLock::exclusiveIfFree);
        const auto leftBefore = cleaning.isHeld() ? juce::Time (std::numeric_limits<juce::int64>::max())
                                                  : juce::Time::getCurrentTime() - staleTemporaryAge;

        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*" + projectExtension, juce::File::findFiles))
            if (isTemporaryFileOf (entry.getFile().getFileNameWithoutExtension(), name)
                 && entry.getModificationTime() < leftBefore)
                entry.getFile().deleteFile();
    }
}

//==============================================================================
juce::File AutoSave::getBackupFolder (const juce::File& projectFile)
{
    return projectFile.getParentDirectory().getChildFile ("AutoBackup");
}

juce::File AutoSave::getBackupFile (const juce::File& projectFile, Number number)
{
    return getBackupFolder (projectFile).getChildFile (projectFile.getFileNameWithoutExtension() + backupInfix
                                                       + juce::String (number) + projectExtension);
}

juce::Array<AutoSave::Number> AutoSave::findBackupNumbers (const juce::File& projectFile)
{
    const auto prefix = projectFile.getFileNameWithoutExtension() + backupInfix;
    juce::Array<Number> numbers;

    for (const auto& entry : juce::RangedDirectoryIterator (getBackupFolder (projectFile), false,
                                                            "*" + projectExtension, juce::File::findFiles))
    {
        const auto name = entry.getFile().getFileNameWithoutExtension();

        if (! name.startsWith (prefix))
            continue;

        // Only the exact form the timer writes: "Tour_Backup_12", not "Tour_Backup_12x" or "Tour_Backup_";
        // more digits than a backup number has could overflow the reading.
        const auto digits = name.substring (prefix.length());
        const auto number = digits.getLargeIntValue();

        if (digits.isNotEmpty() && digits.trimCharactersAtStart ("-").length() <= maxDigits
             && juce::String (number) == digits
             && getBackupFile (projectFile, number) == entry.getFile())
            numbers.addUsingDefaultSort (number);
    }

    return numbers;
}

juce::Array<juce::File> AutoSave::findBackupsNewerThan (const juce::File& projectFile)
{
    juce::Array<juce::File> newer;

    if (! projectFile.existsAsFile())
        return newer;

    const auto projectTime = projectFile.getLastModificationTime().toMilliseconds();
    const auto numbers = findBackupNumbers (projectFile);

    for (int i = numbers.size(); --i >= 0;)
    {
        auto backup = getBackupFile (projectFile, numbers[i]);

        if (backup.getLastModificationTime().toMilliseconds() > projectTime)
            newer.add (backup);
    }

    return newer;
}

juce::File AutoSave::findNewestBackup (const juce::File& projectFile) const
{
    if (count <= 0)
        return projectFile;

    const auto newer = findBackupsNewerThan (projectFile);
    return newer.isEmpty() ? projectFile : newer.getFirst();
}
