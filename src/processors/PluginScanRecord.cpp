/*
 * Keeps the progress of a scan in one XML file per format: the constructor loads it, and begin and
 * markDone each change the copy in memory and then rewrite the whole file.
 */
#include "processors/PluginScanRecord.h"
#include "app/AppSupportFolder.h"
#include "app/PerUserXmlFile.h"

namespace
{
    const juce::String recordTag ("PLUGINSCAN");
    const juce::String doneTag ("DONE");
    const juce::Identifier loadingAttribute ("loading");
    const juce::Identifier fileAttribute ("file");
}

PluginScanRecord::PluginScanRecord (const juce::String& formatName)
    : file (getAppSupportFile ("PluginScan" + formatName + ".xml"))
{
    if (auto xml = PerUserXmlFile::read (file, recordTag))
    {
        loading = xml->getStringAttribute (loadingAttribute);

        for (auto* e : xml->getChildWithTagNameIterator (doneTag))
            done.insert (e->getStringAttribute (fileAttribute));
    }
}

bool PluginScanRecord::isDone (const juce::String& fileOrIdentifier) const
{
    return done.count (fileOrIdentifier) > 0;
}

bool PluginScanRecord::begin (const juce::String& fileOrIdentifier)
{
    loading = fileOrIdentifier;
    return write();
}

bool PluginScanRecord::markDone (const juce::String& fileOrIdentifier)
{
    // Dropping the loading name is what tells a finished file from an interrupted one: after begin
    // ("a") and markDone ("a") the record holds a DONE element for "a" and no loading attribute,
    // while after begin alone the attribute still names "a".
    done.insert (fileOrIdentifier);
    loading.clear();
    return write();
}

void PluginScanRecord::clear()
{
    done.clear();
    loading.clear();
    file.deleteFile();
}

bool PluginScanRecord::write() const
{
    juce::XmlElement xml (recordTag);

    if (loading.isNotEmpty())
        xml.setAttribute (loadingAttribute, loading);

    for (auto& f : done)
        xml.createNewChildElement (doneTag)->setAttribute (fileAttribute, f);

    // Written to a temporary file and renamed, so a crash never leaves half a record.
    return xml.writeTo (file);
}
