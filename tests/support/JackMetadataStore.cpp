/*
 * Judges a store by the presence and size of three region files, then deletes it or changes its
 * folder's permissions. The two functions without parameters apply this to the folder of the real
 * user id; for uid 0 both put a plain file there instead.
 */
#include "support/JackMetadataStore.h"

#include <iostream>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora::test
{

namespace
{
    // The environment's own regions: the environment, its locks and its memory pool.
    constexpr const char* regionNames[] = { "__db.001", "__db.002", "__db.003" };

    juce::StringArray findFaults (const juce::File& folder)
    {
        juce::StringArray faults;

        for (auto* name : regionNames)
        {
            const auto region = folder.getChildFile (name);

            if (! region.existsAsFile())
                faults.add (juce::String (name) + " missing");
            else if (region.getSize() == 0)
                faults.add (juce::String (name) + " empty");
        }

        return faults;
    }

    bool isSuperuser()      { return getuid() == 0; }

    // Without write permission on the folder (0550) its entries cannot be deleted, though the
    // files in it still open as their own modes allow. removeStore() sets 0750 first because its
    // own deletions need it.
    constexpr auto keptPermissions = S_IRUSR | S_IXUSR | S_IRGRP | S_IXGRP;
    constexpr auto usualPermissions = S_IRWXU | S_IRGRP | S_IXGRP;

    /** Removes a store, kept or not, and its files: processes that have its regions mapped keep them. */
    bool removeStore (const juce::File& folder, const juce::Array<juce::File>& files)
    {
        ::chmod (folder.getFullPathName().toRawUTF8(), usualPermissions);

        for (const auto& file : files)
            file.deleteFile();

        return folder.deleteFile();
    }
}

juce::File JackMetadataStore::getFolder()
{
    return juce::File ("/dev/shm/jack_db-" + juce::String ((int) getuid()));
}

bool JackMetadataStore::keep (const juce::File& folder)
{
    // A read-only folder takes no new files, so keeping a store that lacks a region would leave it
    // that way.
    if (! folder.isDirectory() || ! findFaults (folder).isEmpty())
        return false;

    return ::chmod (folder.getFullPathName().toRawUTF8(), keptPermissions) == 0;
}

juce::String JackMetadataStore::removeIfBroken (const juce::File& folder, int quietMs)
{
    // A folder without __db.001 is left alone, whatever the state of the other two regions.
    if (! folder.isDirectory() || ! folder.getChildFile (regionNames[0]).exists())
        return {};

    const auto faults = findFaults (folder);

    if (faults.isEmpty())
        return {};

    const auto files = folder.findChildFiles (juce::File::findFiles, false);
    auto lastChange = folder.getLastModificationTime();

    for (const auto& file : files)
        lastChange = juce::jmax (lastChange, file.getLastModificationTime());

    // The newest change counts, the folder's own included: with quietMs 2000, a change 1500 ms ago
    // spares the store and one 2500 ms ago does not.
    if (juce::Time::getCurrentTime() - lastChange < juce::RelativeTime::milliseconds (quietMs))
        return {};

    // The next client makes a whole store.
    removeStore (folder, files);
    return "JACK's metadata store " + folder.getFullPathName() + " was broken (" + faults.joinIntoString (", ")
           + ") and is removed";
}

bool JackMetadataStore::block (const juce::File& folder)
{
    if (folder.isDirectory() && ! removeStore (folder, folder.findChildFiles (juce::File::findFiles, false)))
        return false;

    // create() also succeeds when something is already there, so a second call does no harm, and
    // existsAsFile() rules out a folder made again in between.
    return folder.create().wasOk() && folder.existsAsFile();
}

void JackMetadataStore::removeTheUsersStoreIfBroken()
{
    if (isSuperuser())
    {
        block (getFolder());
        return;
    }

    if (auto removed = removeIfBroken (getFolder()); removed.isNotEmpty())
        std::cerr << removed << std::endl;
}

void JackMetadataStore::keepTheUsersStore()
{
    if (isSuperuser())
        block (getFolder());
    else
        keep (getFolder());
}

} // namespace velmora::test
