#pragma once

#include "app/SettingsFile.h"

#include <functional>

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

private:
    
    juce::File file;
    juce::InterProcessLock lock;
    std::unique_ptr<SettingsFile> properties;

    JUCE_DECLARE_NON_COPYABLE (PluginListFile)
};
