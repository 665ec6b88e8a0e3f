/*
 * Runs SettingsFile against a temporary folder made for each test, with juce::PropertiesFile as a
 * second reader and writer of the same XML. Changed values stay in memory until save() or the
 * destructor writes them, so the tests save or close a scope before they look at the disk. Reports
 * of damage go to one static handler by way of the message loop: a test that counts them first
 * drains old ones into an empty handler, then installs its own, and drains again before it checks.
 */
#include <gtest/gtest.h>

#include "app/PerUserXmlFile.h"
#include "app/SettingsFile.h"
#include "app/DispatchMessages.h"

#include <sys/stat.h>

namespace
{
    struct SettingsFileTest  : public ::testing::Test
    {
        SettingsFileTest()   { folder.createDirectory(); }
        ~SettingsFileTest() override
        {
            // Whatever is still queued is delivered while the folder exists, and is not left for
            // the next test.
            velmora::test::dispatchMessages();
            folder.deleteRecursively();
        }

        // Declared before the file, whose initialiser uses it; members are built in the order of
        // their declaration.
        juce::File folder { juce::File::createTempFile ("settings") };
        juce::File file { folder.getChildFile ("AudioMidiSettings.xml") };
    };
}

TEST_F (SettingsFileTest, ReadsAndWritesTheFrameworksLayout)
{
    juce::XmlElement setup ("DEVICESETUP");
    setup.setAttribute ("deviceType", "JACK");
    // The brackets, ampersand and quotes must survive escaping inside an XML value that is itself
    // stored in the settings XML.
    setup.createNewChildElement ("CHANNEL")->setAttribute ("name", "in <1> & \"2\"");

    {
        // The framework writes the file first, so the values read below come from its layout and
        // not from our own writer.
        juce::PropertiesFile framework (file, getSettingsFileOptions());
        framework.setValue ("AudioMidiSettings", &setup);
        framework.setValue ("text", "a \"quoted\" <text> & more\nlines");
        framework.setValue ("number", 42);
        ASSERT_TRUE (framework.save());
    }

    {
        SettingsFile ours (file);
        EXPECT_EQ (ours.getValue ("text"), "a \"quoted\" <text> & more\nlines");
        EXPECT_EQ (ours.getIntValue ("number"), 42);
        auto xml = ours.getXmlValue ("AudioMidiSettings");
        ASSERT_NE (xml, nullptr);
        // With false the attributes must also stand in the same order.
        EXPECT_TRUE (xml->isEquivalentTo (&setup, false));
        EXPECT_FALSE (ours.needsToBeSaved());

        ours.setValue ("number", 43);
        EXPECT_TRUE (ours.needsToBeSaved());
    }   // saved when it goes

    // Now the other direction: the framework reads what our class wrote, both the changed number
    // and the values that were only carried over.
    juce::PropertiesFile framework (file, getSettingsFileOptions());
    EXPECT_EQ (framework.getIntValue ("number"), 43);
    EXPECT_EQ (framework.getValue ("text"), "a \"quoted\" <text> & more\nlines");
    auto xml = framework.getXmlValue ("AudioMidiSettings");
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->isEquivalentTo (&setup, false));
}

TEST_F (SettingsFileTest, ALaterValueOfTheSameKeyWinsAndKeysKeepTheirCase)
{
    ASSERT_TRUE (file.replaceWithText ("<PROPERTIES><VALUE name=\"a\" val=\"1\"/><VALUE name=\"A\" val=\"3\"/>"
                                       "<VALUE name=\"a\" val=\"2\"/><VALUE val=\"no name\"/></PROPERTIES>"));
    SettingsFile settings (file);
    // Four entries leave two values: the second "a" replaces the first, "A" is a key of its own,
    // and the entry without a name is dropped.
    EXPECT_EQ (settings.getAllProperties().size(), 2);
    EXPECT_EQ (settings.getValue ("a"), "2");
    EXPECT_EQ (settings.getValue ("A"), "3");
}

