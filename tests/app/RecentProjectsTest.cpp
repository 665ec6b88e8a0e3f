/*
 * Checks how RecentProjects orders, limits, stores and restores its list. The tests fill it
 * through add(), then look at the tree in memory, at the XML on disk, or at a second object that
 * reads the same file. They share the one file named by getListFile(), so the fixture deletes it
 * after each test.
 */
#include <gtest/gtest.h>

#include "app/RecentProjects.h"

namespace
{
    struct RecentProjectsList  : public ::testing::Test
    {
        ~RecentProjectsList() override  { RecentProjects::getListFile().deleteFile(); }

        static juce::File project (int n)  { return juce::File ("/shows/Show" + juce::String (n) + ".rack2"); }

        static juce::StringArray pathsInFile()
        {
            // A file that is missing or does not parse gives an empty array, so callers check the
            // size before they index.
            juce::StringArray paths;
            if (auto xml = juce::parseXML (RecentProjects::getListFile()))
            {
                EXPECT_EQ (xml->getTagName(), "RecentProjectsTree");
                for (auto* e : xml->getChildWithTagNameIterator ("ProjectFile"))
                    paths.add (e->getStringAttribute ("file"));
            }
            return paths;
        }
    };
}

TEST_F (RecentProjectsList, NewestFirstWithoutDuplicatesAndAtMostTen)
{
    RecentProjects recent;

    for (int i = 1; i <= 11; ++i)
        recent.add (project (i));

    EXPECT_EQ (recent.getTree().getNumChildren(), 10);
    EXPECT_EQ (recent.getFile (0), project (11));
    // Eleven adds into ten places: Show11 is at 0, Show2 at 9, and Show1 fell off the end.
    EXPECT_EQ (recent.getFile (9), project (2)) << "the first one saved is gone";

    recent.add (project (5));
    EXPECT_EQ (recent.getTree().getNumChildren(), 10);
    EXPECT_EQ (recent.getFile (0), project (5));
    // Show5 stood at index 6 and moves to the front instead of being added twice, so the count
    // stays at ten.
    EXPECT_EQ (recent.getFile (1), project (11));

    // The list object is still alive here, so add() itself must have written the file.
    auto paths = pathsInFile();
    ASSERT_EQ (paths.size(), 10);
    EXPECT_EQ (paths[0], project (5).getFullPathName());
    // The search starts at index 1, past the entry just found at the front.
    EXPECT_EQ (paths.indexOf (project (5).getFullPathName(), false, 1), -1);
}

TEST_F (RecentProjectsList, TheListComesBackFromItsFileAndOutOfRangeGivesNoFile)
{
    {
        RecentProjects recent;
        recent.add (project (1));
        recent.add (project (2));
    }

    RecentProjects reread;
    EXPECT_EQ (reread.getFile (0), project (2));
    EXPECT_EQ (reread.getFile (1), project (1));
    EXPECT_EQ (reread.getFile (2), juce::File());
    EXPECT_EQ (reread.getFile (-1), juce::File());
}

TEST_F (RecentProjectsList, AMalformedFileStartsAnEmptyList)
{
    ASSERT_TRUE (RecentProjects::getListFile().replaceWithText ("<RecentProjectsTree><ProjectFile"));
    RecentProjects recent;
    EXPECT_EQ (recent.getTree().getNumChildren(), 0);
}

// An empty file is an empty list and no damage: it stays where it is, and nothing is set aside; a
// malformed one is set aside beside it.
TEST_F (RecentProjectsList, AnEmptyFileStartsAnEmptyListAndOnlyAMalformedOneIsSetAside)
{
    const auto file = RecentProjects::getListFile();
    const auto setAside = [&] { return file.getParentDirectory().findChildFiles (juce::File::findFiles, false, file.getFileName() + ".damaged-*"); };

    // Copies that tests before this one set aside.
    for (auto& copy : setAside())
        copy.deleteFile();

    for (const auto* text : { "", "  \r\n\t " })
    {
        ASSERT_TRUE (file.replaceWithText (text));
        RecentProjects recent;
        EXPECT_EQ (recent.getTree().getNumChildren(), 0);
        EXPECT_TRUE (file.existsAsFile());
        EXPECT_TRUE (setAside().isEmpty());
    }

    ASSERT_TRUE (file.replaceWithText ("<RecentProjectsTree><ProjectFile"));
    RecentProjects recent;
    EXPECT_EQ (recent.getTree().getNumChildren(), 0);
    EXPECT_EQ (setAside().size(), 1);

    for (auto& copy : setAside())
        copy.deleteFile();
}
