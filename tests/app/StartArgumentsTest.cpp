/*
 * Pins how the command line text becomes a project path and a splash screen choice, and which
 * paths then count as a project to open. Parsing and checking are separate steps: the first works
 * on text alone, so its paths need not exist, while the second looks at real entries made in a
 * temporary folder.
 */
#include <gtest/gtest.h>

#include "app/StartArguments.h"

#include <sys/stat.h>

// The command line is one text, as the framework joins a start's arguments (one holding a blank quoted).
TEST (StartArguments, TheWholeTextIsReadAndAPathMustComeFirst)
{
    struct Case { const char* commandLine; const char* project; bool noSplash; };

    // Two rules explain the rows. Quotes are dropped wherever they stand, and the remaining text
    // is a project only if it then starts with a path. The splash screen is suppressed by a
    // lower-case "splash" anywhere in the text: "nosplash" and the folder "splash screens" both
    // count, "Splash" does not.
    const Case cases[] = {
        { "",                                                 "",                                           false },
        { "splash",                                           "",                                           true },
        { "nosplash",                                         "",                                           true },
        { "Splash",                                           "",                                           false },
        { "NOSPLASH",                                         "",                                           false },
        { "/shows/a.rack2",                                   "/shows/a.rack2",                             false },
        { "\"/shows/a b.rack2\"",                             "/shows/a b.rack2",                           false },
        { "/shows/a b.rack2",                                 "/shows/a b.rack2",                           false },
        { "\"/shows/a \"b\".rack2\"",                         "/shows/a b.rack2",                           false },
        { "\"\"/shows/a.rack2",                               "/shows/a.rack2",                             false },
        // A path takes the whole rest of the text, whatever follows it.
        { "/shows/a.rack2 splash",                            "/shows/a.rack2 splash",                      true },
        { "/shows/a.rack2 --e2e-test-port=4711",              "/shows/a.rack2 --e2e-test-port=4711",        false },
        { "\"/shows/a b.rack2\" \"/shows/c.rack2\"",          "/shows/a b.rack2 /shows/c.rack2",            false },
        { "\"/shows/splash screens/a.rack2\"",                "/shows/splash screens/a.rack2",              true },
        // Any other first character names no project, wherever a path stands after it.
        { "splash /shows/a.rack2",                            "",                                           true },
        { "--e2e-test-port=4711 \"/shows/quoted.rack2\"",     "",                                           false },
        { "relative.rack2 /shows/first.rack2",                "",                                           false },
        { " /shows/a.rack2",                                  "",                                           false },
    };

    for (auto& c : cases)
    {
        StartArguments arguments (c.commandLine);
        // A File without a path has an empty full path name, so the rows without a project compare
        // with "".
        EXPECT_EQ (arguments.getProjectFile().getFullPathName(), juce::String (c.project)) << c.commandLine;
        EXPECT_EQ (arguments.suppressesSplashScreen(), c.noSplash) << c.commandLine;
    }

    // The home folder differs between machines, so these two cases are built at run time and stay
    // out of the table.
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    EXPECT_EQ (StartArguments ("~/show.rack2").getProjectFile(), home.getChildFile ("show.rack2"));
    EXPECT_EQ (StartArguments ("\"~/my show.rack2\"").getProjectFile(), home.getChildFile ("my show.rack2"));
}

TEST (StartArguments, OnlyARegularFileIsAProjectToOpen)
{
    const juce::TemporaryFile folderName;
    const auto folder = folderName.getFile();
    ASSERT_TRUE (folder.createDirectory());

    const auto show = folder.getChildFile ("show.rack2");
    ASSERT_TRUE (show.replaceWithText ("project"));
    EXPECT_EQ (StartArguments::checkProjectFile (show), "");

    // A named pipe exists and is no directory, yet opening one to read can block until a writer
    // comes. The check has to look at the type of the entry, not just its existence.
    const auto pipe = folder.getChildFile ("pipe.rack2");
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
    EXPECT_EQ (StartArguments::checkProjectFile (pipe), "\"" + pipe.getFullPathName() + "\" is not a project file.");

    const auto subFolder = folder.getChildFile ("folder.rack2");
    ASSERT_TRUE (subFolder.createDirectory());
    EXPECT_TRUE (StartArguments::checkProjectFile (subFolder).endsWith ("is not a project file."));

    EXPECT_EQ (StartArguments::checkProjectFile (folder.getChildFile ("gone.rack2")),
               "The project file \"" + folder.getChildFile ("gone.rack2").getFullPathName() + "\" does not exist.");

    // One that cannot be read is still a project to open: the project manager says why it cannot load it.
    const auto locked = folder.getChildFile ("locked.rack2");
    ASSERT_TRUE (locked.replaceWithText ("project"));
    // Mode 0 takes away the right to read the file but leaves its type visible, so the expected
    // empty message shows that the check does not depend on the file's contents being readable.
    ASSERT_EQ (::chmod (locked.getFullPathName().toRawUTF8(), 0), 0);
    EXPECT_EQ (StartArguments::checkProjectFile (locked), "");

    ::chmod (locked.getFullPathName().toRawUTF8(), 0600);
    // The folder still holds entries, and a plain delete does not remove a directory that is not
    // empty.
    folder.deleteRecursively();
}
