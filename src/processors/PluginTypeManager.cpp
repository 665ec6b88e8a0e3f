/*
 * Keeps the known plug-in types in memory and in step with "Plugins.xml", which the scanner
 * process also writes. A full load replaces the list and a scan of chosen files is merged into it;
 * both remember the stored text in knownListAsRead, which the destructor compares with the file
 * before writing back. Recent plug-ins share that file, while the hidden and high-DPI marks have
 * files of their own, written at each change. The constructor only sets up the formats, so
 * loadPluginList must run before the lists hold anything stored.
 */
#include "processors/PluginTypeManager.h"
#include "app/AppSupportFolder.h"
#include "app/PerUserXmlFile.h"

namespace
{
    const juce::Identifier hiddenPluginsType ("HiddenPlugins");
    const juce::Identifier hiddenPluginType ("plugin");
    const juce::Identifier hiddenPluginIdAttribute ("plugid");
    const juce::Identifier nonHiDpiAwareType ("nonHiDpiAwarePluginsList");
    // An XML attribute name cannot start with a digit, as a bare hexadecimal hash might.
    const juce::String highDpiKeyPrefix ("plug");
}

// The position follows the prefix: "RecentPlugin0" is the newest entry and "RecentPlugin4" the
// last one kept.
const juce::String PluginTypeManager::recentPluginKeyPrefix ("RecentPlugin");

// Both mark lists start as empty but valid trees, so that entries can be added even when no file
// exists yet. Members are initialised in the order of the header, not of this list.
PluginTypeManager::PluginTypeManager (DataModule& dm)
    : crashedPluginsFile (getAppSupportFile ("CrashedPlugs.xml")),
      pluginListFile (openPluginListFile()),
      hiddenPlugins (hiddenPluginsType),
      dataModule (dm),
      nonHiDpiAwarePlugins (nonHiDpiAwareType)
{
    // LV2 stands where AudioUnit stands on other systems: first, as the platform's own format.
    formatManager.addFormat (lv2UserBundles.createFormat().release());
    // The format manager takes ownership of each format added and deletes it, hence the bare
    // pointers.
    formatManager.addFormat (new juce::VSTPluginFormat());
    formatManager.addFormat (new juce::VST3PluginFormat());

    // A bundle left out is listed among the failed plug-ins, where the plug-in manager shows it.
    for (const auto& r : lv2UserBundles.getRefusedBundles())
        pluginListFile->saveScanResult (juce::LV2PluginFormat::getFormatName(), r.bundle.getFullPathName(), {},
                                        PluginListFile::ScanOutcome::scanned);
}

PluginTypeManager::~PluginTypeManager()
{
    const auto ownList = knownPlugins.createXml()->toString();

    pluginListFile->update ([this, &ownList] (juce::PropertySet& properties)
    {
        // Compared inside the update, against what the file holds at that moment. If the file held
        // list A when read and the scanner has since stored B, the texts differ and B stays; if it
        // still holds A, the list from memory replaces it. When no list was ever read, a stored
        // one differs from the empty text and also stays.
        if (properties.getValue (PluginListFile::knownPluginListKey) == knownListAsRead)
            properties.setValue (PluginListFile::knownPluginListKey, ownList);
    });
}

juce::File PluginTypeManager::getHiddenPluginsFile()            { return getAppSupportFile ("HiddenPlugins.xml"); }
juce::File PluginTypeManager::getNonHiDpiAwarePluginsFile()     { return getAppSupportFile ("NonHighDpiAwarePlugins.xml"); }

std::unique_ptr<PluginListFile> PluginTypeManager::openPluginListFile()
{
    return std::make_unique<PluginListFile>();
}