TEST_F (SettingsFileTest, ADamagedFileStartsEmptyIsSetAsideAndIsReplacedByTheNextSave)
{
    // Reports that earlier tests left waiting go first.
    PerUserXmlFile::setReportHandler ([] (const juce::String&) {});
    velmora::test::dispatchMessages();

    juce::StringArray reports;
    PerUserXmlFile::setReportHandler ([&reports] (const juce::String& message) { reports.add (message); });

    // The opening tags are never closed and nest 40444 deep, so the text is malformed and would
    // also put a heavy load on a parser that recurses for each level.
    const auto deep = "<PROPERTIES><VALUE name=\"x\">" + juce::String::repeatedString ("<a>", 40444) + "</VALUE></PROPERTIES>";
    ASSERT_TRUE (file.replaceWithText (deep));

    {
        SettingsFile settings (file);
        EXPECT_EQ (settings.getAllProperties().size(), 0);
        settings.setValue ("after", "the damage");
        EXPECT_TRUE (settings.save());
    }

    velmora::test::dispatchMessages();
    PerUserXmlFile::setReportHandler (nullptr);
    // Loading and saving the damaged file together give a single report.
    EXPECT_EQ (reports.size(), 1);

    auto copies = folder.findChildFiles (juce::File::findFiles, false, "AudioMidiSettings.xml.damaged-*");
    ASSERT_EQ (copies.size(), 1);
    // The copy set aside holds the damaged text unchanged, so nothing the user had is lost when
    // the next save writes a new file.
    EXPECT_EQ (copies[0].loadFileAsString(), deep);
    EXPECT_EQ (SettingsFile (file).getValue ("after"), "the damage");
}

// A file that holds nothing has no values: it is no damage, so it is neither set aside nor told, and the
// next save writes the values into it.
TEST_F (SettingsFileTest, AnEmptyFileStartsEmptyInItsPlaceWithoutAReport)
{
    PerUserXmlFile::setReportHandler ([] (const juce::String&) {});
    velmora::test::dispatchMessages();

    juce::StringArray reports;
    PerUserXmlFile::setReportHandler ([&reports] (const juce::String& message) { reports.add (message); });

    for (auto* text : { "", " \r\n\t" })
    {
        ASSERT_TRUE (file.replaceWithText (text));

        SettingsFile settings (file);
        EXPECT_EQ (settings.getAllProperties().size(), 0);
        EXPECT_TRUE (settings.reload()) << "nothing was damaged";
        // Loading and reloading leave the file's text as it was; only the save below changes it.
        EXPECT_EQ (file.loadFileAsString(), text);
        settings.setValue ("after", "empty");
        EXPECT_TRUE (settings.save());
        // A second object reads the file while the first is still alive, so the value must already
        // have been written by save().
        EXPECT_EQ (SettingsFile (file).getValue ("after"), "empty");
    }

    velmora::test::dispatchMessages();
    PerUserXmlFile::setReportHandler (nullptr);
    EXPECT_TRUE (reports.isEmpty()) << reports.joinIntoString ("\n");
    EXPECT_TRUE (folder.findChildFiles (juce::File::findFiles, false, "*.damaged-*").isEmpty());
}

TEST_F (SettingsFileTest, OnlyTheOwnerCanReadTheFileNewOldOrSavedAgain)
{
    // Gives the permission bits alone, or -1 when the file cannot be examined, which no expected
    // mode equals.
    auto modeOf = [] (const juce::File& f) {
        struct stat info {};
        return ::stat (f.getFullPathName().toRawUTF8(), &info) == 0 ? (int) (info.st_mode & 0777) : -1;
    };

    // Made under a permissive mask, as a desktop session may have.
    const auto oldMask = ::umask (0);

    {
        SettingsFile settings (file);
        settings.setValue ("red_secret", "stage secret");
        ASSERT_TRUE (settings.save());
    }

    EXPECT_EQ (modeOf (file), 0600) << "written readable by others";

    // A file an earlier version left open to everyone is closed when read, and stays so when saved.
    ASSERT_EQ (::chmod (file.getFullPathName().toRawUTF8(), 0644), 0);
    {
        SettingsFile settings (file);
        // Checked before any save, so the constructor alone must have narrowed the mode from 0644
        // to 0600.
        EXPECT_EQ (modeOf (file), 0600) << "left readable by others";
        EXPECT_EQ (settings.getValue ("red_secret"), "stage secret");
        settings.setValue ("red_secret", "another");
        ASSERT_TRUE (settings.save());
        EXPECT_EQ (modeOf (file), 0600);
    }

    ::umask (oldMask);
    EXPECT_EQ (SettingsFile (file).getValue ("red_secret"), "another");
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false).size(), 1) << "a temporary file was left behind";
}
