#include "app/AutoSave.h"
#include "app/AppGlobals.h"
#include "app/Project.h"
#include "app/ProjectManager.h"
#include "app/SettingsKeys.h"

namespace
{
    constexpr int defaultIntervalMinutes = 3;
    constexpr int defaultCount = 3;
    const juce::String backupInfix ("_Backup_");
    const juce::String projectExtension (".rack2");

    int readSetting (const juce::String& key, int fallback)
    {
        return appSettings != nullptr ? appSettings->getIntValue (key, fallback) : fallback;
    }
}

AutoSave::AutoSave (ProjectManager& pm)
    : projectManager (pm)
{
    readCount();
    setEnabled (appSettings != nullptr && appSettings->getBoolValue (SettingsKeys::autoSaveEnable, false));
}

AutoSave::~AutoSave()
{
    stopTimer();
}

void AutoSave::readCount()
{
    // 0 or less would delete each backup right after writing it.
    count = juce::jmax (1, readSetting (SettingsKeys::autoSaveCount, defaultCount));
}

void AutoSave::startTimerWithStoredInterval()
{
    startTimer (juce::jmax (1, readSetting (SettingsKeys::autoSaveInterval, defaultIntervalMinutes) * 60000));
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
    if (paused)
        return;

    const auto project = projectManager.getProject().file;

    // A project that was never saved gets no backups.
    if (project.getFullPathName().isEmpty() || ! project.existsAsFile())
        return;

    getBackupFolder (project).createDirectory();

    const auto existing = findBackupNumbers (project);
    const auto number = existing.isEmpty() ? counter : juce::jmax (counter, existing.getLast() + 1);
    counter = number + 1;

    if (! projectManager.writeProjectFile (getBackupFile (project, number), false, false, false))
    {
        // Told once per run of failures, not at every tick; the older backups stay.
        if (! std::exchange (lastBackupFailed, true))
            juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Backup failed",
                                                    "The automatic backup of the project could not be written to "
                                                        + getBackupFolder (project).getFullPathName());
        return;
    }

    lastBackupFailed = false;
    deleteBackupsOlderThan (project, number - count + 1);
}

void AutoSave::deleteBackupsOlderThan (const juce::File& project, int keptFromNumber)
{
    for (auto number : findBackupNumbers (project))
        if (number < keptFromNumber)
            getBackupFile (project, number).deleteFile();
}

//==============================================================================
juce::File AutoSave::getBackupFolder (const juce::File& projectFile)
{
    return projectFile.getParentDirectory().getChildFile ("AutoBackup");
}

juce::File AutoSave::getBackupFile (const juce::File& projectFile, int number)
{
    return getBackupFolder (projectFile).getChildFile (projectFile.getFileNameWithoutExtension() + backupInfix
                                                       + juce::String (number) + projectExtension);
}

juce::Array<int> AutoSave::findBackupNumbers (const juce::File& projectFile)
{
    const auto prefix = projectFile.getFileNameWithoutExtension() + backupInfix;
    juce::Array<int> numbers;

    for (const auto& entry : juce::RangedDirectoryIterator (getBackupFolder (projectFile), false,
                                                            "*" + projectExtension, juce::File::findFiles))
    {
        const auto name = entry.getFile().getFileNameWithoutExtension();

        if (! name.startsWith (prefix))
            continue;

        // Only the exact form the timer writes: "Tour_Backup_12", not "Tour_Backup_12x" or "Tour_Backup_".
        const auto digits = name.substring (prefix.length());
        const auto number = digits.getIntValue();

        if (digits.isNotEmpty() && juce::String (number) == digits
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

juce::File AutoSave::findNewestBackup (const juce::File& projectFile)
{
    const auto newer = findBackupsNewerThan (projectFile);
    return newer.isEmpty() ? projectFile : newer.getFirst();
}
