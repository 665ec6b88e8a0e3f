#pragma once

#include "app/SettingsFile.h"

#include <functional>

namespace juce { class PluginDescription; }

/**
    "Plugins.xml" in the per-user folder: the known and failed plug-ins. The scanner process writes it
    while the program reads it and writes a few values of its own, so both sides take the same
    inter-process lock around every read and write of the file.

    Values change only through update(), which re-reads the file under the lock, makes the change and
    saves at once. An old copy held in memory therefore never overwrites what the other process wrote
    since it was read.
*/
class PluginListFile
{
public:
    /** The keys the scanner writes. */
    static const juce::String knownPluginListKey;
    static const juce::String failedPluginListKey;

    /** The failed list's XML: one element per plug-in that could not be scanned. */
    static const juce::String failedListTag;
    static const juce::String failedPluginTag;
    static const juce::Identifier nameAttribute;
    static const juce::Identifier fileAttribute;
    /** Set on the entry of a plug-in that hung while it was scanned. */
    static const juce::Identifier timedOutAttribute;

    /** How the scan of one plug-in file ended. */
    enum class ScanOutcome
    {
        scanned,    ///< it loaded; without types it counts as failed
        crashed,    ///< it brought the scanner down
        timedOut    ///< it did not finish loading in time, and the scanner was killed
    };

    /** Opens and reads the file; the default is "Plugins.xml" in the per-user folder. */
    explicit PluginListFile (const juce::File& file = getDefaultFile());
    ~PluginListFile();

    static juce::File getDefaultFile();

    /** The values as last read. They are read-only here: a value set directly would later be saved
        together with every other value as it was read, old ones included.
    */
    const juce::PropertySet& getProperties() const noexcept      { return *properties; }

    /** Reads the file afresh: values another process wrote since the last read replace the ones held
        here, and values it removed are gone.
    */
    void reload();

    /** Under the lock: re-reads the file, lets change() alter the values and saves them. A file that
        cannot be parsed is replaced by the values change() sets. False when the file could not be
        written.
    */
    bool update (const std::function<void (juce::PropertySet&)>& change);

    /** Through update(): replaces everything the file says about the plug-in file of that format by the
        types found, by a failed-list entry when none were found or it timed out (then named with
        " (timed out)" and marked), or by a blacklist entry when it crashed the scanner.
    */
    bool saveScanResult (const juce::String& formatName, const juce::String& fileOrIdentifier,
                         const juce::OwnedArray<juce::PluginDescription>& typesFound, ScanOutcome outcome);

    /** The plug-in files whose failed-list entry says they timed out, as last read. Scans skip them
        until the user removes the entry. */
    juce::StringArray getTimedOutFiles() const;

    /** Copies of the failed-list entries of these plug-in files, as last read, in a failed list of
        their own. */
    std::unique_ptr<juce::XmlElement> getFailedEntriesOf (const juce::StringArray& files) const;

    /** Through update(), after a scan of chosen plug-in files of the format: each of them that held no
        plug-in (the known list has no type of it in the format and does not blacklist it) and did not
        time out gets back the failed-list entries it had before the scan, as getFailedEntriesOf() gave
        them then. Such a scan adds no failure of its own to the list.
    */
    bool restoreFailedEntries (const juce::String& formatName, const juce::StringArray& files,
                               const juce::XmlElement& entriesBefore);

private:
    
    juce::File file;
    juce::InterProcessLock lock;
    std::unique_ptr<SettingsFile> properties;

    JUCE_DECLARE_NON_COPYABLE (PluginListFile)
};
