#include <gtest/gtest.h>

#include "app/DispatchMessages.h"
#include "processors/PluginPresetsFinder.h"

#include <map>
#include <mutex>

namespace
{
    juce::PluginDescription makeType (const juce::String& format, const juce::String& maker, const juce::String& name)
    {
        juce::PluginDescription type;
        type.pluginFormatName = format;
        type.manufacturerName = maker;
        type.name = name;
        type.descriptiveName = name + " (descriptive)";
        return type;
    }

    /** A user and a system preset folder of its own, and a finder on them that records its results. */
    struct PluginPresetsFinderTest  : public ::testing::Test
    {
        ~PluginPresetsFinderTest() override
        {
            finder.reset();
            root.deleteRecursively();
        }

        static void addFile (const juce::File& file)
        {
            ASSERT_TRUE (file.getParentDirectory().createDirectory());
            ASSERT_TRUE (file.replaceWithText ("preset"));
        }

        /** Queues the types and waits until every one was searched. */
        void search (std::initializer_list<juce::PluginDescription> types)
        {
            for (const auto& type : types)
                finder->queue (type);

            ASSERT_TRUE (velmora::test::dispatchMessagesUntil ([this] { return ! finder->isSearching(); }, 20000));
        }

        /** The paths of the files reported for the plug-in name, relative to the root and sorted (capitals first); absent when nothing was reported. */
        std::optional<juce::StringArray> resultFor (const juce::String& name)
        {
            std::scoped_lock lock (resultsLock);
            const auto found = results.find (name);

            if (found == results.end())
                return std::nullopt;

            juce::StringArray names;

            for (const auto& file : found->second)
                names.add (file.getRelativePathFrom (root));

            names.sort (false);
            return names;
        }

        const juce::File root { juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("presets", "") };
        const juce::File user { root.getChildFile ("user") };
        const juce::File system { root.getChildFile ("system") };

        std::mutex resultsLock;
        std::map<juce::String, juce::Array<juce::File>> results;

        std::unique_ptr<PluginPresetsFinder> finder { std::make_unique<PluginPresetsFinder> (user, system,
            [this] (const juce::PluginDescription& type, const juce::Array<juce::File>& files)
            {
                EXPECT_EQ (juce::Thread::getCurrentThread()->getThreadName(), "PresetFinderThread");
                std::scoped_lock lock (resultsLock);
                results[type.name].addArray (files);
            }) };
    };
}

//==============================================================================
// VST3 takes "*.vstpreset" at any depth of the plug-in's folder; other formats take every file; LV2 is
// not searched (its presets are programs).
TEST_F (PluginPresetsFinderTest, PatternFollowsTheFormat)
{
    for (const auto* name : { "Echo", "Old", "Lv" })
    {
        const auto folder = user.getChildFile ("Maker").getChildFile (name);
        addFile (folder.getChildFile ("a.vstpreset"));
        addFile (folder.getChildFile ("Factory/Deep/b.vstpreset"));
        addFile (folder.getChildFile ("notes.txt"));
    }

    search ({ makeType ("VST3", "Maker", "Echo"), makeType ("VST", "Maker", "Old"), makeType ("LV2", "Maker", "Lv") });

    EXPECT_EQ (resultFor ("Echo"), juce::StringArray ("user/Maker/Echo/Factory/Deep/b.vstpreset", "user/Maker/Echo/a.vstpreset"));
    EXPECT_EQ (resultFor ("Old"), juce::StringArray ("user/Maker/Old/Factory/Deep/b.vstpreset", "user/Maker/Old/a.vstpreset",
                                                     "user/Maker/Old/notes.txt"));
    EXPECT_EQ (resultFor ("Lv"), std::nullopt);
}

