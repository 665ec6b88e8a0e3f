/*
 * Checks how a PluginTypeManager loads, filters and saves its lists of known, recent, hidden and
 * non-high-DPI plug-ins. Tests of the known and recent lists write the list file through a
 * separate PluginListFile, standing in for the scanner process, and then build a manager that
 * loads it. Tests of the other two lists change a manager and then parse the file it wrote, or
 * load a second manager from it. Order matters: a file has to be written before
 * makeLoadedManager() runs, and some results reach the disk only when the manager is destroyed.
 */
#include <gtest/gtest.h>

#include "processors/PluginTypeManager.h"
#include "processors/TestProcessor.h"

using processortest::ProcessorFixture;

namespace
{
    // Joins the text without escaping, so name and file must not contain quotes, ampersands or
    // angle brackets. The id is written in hex: 7 gives "7", 26 would give "1a".
    juce::String typeXml (const juce::String& format, const juce::String& file, const juce::String& name, int uniqueId = 7)
    {
        return "<PLUGIN name=\"" + name + "\" format=\"" + format + "\" file=\"" + file
             + "\" uniqueId=\"" + juce::String::toHexString (uniqueId) + "\"/>";
    }

    // An empty array gives a valid root element with no children, which is a list without plug-ins
    // rather than a missing one.
    juce::String knownListXml (const juce::StringArray& types)
    {
        return "<KNOWNPLUGINS>" + types.joinIntoString ({}) + "</KNOWNPLUGINS>";
    }

    /** What another process (the scanner) writes into "Plugins.xml". */
    void writeAsScanner (const std::function<void (juce::PropertySet&)>& change)
    {
        // ASSERT_TRUE returns from this helper only, so after a failed write the calling test is
        // marked as failed but still runs on.
        ASSERT_TRUE (PluginListFile().update (change));
    }

    // Builds a new PluginListFile on each call, so the text does not come from an object that a
    // test or manager already holds.
    juce::String readKnownListText()
    {
        return PluginListFile().getProperties().getValue (PluginListFile::knownPluginListKey);
    }

    /** Each test starts without any of the manager's files. */
    class PluginTypeManagerTest  : public ProcessorFixture
    {
    protected:
        void SetUp() override
        {
            for (auto file : { PluginListFile::getDefaultFile(), PluginTypeManager::getHiddenPluginsFile(),
                               PluginTypeManager::getNonHiDpiAwarePluginsFile() })
                file.deleteFile();
        }

        // Loading is a separate step after construction, so the files must already hold what the
        // test wants the manager to see.
        std::unique_ptr<PluginTypeManager> makeLoadedManager()
        {
            auto manager = std::make_unique<PluginTypeManager> (getDataModule());
            manager->loadPluginList();
            return manager;
        }

        // Only picks an unused path with this suffix. Nothing exists there until a test creates
        // it, and the destructor deletes it again.
        juce::TemporaryFile vst3Bundle { ".vst3" };
    };

    TEST_F (PluginTypeManagerTest, KeepsOnlyTypesThatAnInstalledFormatStillFinds)
    {
        // A VST3 plug-in is a folder and an LV2 plug-in a URI: neither is taken for a missing file.
        ASSERT_TRUE (vst3Bundle.getFile().createDirectory());
        const auto bundlePath = vst3Bundle.getFile().getFullPathName();

        writeAsScanner ([&] (juce::PropertySet& p)
        {
            // Two entries should survive: the folder that exists and the LV2 URI that is
            // installed. "Foo" points at the existing folder, so only its format name can rule it
            // out. Its id is 8 because JUCE treats two types with the same file and id as
            // duplicates, and with the default 7 it would clash with "Bundle".
            p.setValue (PluginListFile::knownPluginListKey, knownListXml ({
                typeXml ("VST3", bundlePath, "Bundle"),
                typeXml ("LV2", "urn:dragonfly:room", "Installed LV2"),
                typeXml ("VST3", "/nowhere/Gone.vst3", "Deleted since the scan"),
                typeXml ("LV2", "urn:velmora:not-installed", "Unknown URI"),
                typeXml ("VST", "/nowhere/gone.so", "Deleted VST"),
                typeXml ("AudioUnit", "/nowhere/Reverb.component", "From another system"),
                typeXml ("Foo", bundlePath, "Unknown format", 8) }));
        });

        auto manager = makeLoadedManager();

        juce::StringArray kept;
        for (const auto& type : manager->getKnownPlugins().getTypes())
            kept.add (type.name);

        // Sorting makes the comparison independent of the order in which the list returns its
        // types.
        kept.sort (false);
        EXPECT_EQ (kept.joinIntoString (", "), "Bundle, Installed LV2");
    }

