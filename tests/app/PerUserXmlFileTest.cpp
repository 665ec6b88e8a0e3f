/*
 * Checks what reading a per-user XML file returns, leaves on disk and reports when the file is
 * good, missing, empty, damaged or not a regular file. Each test puts its content at one path in a
 * temporary folder, calls PerUserXmlFile and compares the returned XML, the files left in the
 * folder and the messages that reached the report handler. Reports are collected only after the
 * message loop has run. The handler is set through a static function and would outlive a test, so
 * the fixture installs it at the start and removes it at the end.
 */
#include <gtest/gtest.h>

#include "app/PerUserXmlFile.h"
#include "app/DispatchMessages.h"

#include <sys/stat.h>

namespace
{
    struct PerUserXmlFileTest  : public ::testing::Test
    {
        PerUserXmlFileTest()
        {
            // createTempFile() only picks an unused name, so the folder has to be made before a
            // test can write into it.
            folder.createDirectory();
            PerUserXmlFile::setReportHandler ([this] (const juce::String& message) { reports.add (message); });
        }

        ~PerUserXmlFileTest() override
        {
            // The handler captures this fixture, so it is removed first. Messages still queued
            // then run while the members exist, and the folder goes last.
            PerUserXmlFile::setReportHandler (nullptr);
            velmora::test::dispatchMessages();
            folder.deleteRecursively();
        }

        juce::StringArray takeReports()
        {
            velmora::test::dispatchMessages();
            // Emptying the list makes each call return only what arrived since the one before, so
            // a second call can show that nothing more was told.
            return std::exchange (reports, {});
        }

        juce::Array<juce::File> damagedCopies() const
        {
            return folder.findChildFiles (juce::File::findFiles, false, file.getFileName() + ".damaged-*");
        }

        juce::File folder { juce::File::createTempFile ("per-user") };
        // Built from the folder, so it has to stay declared after it.
        juce::File file { folder.getChildFile ("KeyCommands.xml") };
        juce::StringArray reports;
    };
}

TEST_F (PerUserXmlFileTest, ADamagedFileIsKeptAsADatedCopyAndReportedOnce)
{
    // Three cases pass a null tag and must fail on their text alone. <OTHER/> is well-formed, and
    // only the tag asked for makes it count as damaged.
    struct Case { const char* what; juce::String text; const char* tag; };

    const Case cases[] = {
        { "truncated",        "<KEYMAPPINGS basedOnDefaults=\"1\"><MAPPING commandId=\"1\" descr", {} },
        { "deeply nested",    juce::String::repeatedString ("<a>", 40444) + juce::String::repeatedString ("</a>", 40444), {} },
        { "not XML",          "\x01\x02\x03 settings", {} },
        { "another document", "<OTHER/>", "KEYMAPPINGS" },
    };

    for (auto& c : cases)
    {
        ASSERT_TRUE (file.replaceWithText (c.text));
        // Measured now because the read takes the file away from this path.
        const auto bytes = file.getSize();

        EXPECT_EQ (PerUserXmlFile::read (file, c.tag), nullptr) << c.what;
        EXPECT_FALSE (file.exists()) << c.what;

        auto copies = damagedCopies();
        ASSERT_EQ (copies.size(), 1) << c.what;
        EXPECT_EQ (copies[0].getSize(), bytes) << c.what << ": the copy is the file as it was";
        EXPECT_TRUE (copies[0].getFileName().startsWith ("KeyCommands.xml.damaged-" + juce::Time::getCurrentTime().formatted ("%Y-")));

        auto told = takeReports();
        ASSERT_EQ (told.size(), 1) << c.what;
        EXPECT_TRUE (told[0].contains ("\"KeyCommands.xml\"")) << told[0];
        EXPECT_TRUE (told[0].contains (copies[0].getFullPathName())) << told[0];

        // The next read finds no file: nothing more to tell.
        EXPECT_EQ (PerUserXmlFile::read (file, c.tag), nullptr);
        EXPECT_TRUE (takeReports().isEmpty()) << c.what;
        // The next case expects exactly one copy, so this one must not stay behind.
        ASSERT_TRUE (copies[0].deleteFile());
    }
}

