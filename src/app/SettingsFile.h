#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

/**
    A properties file in the per-user folder: "settings.xml", "AudioMidiSettings.xml", "Plugins.xml"
    and their kin, in the framework's XML layout (a "PROPERTIES" element with one "VALUE" element per
    key, its value in the attribute "val" or as its child element). Key names are case-sensitive.

    The framework's own class would parse the file in its constructor without limits and fill its
    values one search at a time. This one reads through PerUserXmlFile: a file too large, too deep or
    damaged is set aside as "<name>.damaged-<date>" and reported, and the values start empty; the keys
    go in at once in sorted order, so a file of many thousands of keys loads in a moment.

    Every change of a value sends a change message, so views that show a setting follow it at once.
    A change is saved 3000 ms later, or at deletion. A save writes a temporary file beside the file and
    renames it over the old one, so a crash during a save never leaves half a file. The files are
    readable by their owner alone (they may hold the redundancy pair's secret): the temporary file is
    created so, whatever the process's mask, and never copied; an older file is made so when it is read.
    With an inter-process lock given, reading and saving hold it.
*/
class SettingsFile  : public juce::PropertySet,
                      public juce::ChangeBroadcaster,
                      private juce::Timer
{
public:
    static constexpr int millisecondsBeforeSaving = 3000;

    explicit SettingsFile (const juce::File& file, juce::InterProcessLock* processLock = nullptr);

    /** Saves changes that are still pending. */
    ~SettingsFile() override;

    const juce::File& getFile() const noexcept          { return file; }

    /** Reads the file afresh, replacing every value held; false when it was damaged and set aside, or a
        folder stands in its place. A file that holds nothing (or only white space) has no values and is
        left where it is, as a missing one is. */
    bool reload();

    /** Writes every value now; false when the file could not be written. */
    bool save();

    /** Writes the values if they changed since the last save; false when that failed. */
    bool saveIfNeeded();

    bool needsToBeSaved() const noexcept                { return needsWriting; }
    void setNeedsToBeSaved (bool shouldBeSaved) noexcept { needsWriting = shouldBeSaved; }

protected:
    /** Schedules the save; a subclass that watches changes calls it on. */
    void propertyChanged() override;

private:
    void timerCallback() override;
    std::unique_ptr<juce::XmlElement> createXml();

    const juce::File file;
    juce::InterProcessLock* const processLock;
    bool needsWriting = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsFile)
};

/** Opens "settings.xml" in the per-user folder. */
std::unique_ptr<SettingsFile> openSettingsFile();

/** The framework's properties-file options for the same layout, for tools and tests that write these
    files with the framework's own class. */
juce::PropertiesFile::Options getSettingsFileOptions();
