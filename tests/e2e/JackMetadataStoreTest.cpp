// JACK's metadata store left without a region after a server's stop makes every JACK client of the user die
// as it opens; the test kit removes such a store, and only such a store, before it starts anything.

#include "support/JackMetadataStore.h"

#include <gtest/gtest.h>

#include <map>

using velmora::test::JackMetadataStore;

namespace
{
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
        { "a whole store",                          { { "__db.001", 352255 }, { "__db.002", 40959 }, { "__db.003", 49151 }, { "metadata.db", 12288 } }, false, false },
        { "an empty lock region, no pool region",   { { "__db.001", 352255 }, { "__db.002", 0 }, { "metadata.db", 12288 } },                         false, true },
        { "the pool region missing",                { { "__db.001", 352255 }, { "__db.002", 40959 }, { "metadata.db", 12288 } },                     false, true },
        { "the environment's own region empty",     { { "__db.001", 0 }, { "__db.002", 40959 }, { "__db.003", 49151 } },                             false, true },
        { "a store being made right now",           { { "__db.001", 352255 }, { "__db.002", 0 } },                                                   true,  false },
        { "no environment yet, only the database",  { { "metadata.db", 12288 } },                                                                    false, false },
    };
}

TEST (E2eJackMetadataStore, OnlyAStoreWithARegionMissingOrEmptyAndLeftSoIsRemoved)
{
    for (const auto& c : storeCases)
    {
        SCOPED_TRACE (c.what);
        juce::TemporaryFile place;
        const auto folder = place.getFile();
        ASSERT_TRUE (folder.createDirectory().wasOk());

        for (const auto& [name, size] : c.fileSizes)
        {
            // An empty file is made as such: writing no bytes deletes the file.
            juce::MemoryBlock bytes ((size_t) size, true);
            auto file = folder.getChildFile (name);
            ASSERT_TRUE (size == 0 ? file.create().wasOk() : file.replaceWithData (bytes.getData(), bytes.getSize()));

            if (! c.changedJustNow)
                ASSERT_TRUE (file.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::minutes (5)));
        }

        if (! c.changedJustNow)
            ASSERT_TRUE (folder.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::minutes (5)));

        const auto said = JackMetadataStore::removeIfBroken (folder);

        EXPECT_EQ (folder.exists(), ! c.removed);
        EXPECT_EQ (said.isNotEmpty(), c.removed) << said;
        folder.deleteRecursively();
    }
}
