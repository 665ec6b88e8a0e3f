/*
 * Keeps plug-in scan results as two XML lists in one settings file: known types together with
 * blacklisted files, and files that failed. Changes pass a lambda to update(), which hands it
 * freshly read values under the inter-process lock and saves what it leaves. The const readers use
 * the copy from the last read, so they lag behind another process until reload() or update() runs.
 * When failures of a scan should not count, getFailedEntriesOf() has to run before
 * saveScanResult() replaces the entries, and restoreFailedEntries() after it.
 */
#include "processors/PluginListFile.h"
#include "app/AppSupportFolder.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <unistd.h>

const juce::String PluginListFile::knownPluginListKey ("KnownPluginList");
const juce::String PluginListFile::failedPluginListKey ("FailedPluginList");
const juce::String PluginListFile::failedListTag ("FAILEDPLUGINS");
const juce::String PluginListFile::failedPluginTag ("PLUGIN");
const juce::Identifier PluginListFile::nameAttribute ("name");
const juce::Identifier PluginListFile::fileAttribute ("file");
const juce::Identifier PluginListFile::timedOutAttribute ("timedOut");

namespace
{
    // These names have to match the XML that juce::KnownPluginList and juce::PluginDescription
    // read and write, because the known list is edited here as plain elements.
    const juce::String knownListTag ("KNOWNPLUGINS");
    const juce::String blacklistTag ("BLACKLISTED");
    const juce::Identifier blacklistIdAttribute ("id");
    const juce::Identifier typeFileAttribute ("file");
    const juce::Identifier typeFormatAttribute ("format");

    // A value that is absent, does not parse or has another root tag counts as an empty list, so
    // the result is never null.
    std::unique_ptr<juce::XmlElement> getXmlOrNew (const juce::PropertySet& properties,
                                                   const juce::String& key, const juce::String& tag)
    {
        auto xml = properties.getXmlValue (key);

        if (xml == nullptr || ! xml->hasTagName (tag))
            xml = std::make_unique<juce::XmlElement> (tag);

        return xml;
    }

    void removeChildren (juce::XmlElement& parent, const std::function<bool (const juce::XmlElement&)>& matches)
    {
        for (auto* child = parent.getFirstChildElement(); child != nullptr;)
        {
            // The sibling is fetched first because removing the child also deletes it.
            auto* next = child->getNextElement();

            if (matches (*child))
                parent.removeChildElement (child, true);

            child = next;
        }
    }

    // Files are named by their file name; LV2 plug-ins, named by URIs, by their URI.
    juce::String getFailedPluginName (const juce::String& fileOrIdentifier)
    {
        return juce::File::isAbsolutePath (fileOrIdentifier)
                   ? juce::File (fileOrIdentifier).getFileNameWithoutExtension()
                   : fileOrIdentifier;
    }
}

// The lock lives in a shared temporary folder: one per user, as another user's lock file could not be
// opened for writing.
static juce::String getLockName()
{
    return "velmora-plugin-list-" + juce::String ((juce::int64) getuid());
}

// The settings file is handed a pointer to the lock, so lock has to stay declared before
// properties: it is then built first and destroyed last.
PluginListFile::PluginListFile (const juce::File& f)
    : file (f), lock (getLockName())
{
    reload();
}

PluginListFile::~PluginListFile() = default;

juce::File PluginListFile::getDefaultFile()
{
    return getAppSupportFile ("Plugins.xml");
}

// Replaces the whole object, so a reference taken earlier from getProperties() is no longer valid
// after this call or an update().
void PluginListFile::reload()
{
    properties = std::make_unique<SettingsFile> (file, &lock);
}

bool PluginListFile::update (const std::function<void (juce::PropertySet&)>& change)
{
    const juce::InterProcessLock::ScopedLockType scopedLock (lock);

    // The lock is held from this read to the save, so no other process can write in between and be
    // overwritten. change() must not call reload() or update(): that would destroy the set it is
    // altering.
    reload();
    change (*properties);

    if (properties->save())
        return true;

    // A change that could not be saved is dropped rather than left to be written later over newer values.
    properties->setNeedsToBeSaved (false);
    return false;
}