// The system folder is searched only when the user folder of the plug-in does not exist: an empty user
// folder gives an empty result; no folder anywhere gives none.
TEST_F (PluginPresetsFinderTest, SystemFolderOnlyWhenTheUserFolderIsMissing)
{
    for (const auto* name : { "Shadowed", "SystemOnly" })
        addFile (system.getChildFile ("Maker").getChildFile (name).getChildFile ("s.vstpreset"));

    ASSERT_TRUE (user.getChildFile ("Maker/Shadowed").createDirectory());

    search ({ makeType ("VST3", "Maker", "Shadowed"), makeType ("VST3", "Maker", "SystemOnly"), makeType ("VST3", "Maker", "Nowhere") });

    EXPECT_EQ (resultFor ("Shadowed"), juce::StringArray());
    EXPECT_EQ (resultFor ("SystemOnly"), juce::StringArray ("system/Maker/SystemOnly/s.vstpreset"));
    EXPECT_EQ (resultFor ("Nowhere"), std::nullopt);
}

// Names from a plug-in never lead out of the preset folders: a type whose maker or name is not a plain
// folder name is not searched, even where the path it would make exists.
TEST_F (PluginPresetsFinderTest, NamesThatLeaveThePresetFolderAreNotSearched)
{
    addFile (root.getChildFile ("secret/private.vstpreset"));
    addFile (user.getChildFile ("Maker/secret/private.vstpreset"));

    struct Case { const char* maker; const char* name; };
    const Case cases[] = { { "..", "secret" }, { "Maker/..", "secret" }, { "Maker", "../../secret" },
                           { "Maker", "..\\secret" }, { ".", "secret" }, { "", "secret" } };

    for (const auto& c : cases)
    {
        EXPECT_EQ (finder->findPresetFolder (makeType ("VST3", c.maker, c.name)), juce::File()) << c.maker << " " << c.name;
        search ({ makeType ("VST3", c.maker, c.name) });
    }

    EXPECT_EQ (resultFor ("secret"), std::nullopt);
    EXPECT_EQ (resultFor ("../../secret"), std::nullopt);

    for (const auto* good : { "Maker", "A.B", "a..b" })
        EXPECT_TRUE (PluginPresetsFinder::isSafeFolderName (good)) << good;
}

// A name that starts with "~" is a folder of that name inside the preset folder, not a home folder
// (the framework reads such a child as a path from a home).
TEST_F (PluginPresetsFinderTest, NamesWithATildeArePlainFolderNames)
{
    struct Case { const char* maker; const char* name; };
    const Case cases[] = { { "~", "Documents" }, { "~root", "Plug" }, { "Maker", "~" }, { "Maker", "~root" } };

    for (const auto& c : cases)
    {
        const auto folder = user.getFullPathName() + "/" + c.maker + "/" + c.name;
        addFile (juce::File (folder + "/p.vstpreset"));
        EXPECT_EQ (finder->findPresetFolder (makeType ("VST3", c.maker, c.name)), juce::File (folder)) << c.maker << " " << c.name;
    }

    search ({ makeType ("VST3", "~", "Documents") });
    EXPECT_EQ (resultFor ("Documents"), juce::StringArray ("user/~/Documents/p.vstpreset"));
}

// Types queued one after the other each get their own search, also after the thread went idle.
TEST_F (PluginPresetsFinderTest, EveryQueuedTypeIsSearchedAlsoAfterTheThreadEnded)
{
    for (int i = 0; i < 20; ++i)
        addFile (user.getChildFile ("Maker/P" + juce::String (i) + "/x.vstpreset"));

    for (int i = 0; i < 10; ++i)
        finder->queue (makeType ("VST3", "Maker", "P" + juce::String (i)));

    search ({});

    for (int i = 10; i < 20; ++i)
        search ({ makeType ("VST3", "Maker", "P" + juce::String (i)) });

    for (int i = 0; i < 20; ++i)
        EXPECT_EQ (resultFor ("P" + juce::String (i)), juce::StringArray ("user/Maker/P" + juce::String (i) + "/x.vstpreset")) << i;
}
