// JACK's metadata store left without a region after a server's stop makes every JACK client of the user die
// as it opens; the test kit removes such a store, and only such a store, before it starts anything. For the
// superuser it puts an empty file in the store's place, so that no store is made at all.

#include "support/JackMetadataStore.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include <unistd.h>

using velmora::test::JackMetadataStore;

namespace
{
    /** A folder of files of the given sizes, last changed long ago unless changedJustNow. */
    juce::File makeStore (const juce::File& folder, const std::map<const char*, int>& fileSizes, bool changedJustNow = false)
    {
        folder.createDirectory();

        for (const auto& [name, size] : fileSizes)
        {
            // An empty file is made as such: writing no bytes deletes the file.
            juce::MemoryBlock bytes ((size_t) size, true);
            auto file = folder.getChildFile (name);
            EXPECT_TRUE (size == 0 ? file.create().wasOk() : file.replaceWithData (bytes.getData(), bytes.getSize()));

            if (! changedJustNow)
                EXPECT_TRUE (file.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::minutes (5)));
        }

        if (! changedJustNow)
            EXPECT_TRUE (folder.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::minutes (5)));

        return folder;
    }

    const std::map<const char*, int> wholeStore { { "__db.001", 352255 }, { "__db.002", 40959 }, { "__db.003", 49151 }, { "metadata.db", 12288 } };

    // The lock region empty and the pool's missing: a store being made, or a broken one once left so.
    const std::map<const char*, int> brokenStore { { "__db.001", 352255 }, { "__db.002", 0 } };

    struct StoreCase
    {
        const char* what;
        std::map<const char*, int> fileSizes;
        bool changedJustNow;
        bool removed;
    };

    // The broken one seen in a test run: the environment's region whole, the lock region empty, the pool's missing.
    const StoreCase storeCases[] =
    {
        { "a whole store",                          wholeStore,                                                                                       false, false },
        { "an empty lock region, no pool region",   { { "__db.001", 352255 }, { "__db.002", 0 }, { "metadata.db", 12288 } },                         false, true },
        { "the pool region missing",                { { "__db.001", 352255 }, { "__db.002", 40959 }, { "metadata.db", 12288 } },                     false, true },
        { "the environment's own region empty",     { { "__db.001", 0 }, { "__db.002", 40959 }, { "__db.003", 49151 } },                             false, true },
        { "a store being made right now",           brokenStore,                                                                                      true,  false },
        { "no environment yet, only the database",  { { "metadata.db", 12288 } },                                                                    false, false },
    };
}

TEST (E2eJackMetadataStore, OnlyAStoreWithARegionMissingOrEmptyAndLeftSoIsRemoved)
{
    for (const auto& c : storeCases)
    {
        SCOPED_TRACE (c.what);
        juce::TemporaryFile place;
        const auto folder = makeStore (place.getFile(), c.fileSizes, c.changedJustNow);

        const auto said = JackMetadataStore::removeIfBroken (folder);

        EXPECT_EQ (folder.exists(), ! c.removed);
        EXPECT_EQ (said.isNotEmpty(), c.removed) << said;
        folder.deleteRecursively();
    }
}

TEST (E2eJackMetadataStore, AWholeStoreIsKeptFromRemovalABrokenOneIsNot)
{
    juce::TemporaryFile wholePlace, brokenPlace;
    const auto whole = makeStore (wholePlace.getFile(), wholeStore);
    const auto broken = makeStore (brokenPlace.getFile(), brokenStore);

    EXPECT_TRUE (JackMetadataStore::keep (whole));
    EXPECT_FALSE (JackMetadataStore::keep (broken));

    // What a jackd's stop does to the store: the superuser is not held back by the folder's permissions.
    if (getuid() != 0)
    {
        EXPECT_FALSE (whole.getChildFile ("__db.002").deleteFile());
        EXPECT_TRUE (whole.getChildFile ("__db.002").existsAsFile());
    }

    EXPECT_TRUE (broken.getChildFile ("__db.002").deleteFile());

    // A kept store that breaks all the same is removed.
    ::truncate (whole.getChildFile ("__db.003").getFullPathName().toRawUTF8(), 0);
    EXPECT_TRUE (whole.getChildFile ("__db.003").setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::minutes (5)));
    EXPECT_TRUE (JackMetadataStore::removeIfBroken (whole).isNotEmpty());
    EXPECT_FALSE (whole.exists());
    broken.deleteRecursively();
}

TEST (E2eJackMetadataStore, ABlockedPlaceHoldsAnEmptyFileThatNeitherRemovalNorKeepingTouches)
{
    struct BlockCase { const char* what; std::function<void (const juce::File&)> make; };
    const BlockCase cases[] =
    {
        { "nothing there",      [] (const juce::File&) {} },
        { "a whole store",      [] (const juce::File& place) { makeStore (place, wholeStore); } },
        { "a broken store",     [] (const juce::File& place) { makeStore (place, brokenStore); } },
        { "a kept store",       [] (const juce::File& place) { JackMetadataStore::keep (makeStore (place, wholeStore)); } },
        { "already blocked",    [] (const juce::File& place) { place.create(); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::TemporaryFile temporary;
        const auto place = temporary.getFile();
        c.make (place);

        EXPECT_TRUE (JackMetadataStore::block (place));
        EXPECT_TRUE (place.existsAsFile());
        EXPECT_EQ (place.getSize(), 0);

        EXPECT_TRUE (JackMetadataStore::removeIfBroken (place).isEmpty());
        EXPECT_FALSE (JackMetadataStore::keep (place));
        EXPECT_TRUE (place.existsAsFile());
        place.deleteFile();
    }
}