    TEST_F (PluginTypeManagerTest, ReadsTheRecentListInKeyOrderSkippingEmptyKeys)
    {
        writeAsScanner ([] (juce::PropertySet& p)
        {
            p.setValue ("RecentPlugin0", "VST3-First-1-2");
            // The gap sits between two filled keys, so a reader that stopped at the first empty
            // value would lose the third entry.
            p.setValue ("RecentPlugin1", juce::String());
            p.setValue ("RecentPlugin2", "LV2-Third-3-4");
        });

        EXPECT_EQ (makeLoadedManager()->getRecentPlugins(), juce::StringArray ({ "VST3-First-1-2", "LV2-Third-3-4" }));
    }

    TEST_F (PluginTypeManagerTest, TheRecentListKeepsFiveAndIsSavedWithoutLosingTheScannersList)
    {
        auto manager = makeLoadedManager();

        // Six additions of one id are more than the list can hold. Without the check for
        // duplicates it would fill up with five copies instead of one.
        for (int i = 0; i < 6; ++i)
            manager->addRecentPlugin ("VST3-Same-1-1");

        EXPECT_EQ (manager->getRecentPlugins(), juce::StringArray ("VST3-Same-1-1"));

        // The scanner writes its list while the program runs.
        writeAsScanner ([] (juce::PropertySet& p)
        {
            p.setValue (PluginListFile::knownPluginListKey, knownListXml ({ typeXml ("LV2", "urn:dragonfly:room", "Scanned") }));
        });

        // Newest comes first, so after Other5 the order is 5, 4, 3, 2, 1 and "Same", now in sixth
        // place, drops out.
        for (int i = 1; i <= 5; ++i)
            manager->addRecentPlugin ("VST3-Other" + juce::String (i) + "-1-1");

        const juce::StringArray expected { "VST3-Other5-1-1", "VST3-Other4-1-1", "VST3-Other3-1-1",
                                           "VST3-Other2-1-1", "VST3-Other1-1-1" };
        EXPECT_EQ (manager->getRecentPlugins(), expected);

        // The manager is still alive here, so the recent keys must have been saved by
        // addRecentPlugin() itself and not by the destructor.
        PluginListFile file;
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ (file.getProperties().getValue ("RecentPlugin" + juce::String (i)), expected[i]);

        // This list was written after the manager loaded. It survives only if saving the recent
        // entries leaves the other keys in the file as they are on disk.
        EXPECT_TRUE (file.getProperties().getValue (PluginListFile::knownPluginListKey).contains ("Scanned"));
    }

    TEST_F (PluginTypeManagerTest, DestroyingWritesTheKnownListBackWithoutTheTypesThatAreGone)
    {
        writeAsScanner ([] (juce::PropertySet& p)
        {
            p.setValue (PluginListFile::knownPluginListKey, knownListXml ({ typeXml ("LV2", "urn:dragonfly:room", "Kept"),
                                                                           typeXml ("VST3", "/nowhere/Gone.vst3", "Gone") }));
        });

        // Destroys the manager at once, so its final write is finished before the file is read
        // below.
        makeLoadedManager().reset();

        auto xml = juce::parseXML (readKnownListText());
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (xml->getNumChildElements(), 1);
        EXPECT_EQ (xml->getChildElement (0)->getStringAttribute ("name"), "Kept");
    }