TEST_F (PerUserXmlFileTest, AGoodOrMissingFileIsLeftAloneAndCopiesNeverOverwriteEachOther)
{
    EXPECT_EQ (PerUserXmlFile::read (file), nullptr);
    EXPECT_FALSE (file.exists());

    ASSERT_TRUE (file.replaceWithText ("<KEYMAPPINGS basedOnDefaults=\"1\"/>"));
    auto xml = PerUserXmlFile::read (file, "KEYMAPPINGS");
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (file.existsAsFile());
    EXPECT_TRUE (takeReports().isEmpty());

    // Two damaged files within one second.
    const auto when = juce::Time::getCurrentTime();
    // Asking for a name creates nothing, so the first name is taken by writing to it. The second
    // call gets the same time, finds that name in use and has to add "-2".
    ASSERT_TRUE (PerUserXmlFile::getDamagedCopyName (file, when).replaceWithText ("first"));
    auto second = PerUserXmlFile::getDamagedCopyName (file, when);
    EXPECT_FALSE (second.exists());
    EXPECT_TRUE (second.getFileName().endsWith ("-2"));
}

TEST_F (PerUserXmlFileTest, ReportsWaitForTheHandler)
{
    PerUserXmlFile::setReportHandler (nullptr);
    ASSERT_TRUE (file.replaceWithText ("<KEYMAPPINGS"));
    EXPECT_EQ (PerUserXmlFile::read (file), nullptr);
    // The loop has run with no handler set. The report must be held, not dropped, because setting
    // a handler below has to deliver it.
    EXPECT_TRUE (takeReports().isEmpty());

    PerUserXmlFile::setReportHandler ([this] (const juce::String& message) { reports.add (message); });
    auto told = takeReports();
    ASSERT_EQ (told.size(), 1);
    EXPECT_TRUE (told[0].contains ("KeyCommands.xml"));
}

// A folder where the file belongs cannot be read either: it is told, naming the file, and left as it is
// with everything in it.
TEST_F (PerUserXmlFileTest, AFolderInTheFilesPlaceIsReportedAndLeftAlone)
{
    // create() also makes missing parent folders, which turns the path of KeyCommands.xml itself
    // into a folder.
    ASSERT_TRUE (file.getChildFile ("inside.txt").create());

    EXPECT_EQ (PerUserXmlFile::read (file, "KEYMAPPINGS"), nullptr);

    auto told = takeReports();
    ASSERT_EQ (told.size(), 1);
    EXPECT_TRUE (told[0].contains ("\"KeyCommands.xml\"")) << told[0];
    EXPECT_TRUE (told[0].contains ("folder")) << told[0];
    EXPECT_TRUE (file.getChildFile ("inside.txt").existsAsFile());
    EXPECT_TRUE (damagedCopies().isEmpty());
}

// A file that holds nothing is read as a missing one: not set aside, not told, left where it is. What
// holds anything else is read as usual, and damage is still set aside. A pipe in the file's place is
// never waited on.
TEST_F (PerUserXmlFileTest, AnEmptyFileReadsAsMissingWhenEmptinessMeansNothingStored)
{
    struct Case { const char* what; juce::String text; bool readsXml; bool setAside; };

    const Case cases[] = {
        { "no bytes",          "",                                      false, false },
        { "white space",       " \r\n\t \n",                        false, false },
        { "a document",        "<KEYMAPPINGS basedOnDefaults=\"1\"/>", true,  false },
        { "damaged",           "<KEYMAPPINGS basedOnDefaults",          false, true },
        { "blank, then damage", "\n\n<KEYMAPPINGS",                    false, true },
    };

    for (auto& c : cases)
    {
        ASSERT_TRUE (file.replaceWithText (c.text));

        EXPECT_EQ (PerUserXmlFile::readUnlessEmpty (file, "KEYMAPPINGS") != nullptr, c.readsXml) << c.what;
        EXPECT_EQ (damagedCopies().size(), c.setAside ? 1 : 0) << c.what;
        EXPECT_EQ (takeReports().size(), c.setAside ? 1 : 0) << c.what;
        EXPECT_EQ (file.existsAsFile(), ! c.setAside) << c.what;

        // Clears the copy of a damaged case, so that the count for the next case starts at zero.
        for (auto& copy : damagedCopies())
            copy.deleteFile();
    }

    // The last case has already moved the file away, and deleteFile() also returns true when there
    // is nothing to delete. The path must be free, since mkfifo() fails on an existing name.
    ASSERT_TRUE (file.deleteFile());
    // Opening a pipe that has no writer would normally block the reader, so a read that opened it
    // would hang the test here.
    ASSERT_EQ (::mkfifo (file.getFullPathName().toRawUTF8(), 0600), 0);
    EXPECT_EQ (PerUserXmlFile::readUnlessEmpty (file), nullptr) << "returned at all: the pipe was not read";
    EXPECT_EQ (takeReports().size(), 1) << "a pipe is no file to read";
}
