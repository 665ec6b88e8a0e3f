#include "app/SettingsFile.h"
#include "app/AppSupportFolder.h"
#include "app/BoundedXmlReader.h"
#include "app/PerUserXmlFile.h"

#include <cerrno>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    const juce::String fileTag ("PROPERTIES");
    const juce::String valueTag ("VALUE");
    const juce::Identifier nameAttribute ("name");
    const juce::Identifier valueAttribute ("val");

    using ScopedProcessLock = std::unique_ptr<juce::InterProcessLock::ScopedLockType>;

    /** Readable and writable by the owner alone: these files may hold the redundancy pair's secret. */
    bool restrictToOwner (const juce::File& f)
    {
        return ::chmod (f.getFullPathName().toRawUTF8(), S_IRUSR | S_IWUSR) == 0;
    }

    bool writeAll (int handle, const char* data, size_t numBytes)
    {
        while (numBytes > 0)
        {
            const auto n = ::write (handle, data, numBytes);

            if (n < 0 && errno == EINTR)
                continue;

            if (n <= 0)
                return false;

            data += n;
            numBytes -= (size_t) n;
        }

        return true;
    }

    ScopedProcessLock lockProcess (juce::InterProcessLock* lock)
    {
        return ScopedProcessLock (lock != nullptr ? new juce::InterProcessLock::ScopedLockType (*lock) : nullptr);
    }
}

SettingsFile::SettingsFile (const juce::File& f, juce::InterProcessLock* lock)
    : file (f), processLock (lock)
{
    reload();
}

SettingsFile::~SettingsFile()
{
    saveIfNeeded();
}

bool SettingsFile::reload()
{
    const auto scopedLock = lockProcess (processLock);
    std::map<juce::String, juce::String> values;
    const auto existed = file.exists();

    // A file an earlier version left readable by everyone is closed before it is read.
    if (file.existsAsFile())
        restrictToOwner (file);

    // An empty file holds no values: there is nothing of it to set aside or to tell the user about.
    auto xml = PerUserXmlFile::readUnlessEmpty (file, fileTag);

    if (xml != nullptr)
    {
        // A later value of the same key wins, as it would by setting them one after another.
        for (auto* e : xml->getChildWithTagNameIterator (valueTag))
        {
            auto name = e->getStringAttribute (nameAttribute);

            if (name.isNotEmpty())
                values[name] = e->getFirstChildElement() != nullptr
                                   ? e->getFirstChildElement()->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader())
                                   : e->getStringAttribute (valueAttribute);
        }
    }

    const juce::ScopedLock sl (getLock());
    getAllProperties().clear();
    getAllProperties().addMap (values);
    needsWriting = false;
    return xml != nullptr || ! existed || PerUserXmlFile::holdsNothing (file);
}

std::unique_ptr<juce::XmlElement> SettingsFile::createXml()
{
    const juce::ScopedLock sl (getLock());
    auto doc = std::make_unique<juce::XmlElement> (fileTag);
    const auto& keys = getAllProperties().getAllKeys();
    const auto& values = getAllProperties().getAllValues();

    // Backwards, each put first: adding at the end walks the whole list every time.
    for (int i = keys.size(); --i >= 0;)
    {
        auto* e = new juce::XmlElement (valueTag);
        doc->prependChildElement (e);
        e->setAttribute (nameAttribute, keys[i]);

        // A value that reads as XML is stored as an element, as the framework does.
        if (auto child = BoundedXmlReader::parse (values[i]))
            e->addChildElement (child.release());
        else
            e->setAttribute (valueAttribute, values[i]);
    }

    return doc;
}

bool SettingsFile::save()
{
    stopTimer();

    // The rename over the old file would remove an empty folder standing in the file's place.
    if (file.isDirectory() || ! file.getParentDirectory().createDirectory())
        return false;

    const auto text = createXml()->toString();
    const auto scopedLock = lockProcess (processLock);

    // Owner-only from the call that makes it, so the values are never readable by others, not even for
    // a moment; the rename over the old file keeps that mode. There is no fallback that copies (a copy
    // would be made with the usual, wider permissions): a rename that fails leaves the old file.
    juce::TemporaryFile temp (file);
    const auto tempPath = temp.getFile().getFullPathName();
    const auto handle = ::open (tempPath.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);

    if (handle < 0)
        return false;

    const auto written = writeAll (handle, text.toRawUTF8(), text.getNumBytesAsUTF8());

    if (::close (handle) != 0 || ! written)
        return false;

    if (::rename (tempPath.toRawUTF8(), file.getFullPathName().toRawUTF8()) != 0)
        return false;

    needsWriting = false;
    return true;
}

bool SettingsFile::saveIfNeeded()
{
    return ! needsWriting || save();
}

void SettingsFile::propertyChanged()
{
    needsWriting = true;
    startTimer (millisecondsBeforeSaving);
    sendChangeMessage();
}

void SettingsFile::timerCallback()
{
    saveIfNeeded();
    stopTimer();
}

juce::PropertiesFile::Options getSettingsFileOptions()
{
    juce::PropertiesFile::Options options;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    options.millisecondsBeforeSaving = SettingsFile::millisecondsBeforeSaving;
    options.processLock = nullptr;
    return options;
}

std::unique_ptr<SettingsFile> openSettingsFile()
{
    // The folder is made here, not later by the data module: the start-up bookkeeping is saved before the
    // data module exists, and on a first start it would otherwise be lost with a crash of that run.
    return std::make_unique<SettingsFile> (getAppSupportFile ("settings.xml"));
}