    TEST_F (PluginTypeManagerTest, DestroyingNeverOverwritesAListTheScannerWroteAfterTheLastLoad)
    {
        // The manager loads an empty list, so if its destructor wrote that back, the later entry
        // would vanish.
        writeAsScanner ([] (juce::PropertySet& p) { p.setValue (PluginListFile::knownPluginListKey, knownListXml ({})); });
        auto manager = makeLoadedManager();

        const auto newerList = knownListXml ({ typeXml ("LV2", "urn:dragonfly:room", "Found by a later scan") });
        writeAsScanner ([&] (juce::PropertySet& p) { p.setValue (PluginListFile::knownPluginListKey, newerList); });

        manager.reset();
        // Compares the exact text, so even a rewrite with the same plug-in but other attributes or
        // layout would fail.
        EXPECT_EQ (readKnownListText(), newerList);
    }

    TEST_F (PluginTypeManagerTest, HidingIsKeptInItsFileOnceAndReadBack)
    {
        juce::PluginDescription type;
        type.pluginFormatName = "VST3";
        type.name = "Hidden";
        type.fileOrIdentifier = "/plugins/Hidden.vst3";
        // The same string serves as the argument for hiding and as the expected "plugid" in the
        // file, while isPluginHidden() gets the description and has to arrive at the same id.
        const auto id = type.createIdentifierString();

        {
            auto manager = makeLoadedManager();
            manager->setPluginHidden (id, true);
            manager->setPluginHidden (id, true);
            // Hiding the same id twice must leave one entry, not two.
            EXPECT_EQ (manager->getHiddenPlugins().getNumChildren(), 1);
            EXPECT_TRUE (manager->isPluginHidden (type));
        }

        auto xml = juce::parseXML (PluginTypeManager::getHiddenPluginsFile());
        ASSERT_NE (xml, nullptr);
        EXPECT_TRUE (xml->hasTagName ("HiddenPlugins"));
        ASSERT_EQ (xml->getNumChildElements(), 1);
        EXPECT_EQ (xml->getChildElement (0)->getStringAttribute ("plugid"), id);
        // The file is expected to use CRLF line ends on whatever platform the test runs.
        EXPECT_TRUE (PluginTypeManager::getHiddenPluginsFile().loadFileAsString().contains ("\r\n"));

        auto manager = makeLoadedManager();
        EXPECT_TRUE (manager->isPluginHidden (type));

        // Showing a type that is not hidden still rewrites the file.
        PluginTypeManager::getHiddenPluginsFile().deleteFile();
        // The file was just deleted, so it can only come back from what the manager holds in
        // memory. The id hidden earlier must still be there, as showing another id does not touch
        // it.
        manager->setPluginHidden ("VST3-Other-1-2", false);
        EXPECT_TRUE (PluginTypeManager::getHiddenPluginsFile().existsAsFile());
        EXPECT_TRUE (manager->isPluginHidden (type));
    }

    // A malformed file is set aside; an empty one is read as a missing one and stays. Neither hides
    // anything.
    TEST_F (PluginTypeManagerTest, AMalformedOrEmptyHiddenFileHidesNothing)
    {
        const auto file = PluginTypeManager::getHiddenPluginsFile();
        juce::PluginDescription type;
        type.pluginFormatName = "LV2";
        type.fileOrIdentifier = "urn:any";

        struct Case { const char* text; bool setAside; };

        // Only the truncated XML counts as damaged. A file with nothing but a line break is
        // treated like an empty one.
        for (const auto& c : { Case { "<HiddenPlugins><plugin", true }, Case { "", false }, Case { "\r\n", false } })
        {
            SCOPED_TRACE (juce::String (c.text).quoted().toStdString());
            ASSERT_TRUE (file.replaceWithText (c.text));
            const auto manager = makeLoadedManager();
            EXPECT_FALSE (manager->isPluginHidden (type));
            EXPECT_EQ (manager->getHiddenPlugins().getNumChildren(), 0);

            const auto copies = file.getParentDirectory().findChildFiles (juce::File::findFiles, false, "HiddenPlugins.xml.damaged-*");
            EXPECT_EQ (copies.size(), c.setAside ? 1 : 0);
            // A file that was set aside is gone from its old path, so reading it gives an empty
            // string. The other two cases must keep their text unchanged.
            EXPECT_EQ (file.loadFileAsString(), c.setAside ? juce::String() : juce::String (c.text));

            // The next case counts the copies again. One left over from the malformed case would
            // break the expected count of 0 for the empty file.
            for (auto& copy : copies)
                copy.deleteFile();
        }
    }

