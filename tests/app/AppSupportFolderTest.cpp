/*
 * Checks where the program's support folder lies and how file names are resolved in it. These
 * tests create real folders under the home directory, which the test program's main points to a
 * temporary one.
 */
#include <gtest/gtest.h>

#include "app/AppSupportFolder.h"

namespace
{
    TEST (AppSupportFolder, LivesInTheUsersConfigFolder)
    {
        auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
        EXPECT_EQ (getAppSupportFolder(), home.getChildFile (".config/tarnwick/Velmora 2"));
    }

    TEST (AppSupportFolder, CreatesTheFoldersOfANameButNotTheFile)
    {
        auto file = getAppSupportFile ("LevelOne/LevelTwo/file.xml");

        // Parent folders are made on asking for the path; the file itself is left to whoever
        // writes it.
        EXPECT_EQ (file, getAppSupportFolder().getChildFile ("LevelOne/LevelTwo/file.xml"));
        EXPECT_TRUE (getAppSupportFolder().getChildFile ("LevelOne/LevelTwo").isDirectory());
        EXPECT_FALSE (file.exists());

        getAppSupportFolder().getChildFile ("LevelOne").deleteRecursively();
    }

    TEST (AppSupportFolder, ALeadingSlashNamesTheSameFile)
    {
        EXPECT_EQ (getAppSupportFile ("/CrashLogs/debuglog.log"), getAppSupportFile ("CrashLogs/debuglog.log"));
        EXPECT_TRUE (getAppSupportFolder().getChildFile ("CrashLogs").isDirectory());
    }
}