void PluginTypeManager::loadPluginList()
{
    // This deletes the previous object, so a reference obtained from getPluginListFile before this
    // call must not be used afterwards. The same holds for takeScanResults.
    pluginListFile = openPluginListFile();
    const auto& properties = pluginListFile->getProperties();

    if (auto xml = properties.getXmlValue (PluginListFile::knownPluginListKey))
    {
        knownPlugins.clear();
        knownPlugins.clearBlacklistedFiles();
        knownPlugins.recreateFromXml (*xml);
    }

    // This must be the file's own text, taken as stored and not made from knownPlugins: the next
    // step may drop types, and a text made from the shortened list would not match the file at the
    // end, so the list would not be written back.
    knownListAsRead = properties.getValue (PluginListFile::knownPluginListKey);

    removeMissingPluginTypes();
    readRecentPlugins();

    hiddenPlugins = readTree (getHiddenPluginsFile(), hiddenPlugins);
    // One attribute for each marked plug-in: read with the budget of files made of such lists, so that
    // a list the program wrote itself is never set aside as damaged however many plug-ins it marks.
    nonHiDpiAwarePlugins = readTree (getNonHiDpiAwarePluginsFile(), nonHiDpiAwarePlugins, BoundedXmlReader::valueTreeBudget());

    // Sent last, so that listeners find all the lists already renewed.
    sendChangeMessage();
}

void PluginTypeManager::takeScanResults (const juce::String& formatName, const juce::StringArray& files)
{
    pluginListFile = openPluginListFile();
    const auto& properties = pluginListFile->getProperties();
    // The file is read into a separate list, so that types the user removed here do not come back
    // with files that were not scanned.
    juce::KnownPluginList scanned;

    if (auto xml = properties.getXmlValue (PluginListFile::knownPluginListKey))
        scanned.recreateFromXml (*xml);

    for (auto& file : files)
    {
        const auto isOfFile = [&file, &formatName] (const juce::PluginDescription& type)
        {
            // The format is compared too, since a type of another format may carry the same path
            // and must stay.
            return type.fileOrIdentifier == file && type.pluginFormatName == formatName;
        };

        // getTypes returns a copy of the array, so types can be removed during the loop. Removing
        // all of the file's types first also drops those it no longer contains: if it had A and B
        // and the scan found B and C, the list ends with B and C.
        for (const auto& type : knownPlugins.getTypes())
            if (isOfFile (type))
                knownPlugins.removeType (type);

        for (const auto& type : scanned.getTypes())
            if (isOfFile (type))
                knownPlugins.addType (type);

        if (scanned.getBlacklistedFiles().contains (file))
            knownPlugins.addToBlacklist (file);
        else
            knownPlugins.removeFromBlacklist (file);
    }

    // The scanner's list counts as read: what this list wants of it is taken, so at the end this list
    // is written back over it, as after a read.
    knownListAsRead = properties.getValue (PluginListFile::knownPluginListKey);
}

void PluginTypeManager::readRecentPlugins()
{
    recentPlugins.clear();

    for (int i = 0; i < maxRecentPlugins; ++i)
    {
        const auto id = pluginListFile->getProperties().getValue (recentPluginKeyPrefix + juce::String (i));

        // Empty slots are skipped and the rest close up: values under 0 and 2 become entries 0 and
        // 1.
        if (id.isNotEmpty())
            recentPlugins.add (id);
    }
}

std::unique_ptr<juce::AudioPluginInstance> PluginTypeManager::createPluginInstance (const juce::PluginDescription& description,
                                                                                     double sampleRate, int blockSize,
                                                                                     juce::String& error)
{
    // Plug-ins are created, and destroyed, on the message thread.
    JUCE_ASSERT_MESSAGE_THREAD
    return formatManager.createPluginInstance (description, sampleRate, blockSize, error);
}

juce::AudioPluginFormat* PluginTypeManager::findFormat (const juce::String& formatName) const
{
    // The returned format still belongs to the format manager; the name must match exactly,
    // including case.
    for (auto* format : formatManager.getFormats())
        if (format->getName() == formatName)
            return format;

    return nullptr;
}

bool PluginTypeManager::doesPluginStillExist (const juce::PluginDescription& description)
{
    auto* format = findFormat (description.pluginFormatName);
    return format != nullptr && format->doesPluginStillExist (description);
}

void PluginTypeManager::removeMissingPluginTypes()
{
    // This loop too runs over a copy, which makes the removal inside it possible.
    for (const auto& type : knownPlugins.getTypes())
        if (! doesPluginStillExist (type))
            knownPlugins.removeType (type);
}