bool PluginListFile::saveScanResult (const juce::String& formatName, const juce::String& fileOrIdentifier,
                                     const juce::OwnedArray<juce::PluginDescription>& typesFound, ScanOutcome outcome)
{
    return update ([&] (juce::PropertySet& values)
    {
        auto known = getXmlOrNew (values, knownPluginListKey, knownListTag);
        auto failed = getXmlOrNew (values, failedPluginListKey, failedListTag);

        // A file scanned again without crashing it is no longer taken for one that crashes the scanner.
        removeChildren (*known, [&] (const juce::XmlElement& e)
        {
            if (e.hasTagName (blacklistTag))
                return outcome != ScanOutcome::crashed && e.getStringAttribute (blacklistIdAttribute) == fileOrIdentifier;

            // Types of another format in the same file stay; blacklist and failed entries carry no
            // format and are matched by file alone.
            return e.getStringAttribute (typeFileAttribute) == fileOrIdentifier
                && e.getStringAttribute (typeFormatAttribute) == formatName;
        });

        removeChildren (*failed, [&] (const juce::XmlElement& e)
        {
            return e.getStringAttribute (fileAttribute) == fileOrIdentifier;
        });

        for (auto* type : typesFound)
            known->addChildElement (type->createXml().release());

        // A normal scan that found types takes neither branch. A crash leaves no failed entry,
        // since the old one was removed above, while a time-out adds one even if types were passed
        // in.
        if (outcome == ScanOutcome::crashed)
        {
            // For this outcome an earlier blacklist entry survived the removal above, so a second
            // crash must not add a duplicate.
            if (known->getChildByAttribute (blacklistIdAttribute, fileOrIdentifier) == nullptr)
                known->createNewChildElement (blacklistTag)->setAttribute (blacklistIdAttribute, fileOrIdentifier);
        }
        else if (outcome == ScanOutcome::timedOut || typesFound.isEmpty())
        {
            auto* entry = failed->createNewChildElement (failedPluginTag);
            const auto timedOut = outcome == ScanOutcome::timedOut;
            // The suffix goes into the name alone, as in "Foo (timed out)"; the file attribute
            // stays exact because later look-ups compare it.
            entry->setAttribute (nameAttribute, getFailedPluginName (fileOrIdentifier) + (timedOut ? " (timed out)" : ""));
            entry->setAttribute (fileAttribute, fileOrIdentifier);

            if (timedOut)
                entry->setAttribute (timedOutAttribute, true);
        }

        values.setValue (knownPluginListKey, known.get());
        values.setValue (failedPluginListKey, failed.get());
    });
}

juce::StringArray PluginListFile::getTimedOutFiles() const
{
    juce::StringArray files;

    if (auto failed = properties->getXmlValue (failedPluginListKey))
        for (auto* entry : failed->getChildIterator())
            if (entry->getBoolAttribute (timedOutAttribute))
                files.add (entry->getStringAttribute (fileAttribute));

    return files;
}

// The entries are deep copies, so they outlast a reload(); files without an entry add nothing, and
// the list may be empty but not null.
std::unique_ptr<juce::XmlElement> PluginListFile::getFailedEntriesOf (const juce::StringArray& files) const
{
    auto entries = std::make_unique<juce::XmlElement> (failedListTag);

    if (auto failed = properties->getXmlValue (failedPluginListKey))
        for (auto* entry : failed->getChildIterator())
            if (files.contains (entry->getStringAttribute (fileAttribute)))
                entries->addChildElement (new juce::XmlElement (*entry));

    return entries;
}

bool PluginListFile::restoreFailedEntries (const juce::String& formatName, const juce::StringArray& files,
                                           const juce::XmlElement& entriesBefore)
{
    return update ([&] (juce::PropertySet& values)
    {
        const auto known = getXmlOrNew (values, knownPluginListKey, knownListTag);
        auto failed = getXmlOrNew (values, failedPluginListKey, failedListTag);

        for (auto& file : files)
        {
            const auto isOfFile = [&file] (const juce::XmlElement& e, const juce::Identifier& attribute)
            {
                return e.getStringAttribute (attribute) == file;
            };

            // A blacklisted file counts as holding a plug-in whatever the format, whereas a known
            // type counts for this format alone.
            auto heldPlugin = false;

            for (auto* e : known->getChildIterator())
                heldPlugin = heldPlugin || (e->hasTagName (blacklistTag) ? isOfFile (*e, blacklistIdAttribute)
                                                                          : isOfFile (*e, typeFileAttribute)
                                                                              && e->getStringAttribute (typeFormatAttribute) == formatName);

            auto timedOut = false;

            for (auto* e : failed->getChildIterator())
                timedOut = timedOut || (isOfFile (*e, fileAttribute) && e->getBoolAttribute (timedOutAttribute));

            if (heldPlugin || timedOut)
                continue;

            // A file with one old entry that was scanned again without finding a plug-in carries
            // the scan's new entry here: that one goes and the old one is copied back. Without an
            // old entry the file leaves the failed list.
            removeChildren (*failed, [&isOfFile] (const juce::XmlElement& e) { return isOfFile (e, fileAttribute); });

            for (auto* e : entriesBefore.getChildIterator())
                if (isOfFile (*e, fileAttribute))
                    failed->addChildElement (new juce::XmlElement (*e));
        }

        values.setValue (failedPluginListKey, failed.get());
    });
}
