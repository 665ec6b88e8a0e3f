/*
 * Checks that several PluginListFile objects can change one file without undoing each other's
 * work, and how updates deal with broken content, a failed save and repeated scans. Each object
 * keeps its own copy of the values, which may fall behind the file until it reloads or updates.
 * The tests therefore change the file through one object and mostly look at it through another or
 * a new one.
 */
#include <gtest/gtest.h>

#include "processors/PluginListFile.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
    // Two objects on one file stand for the program and the scanner process.
    struct PluginListFileTest  : public ::testing::Test
    {
        ~PluginListFileTest() override    { file.deleteFile(); }

        // Only a free name is chosen here and no file is made, so a test starts without one; the
        // test that puts a folder in its place relies on that.
        juce::File file = juce::File::createTempFile ("Plugins.xml");
    };

    TEST_F (PluginListFileTest, AnUpdateNeverWritesBackValuesTheOtherSideChangedSinceTheyWereRead)
    {
        PluginListFile program (file), scanner (file);
        ASSERT_TRUE (program.update ([] (juce::PropertySet& p) { p.setValue (PluginListFile::knownPluginListKey, "old"); }));

        scanner.reload();
        ASSERT_TRUE (scanner.update ([] (juce::PropertySet& p) { p.setValue (PluginListFile::knownPluginListKey, "new"); }));

        // The program still holds "old" in memory; its own change must not bring it back.
        EXPECT_EQ (program.getProperties().getValue (PluginListFile::knownPluginListKey), "old");
        ASSERT_TRUE (program.update ([] (juce::PropertySet& p) { p.setValue ("RecentPlugin0", "some type"); }));

        // A new object has nothing in memory from before, so it shows what was really saved: the
        // scanner's "new" next to the program's own key.
        PluginListFile reader (file);
        EXPECT_EQ (reader.getProperties().getValue (PluginListFile::knownPluginListKey), "new");
        EXPECT_EQ (reader.getProperties().getValue ("RecentPlugin0"), "some type");
        EXPECT_EQ (program.getProperties().getValue (PluginListFile::knownPluginListKey), "new");
    }

    TEST_F (PluginListFileTest, ReloadingDropsValuesTheOtherSideRemoved)
    {
        PluginListFile program (file), scanner (file);
        ASSERT_TRUE (scanner.update ([] (juce::PropertySet& p) { p.setValue (PluginListFile::failedPluginListKey, "<FAILEDPLUGINS/>"); }));
        program.reload();
        ASSERT_TRUE (program.getProperties().containsKey (PluginListFile::failedPluginListKey));

        ASSERT_TRUE (scanner.update ([] (juce::PropertySet& p) { p.removeValue (PluginListFile::failedPluginListKey); }));
        // The removed value is still in this object's memory, so a reload that merely added what
        // the file holds would keep it.
        program.reload();
        EXPECT_FALSE (program.getProperties().containsKey (PluginListFile::failedPluginListKey));
    }

    TEST_F (PluginListFileTest, AnUnreadableFileIsReplacedByTheUpdate)
    {
        ASSERT_TRUE (file.replaceWithText ("not xml"));

        PluginListFile listFile (file);
        // Content that cannot be parsed does not make the update fail; the new value is saved over
        // it.
        ASSERT_TRUE (listFile.update ([] (juce::PropertySet& p) { p.setValue ("key", "value"); }));

        EXPECT_EQ (PluginListFile (file).getProperties().getValue ("key"), "value");
    }

    TEST_F (PluginListFileTest, AFailedUpdateLeavesNothingToBeWrittenLater)
    {
        {
            PluginListFile listFile (file);

            // A folder in the file's place makes the save fail.
            ASSERT_TRUE (file.createDirectory());
            EXPECT_FALSE (listFile.update ([] (juce::PropertySet& p) { p.setValue ("key", "value"); }));
            // With the folder gone a save could work again, so a change still pending in the
            // object would create the file at the end of this scope.
            ASSERT_TRUE (file.deleteRecursively());
        }

        EXPECT_FALSE (file.exists()) << "the dropped change is not saved when the object goes";
    }

    TEST_F (PluginListFileTest, AFileScannedAgainWithoutACrashIsNoLongerBlacklisted)
    {
        PluginListFile listFile (file);
        const juce::String plugin ("/plugins/Flaky.vst3"), other ("/plugins/Crasher.vst3");

        juce::OwnedArray<juce::PluginDescription> found;
        auto* type = found.add (new juce::PluginDescription());
        type->name = type->descriptiveName = "Flaky";
        type->pluginFormatName = "VST3";
        type->fileOrIdentifier = plugin;

        // Reads the file through a new object at each call, so the result is what was saved;
        // without a stored list it is empty. Sorting puts Crasher before Flaky, whichever crashed
        // first.
        auto blacklist = [&]
        {
            juce::KnownPluginList known;

            if (auto xml = PluginListFile (file).getProperties().getXmlValue (PluginListFile::knownPluginListKey))
                known.recreateFromXml (*xml);

            auto files = known.getBlacklistedFiles();
            files.sort (false);
            return files;
        };

        ASSERT_TRUE (listFile.saveScanResult ("VST3", plugin, {}, PluginListFile::ScanOutcome::crashed));
        ASSERT_TRUE (listFile.saveScanResult ("VST3", other, {}, PluginListFile::ScanOutcome::crashed));
        ASSERT_TRUE (listFile.saveScanResult ("VST3", plugin, {}, PluginListFile::ScanOutcome::crashed));
        EXPECT_EQ (blacklist(), juce::StringArray (other, plugin)) << "listed once";

        // A scan that succeeds takes only its own file off the blacklist: of Crasher and Flaky,
        // Crasher stays.
        ASSERT_TRUE (listFile.saveScanResult ("VST3", plugin, found, PluginListFile::ScanOutcome::scanned));
        EXPECT_EQ (blacklist(), juce::StringArray (other));
    }
}