//==============================================================================
void PluginTypeManager::addRecentPlugin (const juce::String& typeIdentifier)
{
    // A type already listed keeps its place and nothing is saved. With A B C D E, adding C changes
    // nothing, while adding F gives F A B C D.
    if (recentPlugins.contains (typeIdentifier))
        return;

    recentPlugins.insert (0, typeIdentifier);

    while (recentPlugins.size() > maxRecentPlugins)
        recentPlugins.remove (recentPlugins.size() - 1);

    // Through the shared file's update, so that what the scanner wrote meanwhile is kept.
    pluginListFile->update ([this] (juce::PropertySet& properties)
    {
        for (int i = 0; i < recentPlugins.size(); ++i)
            properties.setValue (recentPluginKeyPrefix + juce::String (i), recentPlugins[i]);
    });
}

//==============================================================================
bool PluginTypeManager::isPluginHidden (const juce::PluginDescription& description) const
{
    // Entries are found by the full identifier string, so setPluginHidden must be given the text
    // that createIdentifierString makes, or the mark is not found here.
    return hiddenPlugins.isValid()
        && hiddenPlugins.getChildWithProperty (hiddenPluginIdAttribute, description.createIdentifierString()).isValid();
}

void PluginTypeManager::setPluginHidden (const juce::String& typeIdentifier, bool hide)
{
    // Looking first keeps one entry for each type: hiding twice adds one child, and showing a type
    // that is not hidden removes nothing.
    auto existing = hiddenPlugins.getChildWithProperty (hiddenPluginIdAttribute, typeIdentifier);

    if (hide && ! existing.isValid())
        hiddenPlugins.appendChild (juce::ValueTree (hiddenPluginType, { { hiddenPluginIdAttribute, typeIdentifier } }), nullptr);
    else if (! hide && existing.isValid())
        hiddenPlugins.removeChild (existing, nullptr);

    if (hiddenPlugins.isValid())
        writeTree (hiddenPlugins, getHiddenPluginsFile());

    // The plug-in menu follows the known list's change messages.
    knownPlugins.sendChangeMessage();
}

void PluginTypeManager::startThumbnailCheck()
{
    databaseController.startThumbnailCheck();
}

//==============================================================================
juce::Identifier PluginTypeManager::getHighDpiKey (const juce::PluginDescription& description)
{
    // A hash of 0x1f gives "plug1f". Only the file or identifier is hashed, so several types in
    // one plug-in file share a key and therefore the mark.
    return highDpiKeyPrefix + juce::String::toHexString (description.fileOrIdentifier.hashCode64());
}

bool PluginTypeManager::isPluginHighDpiAware (const juce::PluginDescription& description) const
{
    // Only the presence of the attribute counts; the false stored by setPluginHighDpiAware is not
    // read. A plug-in without an entry is taken as aware.
    return ! nonHiDpiAwarePlugins.hasProperty (getHighDpiKey (description));
}

void PluginTypeManager::setPluginHighDpiAware (const juce::PluginDescription& description, bool isAware)
{
    if (isAware)
        nonHiDpiAwarePlugins.removeProperty (getHighDpiKey (description), nullptr);
    else
        nonHiDpiAwarePlugins.setProperty (getHighDpiKey (description), false, nullptr);

    writeTree (nonHiDpiAwarePlugins, getNonHiDpiAwarePluginsFile());
}

//==============================================================================
juce::ValueTree PluginTypeManager::readTree (const juce::File& file, const juce::ValueTree& fallback,
                                             const BoundedXmlReader::Budget& budget)
{
    // An empty file holds no entries, as a missing one: no damage to set aside or tell about.
    if (auto xml = PerUserXmlFile::readUnlessEmpty (file, {}, budget))
        return juce::ValueTree::fromXml (*xml);

    // Callers pass the list they hold, so when the reader gives no XML the present marks stay, or
    // the constructor's empty tree on a first load.
    return fallback;
}

void PluginTypeManager::writeTree (const juce::ValueTree& tree, const juce::File& file)
{
    // An invalid tree yields no XML, and the file is then left as it is.
    if (auto xml = tree.createXml())
        xml->writeTo (file);
}