    TEST_F (PluginTypeManagerTest, TheNonHighDpiListIsWrittenUnderTheFilesHashAndReadBack)
    {
        juce::PluginDescription type;
        type.pluginFormatName = "VST";
        type.fileOrIdentifier = "/usr/lib/vst/Old.so";

        makeLoadedManager()->setPluginHighDpiAware (type, false);

        auto xml = juce::parseXML (PluginTypeManager::getNonHiDpiAwarePluginsFile());
        ASSERT_NE (xml, nullptr);
        EXPECT_TRUE (xml->hasTagName ("nonHiDpiAwarePluginsList"));
        // Repeats the key calculation here, so a change to the stored key format shows up as a
        // failure. Each character is added after multiplying by 101, wrapping at 64 bits. For "/u"
        // that is 47 * 101 + 117 = 4864, or hex 1300, giving the key "plug1300".
        juce::uint64 hash = 0;
        for (auto c : type.fileOrIdentifier)
            hash = hash * 101 + (juce::uint64) c;

        const auto key = "plug" + juce::String::toHexString ((juce::int64) hash);
        ASSERT_TRUE (xml->hasAttribute (key));
        // The fallback is true, so only a stored false value can pass.
        EXPECT_FALSE (xml->getBoolAttribute (key, true));

        auto manager = makeLoadedManager();
        EXPECT_FALSE (manager->isPluginHighDpiAware (type));
        manager->setPluginHighDpiAware (type, true);
        // The first manager still exists while the new one loads, so the change must have reached
        // the file during the call above.
        EXPECT_TRUE (makeLoadedManager()->isPluginHighDpiAware (type));
    }

    // The list holds an attribute for each marked plug-in, more than the per-user files' budget for one
    // element: the file the program wrote is read back whole, not set aside as damaged.
    TEST_F (PluginTypeManagerTest, ANonHighDpiListOfMoreThanAThousandPluginsIsReadBackWhole)
    {
        constexpr int numMarked = 1100;
        // The number makes each path different, so each type gets its own key in the file.
        const auto typeNumbered = [] (int i)
        {
            juce::PluginDescription type;
            type.pluginFormatName = "VST";
            type.fileOrIdentifier = "/usr/lib/vst/Old" + juce::String (i) + ".so";
            return type;
        };

        {
            auto manager = makeLoadedManager();

            for (int i = 0; i < numMarked; ++i)
                manager->setPluginHighDpiAware (typeNumbered (i), false);
        }

        const auto file = PluginTypeManager::getNonHiDpiAwarePluginsFile();
        auto xml = juce::parseXML (file);
        ASSERT_NE (xml, nullptr);
        // An exact count also shows that no two paths ended up under the same key, as that would
        // leave fewer attributes.
        ASSERT_EQ (xml->getNumAttributes(), numMarked);

        auto manager = makeLoadedManager();
        EXPECT_EQ (manager->getNonHiDpiAwarePlugins().getNumProperties(), numMarked);

        // Tests both ends of the list and the two entries on either side of 1024, where a cut-off
        // list would start to lose entries.
        for (int i : { 0, 1023, 1024, numMarked - 1 })
            EXPECT_FALSE (manager->isPluginHighDpiAware (typeNumbered (i))) << i;

        // Numbers 0 to 1099 were marked, so 1100 is the first one that was not. It must count as
        // aware, which shows that the lookup does not simply answer false.
        EXPECT_TRUE (manager->isPluginHighDpiAware (typeNumbered (numMarked)));
        EXPECT_TRUE (file.existsAsFile()) << "the file stays in its place";
        EXPECT_TRUE (file.getParentDirectory().findChildFiles (juce::File::findFiles, false, "NonHighDpiAwarePlugins.xml.damaged-*").isEmpty());
    }
}
