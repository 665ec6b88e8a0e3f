/*
 * Starts, quits, kills and restarts the program in a HOME of the test's own and checks what a run
 * leaves behind there: its settings, its debug log, its exit code and the boxes it shows. A test
 * seeds the settings file, starts the program, drives it through the test connection and then
 * reads the same files again. Since the HOME outlives a single run, a second start within a test
 * sees what the first one stored. Fixtures derived from the common one repeat the same steps over
 * tables of answers, previous runs and command lines. One helper asks the X server directly about
 * window states, and it has to connect after the display starts and before the program does.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sys/stat.h>
#include <xcb/xcb.h>

#include "support/AppDriver.h"
#include "ui/shell/VmSplashScreen.h"
#include "SettingsXml.h"
#include "SystemTestPlugins.h"

using velmora::test::AppDriver;
using velmora::test::SettingsXml;
using velmora::test::args;

namespace
{

    // A previous run that already answered the first-run question, so that no box gets in the way.
    const std::map<juce::String, juce::String> answeredBefore { { "CreatePluginThumnails", "0" } };

    /** Whether the shown top-level windows of a size ask the X server to keep them above the others (the
        "_NET_WM_STATE_ABOVE" state that the framework gives an always-on-top window as it makes it).

        The framework names a window's states only by atoms the server already has, which a window manager
        makes as it starts; the tests' servers have none, so these are made as this connects, before the
        program starts.
    */
    class WindowStates
    {
    public:
        // The interning creates the atoms on the server, so building this object is itself the
        // step that must come before the program starts.
        explicit WindowStates (const juce::String& display)
            : connection (xcb_connect (display.toRawUTF8(), nullptr)),
              state (intern ("_NET_WM_STATE")),
              above (intern ("_NET_WM_STATE_ABOVE"))
        {
        }

        ~WindowStates()     { xcb_disconnect (connection); }

        // Gives one entry for each shown top-level window of exactly this size, and an empty list
        // when none matches or the server gives no answer. Comparing the result with a one-element
        // list therefore also checks that exactly one such window exists.
        std::vector<bool> staysAbove (int width, int height)
        {
            std::vector<bool> states;
            // The children of the first screen's root are the top-level windows, as long as no
            // window manager has put them into frames of its own.
            const auto root = xcb_setup_roots_iterator (xcb_get_setup (connection)).data->root;
            auto* tree = xcb_query_tree_reply (connection, xcb_query_tree (connection, root), nullptr);

            if (tree == nullptr)
                return states;

            // The array lies inside the reply, so the tree may be freed only after the loop.
            const auto* windows = xcb_query_tree_children (tree);

            // The property is fetched only for windows that are shown and have the size. A window
            // that vanishes between the tree query and these checks gives null replies and drops
            // out as not shown.
            for (int i = 0; i < xcb_query_tree_children_length (tree); ++i)
                if (isShown (windows[i]) && hasSize (windows[i], width, height))
                    states.push_back (hasState (windows[i], above));

            // Replies from xcb are allocated with malloc and belong to the caller; the helpers
            // below free theirs in the same way.
            std::free (tree);
            return states;
        }

    private:
        // Returns the atom's number, or XCB_ATOM_NONE when the request fails. The 0 passed as the
        // "only if it exists" argument makes the server create an unknown name instead of
        // answering with none.
        xcb_atom_t intern (const char* name) const
        {
            auto* reply = xcb_intern_atom_reply (connection, xcb_intern_atom (connection, 0, (uint16_t) std::strlen (name), name), nullptr);
            const auto atom = reply != nullptr ? reply->atom : (xcb_atom_t) XCB_ATOM_NONE;
            // Freeing a null pointer does nothing, so a failed request needs no branch of its own.
            // The atom has been copied out of the reply before this.
            std::free (reply);
            return atom;
        }

        // Viewable means that the window and its ancestors are all mapped; a window that was
        // created but not yet shown does not count.
        bool isShown (xcb_window_t window) const
        {
            auto* attributes = xcb_get_window_attributes_reply (connection, xcb_get_window_attributes (connection, window), nullptr);
            const auto shown = attributes != nullptr && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
            std::free (attributes);
            return shown;
        }

        // Compares the size in pixels without the border, which X reports separately. No answer
        // counts as no match.
        bool hasSize (xcb_window_t window, int width, int height) const
        {
            auto* geometry = xcb_get_geometry_reply (connection, xcb_get_geometry (connection, window), nullptr);
            const auto matches = geometry != nullptr && geometry->width == width && geometry->height == height;
            std::free (geometry);
            return matches;
        }

        bool hasState (xcb_window_t window, xcb_atom_t wanted) const
        {
            // The first 0 leaves the property in place after reading. The last two numbers are
            // offset and length in units of 32 bits, so up to 64 atoms are read from the start of
            // the list.
            auto* reply = xcb_get_property_reply (connection, xcb_get_property (connection, 0, window, state, XCB_ATOM_ATOM, 0, 64), nullptr);
            auto found = false;

            // A window without the property still gets a reply, but with format 0, so the format
            // decides whether there are atoms to read.
            if (reply != nullptr && reply->format == 32)
            {
                const auto* atoms = static_cast<const xcb_atom_t*> (xcb_get_property_value (reply));
                // The length is in bytes and an atom takes four: 12 bytes are three atoms. Getting
                // the end pointer back from the search means that the wanted state is not among
                // them.
                found = std::find (atoms, atoms + xcb_get_property_value_length (reply) / 4, wanted) != atoms + xcb_get_property_value_length (reply) / 4;
            }

            std::free (reply);
            return found;
        }

        // Declared before the atoms because members are initialised in order of declaration, and
        // interning needs the open connection.
        xcb_connection_t* connection;
        xcb_atom_t state, above;
    };

    // GoogleTest builds a new fixture for each test, so neither the HOME nor the program is shared
    // between tests.
    struct StartUpShutDown  : public ::testing::Test
    {
        // A HOME of the test's own, so that settings can be laid out before the first start.
        juce::TemporaryFile homeName;
        // Must follow homeName, whose chosen name it takes. Only the name exists at this point;
        // SetUp makes the directory.
        juce::File home = homeName.getFile();
        AppDriver app;

        void SetUp() override    { ASSERT_TRUE (home.createDirectory()); }
        // Runs after a failed assertion too, so a test may stop with the program still running.
        // The program has to be gone before its HOME is deleted, or it could still write files
        // there during the deletion.
        void TearDown() override { app.kill(); app.waitForExit (AppDriver::exitTimeoutMs); home.deleteRecursively(); }

        // Has to match the directory that the program itself uses below HOME; otherwise seeded
        // settings would go unread and the checks would look at the wrong files.
        juce::File appSupportFile (const juce::String& name) const { return home.getChildFile (".config/tarnwick/Velmora 2/" + name); }
        juce::File settingsFile() const { return appSupportFile ("settings.xml"); }
        juce::File debugLog() const     { return appSupportFile ("CrashLogs/debuglog.log"); }

        // Looks at the settings file, not at the running program, so a value counts only once it
        // is on disk. An absent key gives no value, which differs from a key stored with empty
        // text: the tests use both cases.
        std::optional<juce::String> setting (const juce::String& key) const
        {
            return SettingsXml::get (settingsFile(), key);
        }

        // The default "splash" keeps the splash screen away; tests that want to see it pass an
        // empty list. The program gets the test's home as its HOME, so calling this again
        // continues from the files of the run before.
        void startOrFail (const juce::StringArray& args = { "splash" })
        {
            ASSERT_TRUE (app.start (args, home)) << app.getError() << app.getProgramOutput();

            // The connection opens while the program is still starting; commands run once it has.
            auto ready = app.send ("get-component-count");
            ASSERT_TRUE (ready.ok()) << ready.error << "\n" << app.getProgramOutput();
        }

        // For runs in which no question stands in the way of the quit. Where one does, the test
        // answers it and waits for the exit itself. A program that hangs and one that ends with an
        // error code give different failures.
        void quitCleanly()
        {
            ASSERT_TRUE (app.quit().ok());
            auto exitCode = app.waitForExit (AppDriver::exitTimeoutMs);
            ASSERT_TRUE (exitCode.has_value()) << "the program did not end after quit";
            EXPECT_EQ (*exitCode, 0) << app.getProgramOutput();
        }

        // Call this while no program is running, since a start reads the file and a running
        // program writes to it.
        void seedSettings (const std::map<juce::String, juce::String>& values)
        {
            SettingsXml::write (settingsFile(), values);
        }

        juce::String projectName()  { return app.send ("ProjectName").data["projectname"].toString(); }

        /** Lets what the last step posted, and what that posts in turn, arrive: every command is answered
            on the message thread, after what was posted before it. */
        void settle()
        {
            // One answer only proves that messages queued before it have run. Those may queue
            // more, so each further round follows such a chain one step deeper.
            for (int round = 0; round < 20; ++round)
                EXPECT_TRUE (app.send ("ProjectName").ok());
        }

        /** A project file holding nothing but its root, in the test's HOME, as the most recent project. */
        void writeRecentEmptyProject (const juce::String& name) const
        {
            const auto file = home.getChildFile (name);

            {
                // The inner block closes the stream before the path is recorded: the stream
                // buffers its output and writes the rest when it is destroyed.
                juce::FileOutputStream out (file);
                juce::ValueTree ("VelmoraProjectFile", { { "isTemplate", false } }).writeToStream (out);
            }

            const auto recent = appSupportFile ("RecentProjects.xml");
            // The HOME is new and the program has not run in it yet, so the settings directory has
            // to be made here.
            EXPECT_TRUE (recent.getParentDirectory().createDirectory());
            EXPECT_TRUE (recent.replaceWithText ("<RecentProjectsTree><ProjectFile file=\"" + file.getFullPathName() + "\"/></RecentProjectsTree>"));
        }
    };

    // Raw bytes, so that line ends can be checked exactly as written. A file that does not exist
    // gives an empty block.
    juce::MemoryBlock readBytes (const juce::File& file)
    {
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        return bytes;
    }

    // Each line feed must follow a carriage return: "a\r\nb\n" fails at index 4, because index 3
    // holds 'b'. The test for i == 0 rejects a leading line feed and keeps the look back inside
    // the block. Empty data passes, and so does a last line without an end.
    bool allLinesEndWithCrLf (const juce::MemoryBlock& bytes)
    {
        auto* data = static_cast<const char*> (bytes.getData());

        for (size_t i = 0; i < bytes.getSize(); ++i)
            if (data[i] == '\n' && (i == 0 || data[i - 1] != '\r'))
                return false;

        return true;
    }

    // The part of the header that is the same in each run, up to the time of the start. It serves
    // both to recognise a fresh log and to find where a new run begins in a kept one.
    const juce::String logHeaderStart = "\r\n" + juce::String::repeatedString ("*", 58) + "\r\nDebugLog\r\nLog started: ";

    //==============================================================================
    TEST_F (StartUpShutDown, AFirstStartKeepsItsBookkeepingAndLogsUntilACleanQuit)
    {
        startOrFail();

        // Nothing was seeded, so these values come from this first start. CrashCounter is expected
        // to be present with empty text, not "0", and the question is marked as asked although
        // nobody has answered it yet.
        EXPECT_EQ (setting ("AppVerionNumber"), juce::String ("57"));
        EXPECT_EQ (setting ("APPRUNNING"), juce::String ("1"));
        EXPECT_EQ (setting ("CrashCounter"), juce::String());
        EXPECT_EQ (setting ("AskedAboutPluginThumnails"), juce::String ("1"));

        auto log = readBytes (debugLog());
        auto text = log.toString();
        EXPECT_TRUE (text.startsWith (logHeaderStart)) << text;
        EXPECT_TRUE (text.endsWith ("m\r\n\r\n")) << text; // "... 8:02:21am", then the logger's own line end
        EXPECT_TRUE (allLinesEndWithCrLf (log));

        quitCleanly();

        // These two traces separate a clean quit from a crash: the running mark goes back to "0"
        // and the log is deleted, while its folder stays.
        EXPECT_EQ (setting ("APPRUNNING"), juce::String ("0"));
        EXPECT_FALSE (debugLog().exists());
        EXPECT_TRUE (debugLog().getParentDirectory().isDirectory());
    }

    // The button to click, then the values expected afterwards in the settings for creating and
    // for uploading images.
    struct FirstRunAnswer { const char* button; const char* create; const char* upload; };

    struct FirstRunQuestion  : public StartUpShutDown,
                               public ::testing::WithParamInterface<FirstRunAnswer> {};

    TEST_P (FirstRunQuestion, TheAnswerIsStoredAndTheQuestionNeverComesBack)
    {
        startOrFail();
        ASSERT_TRUE (app.waitForComponent (GetParam().button)) << "no first-run question";
        ASSERT_TRUE (app.click (GetParam().button).ok());
        quitCleanly();

        // Read after the program has ended, when the file no longer changes.
        EXPECT_EQ (setting ("CreatePluginThumnails"), juce::String (GetParam().create));
        EXPECT_EQ (setting ("UploadPluginThumnails"), juce::String (GetParam().upload));

        startOrFail();
        // Absence can only be shown by waiting a while, here 1.5 seconds. This button is part of
        // the question whichever answer was given before, so it stands for the whole box.
        EXPECT_FALSE (app.waitForComponent ("No thanks", 1500));
        quitCleanly();
    }

    INSTANTIATE_TEST_SUITE_P (Answers, FirstRunQuestion, ::testing::Values (
        FirstRunAnswer { "Create and contribute", "1", "1" },
        FirstRunAnswer { "Create only",           "1", "0" },
        FirstRunAnswer { "No thanks",             "0", "0" }));

    // The question keeps its own words when an image service is set.
    TEST_F (StartUpShutDown, TheQuestionAsksInItsOwnWords)
    {
        seedSettings ({ { "PluginImageServiceHost", "images.example.test" } });
        startOrFail();
        ASSERT_TRUE (app.waitForComponent ("Create only")) << "no first-run question";
        ASSERT_TRUE (app.staysVisible ("Create only")) << "the question closed again by itself";
        // With an empty component id the text is that of the whole box: its title, a full stop and
        // a blank, then the message.
        EXPECT_EQ (app.getText ({}, "Plugin Images"),
                   "Plugin Images. Velmora can create small images of your plugins so they are easier to recognise in the plugin menu.\n\n"
                   "Would you also like to help improve the shared image database by anonymously contributing these "
                   "images? No personal data is collected, and you can change this any time in the options.");
        quitCleanly();
    }

    TEST_F (StartUpShutDown, QuittingWithTheQuestionOpenDoesNotAskAgain)
    {
        startOrFail();
        ASSERT_TRUE (app.waitForComponent ("No thanks"));
        quitCleanly();

        // Leaving the question open stores no answer, not even a "0". The silence of the next
        // start therefore cannot come from a stored refusal.
        EXPECT_FALSE (setting ("CreatePluginThumnails").has_value());

        startOrFail();
        EXPECT_FALSE (app.waitForComponent ("No thanks", 1500));
        quitCleanly();
    }

    TEST_F (StartUpShutDown, WithWarnOnCloseTheUserConfirmsTheQuit)
    {
        seedSettings ({ { "CreatePluginThumnails", "0" }, { "WarnOnClose", "1" } });
        startOrFail();

        ASSERT_TRUE (app.quit().ok());
        ASSERT_TRUE (app.waitForComponent ("No", AppDriver::defaultTimeoutMs, "Quit?"));
        ASSERT_TRUE (app.staysVisible ("No", "Quit?")) << "\"Quit?\" closed again by itself";
        ASSERT_TRUE (app.click ("No", "Quit?").ok());

        // A wait that ends without an exit code means that the program is still running. After the
        // "No" the running mark must stay "1" too, as the run has not ended.
        EXPECT_FALSE (app.waitForExit (1500).has_value());
        EXPECT_EQ (setting ("APPRUNNING"), juce::String ("1"));

        ASSERT_TRUE (app.quit().ok());
        ASSERT_TRUE (app.waitForComponent ("Yes", AppDriver::defaultTimeoutMs, "Quit?"));
        ASSERT_TRUE (app.staysVisible ("Yes", "Quit?")) << "\"Quit?\" closed again by itself";
        ASSERT_TRUE (app.click ("Yes", "Quit?").ok());
        // Comparing with an optional holding 0 covers both failures: a timeout gives no value, and
        // an error gives another number.
        EXPECT_EQ (app.waitForExit (AppDriver::exitTimeoutMs), std::optional<int> (0));
        EXPECT_EQ (setting ("APPRUNNING"), juce::String ("0"));
    }

    TEST_F (StartUpShutDown, CtrlQQuits)
    {
        seedSettings (answeredBefore);
        startOrFail();
        ASSERT_TRUE (app.pressKey ("ctrl + Q").ok());
        EXPECT_EQ (app.waitForExit (AppDriver::exitTimeoutMs), std::optional<int> (0));
        // The missing log shows that the key takes the same clean way out as the quit command.
        EXPECT_FALSE (debugLog().exists());
    }

    //==============================================================================
    TEST_F (StartUpShutDown, AKilledRunLeavesItsLogAndTheNextStartCountsTheCrashAndTrimsTheLog)
    {
        seedSettings (answeredBefore);
        startOrFail();
        app.kill();
        // The process must be gone before its log is changed below, so that only the test writes
        // to the file.
        ASSERT_TRUE (app.waitForExit (AppDriver::exitTimeoutMs).has_value());

        ASSERT_TRUE (debugLog().existsAsFile());
        // A killed run has no chance to reset its mark, and this leftover "1" is what the next
        // start takes for a crash.
        EXPECT_EQ (setting ("APPRUNNING"), juce::String ("1"));

        // Grow the crashed run's log past the 128 KB that a start keeps.
        juce::String filler;
        // 200000 characters are well above the limit of 131072, so the next start has to cut. The
        // numbered lines let the checks below see where the cut was made.
        for (int i = 0; filler.length() < 200000; ++i)
            filler << "message " << i << " of the crashed run\r\n";
        // The null line-ending argument writes the text unchanged, so its "\r\n" line ends stay as
        // they are.
        debugLog().appendText (filler, false, false, nullptr);

        startOrFail();

        EXPECT_EQ (setting ("CrashCounter"), juce::String ("1"));

        auto text = readBytes (debugLog()).toString();
        // The last header belongs to the new run, and what lies before it is what was kept of the
        // crashed one. A position of 0 would mean that nothing was kept, and the checks below need
        // that part.
        auto newHeader = text.lastIndexOf (logHeaderStart);
        ASSERT_GT (newHeader, 0);
        EXPECT_LE (newHeader, 131072);
        // The kept part starts at a line break followed by a whole "message" line, so the cut
        // falls between lines. It also ends with a filler line: the newest part of the log is kept
        // and the oldest goes, the crashed run's header included.
        EXPECT_TRUE (text.startsWithChar ('\r') || text.startsWithChar ('\n'));
        EXPECT_TRUE (text.substring (0, newHeader).trimStart().startsWith ("message "));
        EXPECT_TRUE (text.substring (0, newHeader).endsWith (" of the crashed run\r\n"));

        quitCleanly();
        EXPECT_FALSE (debugLog().exists());
    }

    struct Bookkeeping
    {
        // Also becomes the test's name, which may hold only letters, digits and underscores.
        // Blanks and colons are replaced below; other punctuation would need adding there, and two
        // cases must not share a description.
        const char* description;
        std::map<juce::String, juce::String> before;
        // Only the keys listed here are compared; a key left out may have any value.
        std::map<juce::String, juce::String> after;
    };

    struct CrashBookkeeping  : public StartUpShutDown,
                               public ::testing::WithParamInterface<Bookkeeping> {};

    TEST_P (CrashBookkeeping, StartUpReadsHowThePreviousRunEnded)
    {
        auto before = GetParam().before;
        // Inserting into a map keeps keys that are already there, so a case could seed its own
        // answer to the first-run question.
        before.insert (answeredBefore.begin(), answeredBefore.end());
        seedSettings (before);

        startOrFail();

        for (auto& [key, value] : GetParam().after)
            EXPECT_EQ (setting (key), value) << GetParam().description << ": " << key;

        quitCleanly();
    }

    // With the current "57", a leftover running mark raises the counter, 2 to 3, and a clean quit
    // leaves it at 2. If a project was loading as well, 4 becomes 5 and OpenProjectOnStartup is
    // switched off, so the same project is not opened again. Any other version clears the old
    // count before the crash is counted: 9 becomes 1 after a crash and empty text after a clean
    // quit.
    INSTANTIATE_TEST_SUITE_P (PreviousRuns, CrashBookkeeping, ::testing::Values (
        Bookkeeping { "clean quit",
                      { { "AppVerionNumber", "57" }, { "APPRUNNING", "0" }, { "CrashCounter", "2" }, { "OpenProjectOnStartup", "1" } },
                      { { "CrashCounter", "2" }, { "OpenProjectOnStartup", "1" }, { "APPRUNNING", "1" } } },
        Bookkeeping { "crash",
                      { { "AppVerionNumber", "57" }, { "APPRUNNING", "1" }, { "CrashCounter", "2" }, { "OpenProjectOnStartup", "1" } },
                      { { "CrashCounter", "3" }, { "OpenProjectOnStartup", "1" } } },
        Bookkeeping { "crash while loading a project",
                      { { "AppVerionNumber", "57" }, { "APPRUNNING", "1" }, { "PROJECTLOADING", "1" }, { "CrashCounter", "4" }, { "OpenProjectOnStartup", "1" } },
                      { { "CrashCounter", "5" }, { "OpenProjectOnStartup", "0" }, { "PROJECTLOADING", "1" } } },
        Bookkeeping { "older settings: the counter starts again",
                      { { "AppVerionNumber", "56" }, { "APPRUNNING", "1" }, { "CrashCounter", "9" } },
                      { { "CrashCounter", "1" }, { "AppVerionNumber", "57" } } },
        Bookkeeping { "older settings after a clean quit",
                      { { "AppVerionNumber", "12" }, { "APPRUNNING", "0" }, { "CrashCounter", "9" } },
                      { { "CrashCounter", "" }, { "AppVerionNumber", "57" } } }),
        [] (const auto& info) { return juce::String (info.param.description).replaceCharacters (" :", "__").toStdString(); });

    //==============================================================================
    TEST_F (StartUpShutDown, TheSplashScreenStaysAtLeastSixSecondsUnlessTheCommandLineSaysSplash)
    {
        seedSettings (answeredBefore);
        // Taken before the program is launched, so the time measured below includes the launch as
        // well as the splash itself.
        auto started = juce::Time::getMillisecondCounter();
        startOrFail ({});

        ASSERT_TRUE (app.isVisible ("versionLabel"));
        EXPECT_TRUE (app.getText ("versionLabel").startsWith ("Version: 2026.3.0 Compiled "));

        // The notice at the lower right carries the year the program was built.
        const auto buildYear = VmSplashScreen::getBuildDateText().fromLastOccurrenceOf (" ", false, false);
        // Checks that the text after the last blank really looks like a year before the next line
        // builds its expectation from it.
        EXPECT_EQ (buildYear.length(), 4);
        // The explicit UTF-8 pointer is needed because a juce::String made from a plain char
        // pointer expects ASCII.
        EXPECT_EQ (app.getText ("copyLabel"), juce::String (juce::CharPointer_UTF8 ("\xc2\xa9 tarnwick ")) + buildYear);

        // The 30 second limit only ends the loop; a splash that is still there then fails the
        // check after it.
        while (app.isVisible ("versionLabel") && juce::Time::getMillisecondCounter() - started < 30000)
            juce::Thread::sleep (100);

        EXPECT_FALSE (app.isVisible ("versionLabel"));
        EXPECT_GE (juce::Time::getMillisecondCounter() - started, 6000u);
        quitCleanly();
    }

    // The command line's arguments, separated by '|', and whether the splash should appear with
    // them.
    struct SplashSwitch { const char* commandLine; bool shows; };

    struct SplashCommandLine  : public StartUpShutDown,
                                public ::testing::WithParamInterface<SplashSwitch> {};

    TEST_P (SplashCommandLine, TheWordAnywhereInTheCommandLineSuppressesTheSplash)
    {
        seedSettings (answeredBefore);
        // Splitting only at '|' keeps blanks inside an argument: "/tmp/splash screens/none.rack2"
        // stays one path, while "/tmp/none.rack2|splash" becomes two arguments.
        startOrFail (juce::StringArray::fromTokens (GetParam().commandLine, "|", {}));
        EXPECT_EQ (app.countComponents ("versionLabel"), GetParam().shows ? 1 : 0);
        quitCleanly();
    }

    // The word counts as a plain piece of text: inside "nosplash" or a folder's name it works as
    // well, but "Splash" with a capital does not.
    INSTANTIATE_TEST_SUITE_P (Words, SplashCommandLine, ::testing::Values (
        SplashSwitch { "splash", false },
        SplashSwitch { "/tmp/none.rack2|splash", false },
        SplashSwitch { "nosplash", false },
        SplashSwitch { "/tmp/splash screens/none.rack2", false },
        SplashSwitch { "Splash", true }));

    // A project opened as the program starts may ask questions of its own, which the splash must not cover.
    struct SplashAbove { const char* openProjectOnStartup; bool staysAbove; };

    struct SplashAboveTheWindows  : public StartUpShutDown,
                                    public ::testing::WithParamInterface<SplashAbove> {};

    TEST_P (SplashAboveTheWindows, StaysAboveThemUnlessAProjectOpensAtStartUp)
    {
        auto settings = answeredBefore;
        settings["OpenProjectOnStartup"] = GetParam().openProjectOnStartup;
        seedSettings (settings);

        // The order matters: the display has to exist before WindowStates can connect, and the
        // atoms have to exist before the program creates its splash window.
        ASSERT_TRUE (app.startDisplay()) << app.getError();
        WindowStates windows (app.getDisplay());
        startOrFail ({});

        // The picture supplies the size by which the splash is then found among the top-level
        // windows, since that search does not use names.
        const auto splash = app.getScreenshot ({}, "Splash");
        ASSERT_TRUE (splash.isValid()) << "the splash is gone already";
        EXPECT_EQ (windows.staysAbove (splash.getWidth(), splash.getHeight()), std::vector<bool> { GetParam().staysAbove });
    }

    INSTANTIATE_TEST_SUITE_P (OpenProjectOnStartup, SplashAboveTheWindows, ::testing::Values (
        SplashAbove { "0", true },
        SplashAbove { "1", false }));

    //==============================================================================
    TEST_F (StartUpShutDown, ASecondStartHandsItsProjectPathToTheRunningInstanceAndExits)
    {
        seedSettings (answeredBefore);
        // The path names a regular file that exists, so the hand-over gets as far as loading it
        // and fails only on its content.
        auto notAProject = home.getChildFile ("set list.rack2");
        ASSERT_TRUE (notAProject.replaceWithText ("not a project"));

        // Each run takes the hand-over, whether the run before it quit or was killed.
        for (auto* before : { "no run before", "a run that quit", "a run that was killed" })
        {
            SCOPED_TRACE (before);
            startOrFail();

            // An exit code has to arrive at all, because a second start that found no running
            // instance would go on as a program of its own.
            auto exitCode = app.runSecondInstance ({ notAProject.getFullPathName() });
            ASSERT_TRUE (exitCode.has_value()) << "the second start kept running";
            EXPECT_EQ (*exitCode, 0) << "the running instance did not answer";

            // The running instance tried to open it, and says why it could not.
            ASSERT_TRUE (app.waitForComponent ("OK", AppDriver::defaultTimeoutMs, "Can't load project"));
            ASSERT_TRUE (app.staysVisible ("OK", "Can't load project")) << "\"Can't load project\" closed again by itself";
            EXPECT_EQ (app.getText ({}, "Can't load project"),
                       "Can't load project. The file set list can not be loaded. Not a valid project file");
            EXPECT_TRUE (app.isRunning());
            // The second start's end must not delete the log, which belongs to the instance that
            // is still running.
            EXPECT_TRUE (debugLog().existsAsFile());
            ASSERT_TRUE (app.click ("OK", "Can't load project").ok());

            // How a round ends sets up the next one: the first quits for "a run that quit", the
            // second is killed for "a run that was killed". The third is killed as well, with no
            // round after it.
            if (juce::String (before) == "no run before")
            {
                quitCleanly();
            }
            else
            {
                app.kill();
                app.waitForExit (AppDriver::exitTimeoutMs);
            }
        }
    }

    // A second start without a project does what a start does: with "OpenProjectOnStartup" it reopens the
    // most recent project, after asking to save the open one; without it, it leaves the open one alone.
    TEST_F (StartUpShutDown, ASecondStartWithoutAProjectReopensTheMostRecentOneAsAStartDoes)
    {
        writeRecentEmptyProject ("Show.rack2");

        for (auto reopens : { false, true })
        {
            SCOPED_TRACE (reopens ? "OpenProjectOnStartup" : "not OpenProjectOnStartup");
            seedSettings ({ { "CreatePluginThumnails", "0" }, { "OpenProjectOnStartup", reopens ? "1" : "0" } });
            startOrFail();

            if (reopens)
            {
                ASSERT_TRUE (app.waitUntil ([&] { return projectName() == "Show"; })) << "not reopened at start-up";
                // Brings the program back to "No Project", so that "Show" appearing again later
                // can only come from the second start.
                ASSERT_TRUE (app.send ("ApplicationCommand", args ({ { "cmd", "0x100014" } })).ok());
                ASSERT_TRUE (app.waitUntil ([&] { return projectName() == "No Project"; }));
            }

            // An edit of the project open now, which a reopen asks to save first.
            ASSERT_TRUE (app.click ("addViewSetButton").ok());

            if (reopens)
            {
                ASSERT_EQ (app.runSecondInstance ({}), std::optional<int> (0));
                ASSERT_TRUE (app.waitForComponent ("No", AppDriver::defaultTimeoutMs, "Save Project?"));
                ASSERT_TRUE (app.staysVisible ("No", "Save Project?")) << "\"Save Project?\" closed again by itself";
                ASSERT_TRUE (app.click ("No", "Save Project?").ok());
                EXPECT_TRUE (app.waitUntil ([&] { return projectName() == "Show"; })) << "the most recent project was not reopened";
                // The edit was dropped with the "No" and the reopened project is unchanged, so
                // this quit raises no question.
                quitCleanly();
                continue;
            }

            // None of these names a project: no argument at all, the splash word, and an option
            // the tests made up must all count as a start without a path.
            for (auto arguments : { juce::StringArray(), juce::StringArray ("splash"), juce::StringArray ("--some-option", "splash") })
            {
                ASSERT_EQ (app.runSecondInstance (arguments), std::optional<int> (0)) << arguments.joinIntoString (" ");

                // The hand-over is queued before the second start ends, so these commands run after it.
                settle();
                // The unsaved edit makes a wrong reopening visible, since it would ask to save
                // first. The name in the next check covers a reopening that did not ask.
                EXPECT_EQ (app.countComponents ({}, "Save Project?"), 0) << arguments.joinIntoString (" ");
                EXPECT_EQ (projectName(), "No Project") << arguments.joinIntoString (" ");
            }

            // The question at this quit shows that the edit is still there after the three second
            // starts.
            ASSERT_TRUE (app.quit().ok());
            ASSERT_TRUE (app.waitForComponent ("No", AppDriver::defaultTimeoutMs, "Save Project?"));
            ASSERT_TRUE (app.staysVisible ("No", "Save Project?")) << "\"Save Project?\" closed again by itself";
            ASSERT_TRUE (app.click ("No", "Save Project?").ok());
            EXPECT_EQ (app.waitForExit (AppDriver::exitTimeoutMs), std::optional<int> (0));
        }
    }

    // A path that names no regular file opens nothing, says nothing but a line of the log, and does not
    // fall back to the most recent project: at start-up and from a second start.
    TEST_F (StartUpShutDown, APathOfNoRegularFileOpensNothingWithoutABox)
    {
        // With a recent project and OpenProjectOnStartup on, a fallback to it would show as the
        // name "Show" instead of "No Project".
        writeRecentEmptyProject ("Show.rack2");
        seedSettings ({ { "CreatePluginThumnails", "0" }, { "OpenProjectOnStartup", "1" } });

        const auto missing = home.getChildFile ("gone.rack2");
        const auto folder = home.getChildFile ("folder.rack2");
        const auto pipe = home.getChildFile ("pipe.rack2");
        const auto blanks = home.getChildFile ("set list.rack2");
        ASSERT_TRUE (folder.createDirectory());
        // A named pipe exists but is no regular file. Opening one to read normally blocks until
        // something writes to it, so the program has to check the kind of file before opening it.
        ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
        ASSERT_TRUE (blanks.replaceWithText ("not a project"));

        // Settling comes first, because finding no project and no box means little while the
        // hand-over may still be waiting in the queue.
        const auto opensNothing = [this]
        {
            settle();
            EXPECT_EQ (projectName(), "No Project");
            EXPECT_EQ (app.countComponents ({}, "Can't open project") + app.countComponents ({}, "Can't load project"), 0);
        };

        // The command line is one text: the path takes the rest of it, so the options after it make
        // it name no file.
        startOrFail ({ blanks.getFullPathName(), "splash" });
        opensNothing();
        // The logged path runs on through "splash" and the option for the test connection, which
        // shows that the rest of the command line was taken as part of the file's name.
        EXPECT_TRUE (app.getProgramOutput().contains ("Project not opened: The project file \"" + blanks.getFullPathName()
                                                      + " splash --e2e-test-port=")) << app.getProgramOutput();

        struct Case { juce::File file; juce::String reason; };

        for (auto& c : { Case { missing, "The project file \"" + missing.getFullPathName() + "\" does not exist." },
                         Case { folder, "\"" + folder.getFullPathName() + "\" is not a project file." },
                         Case { pipe, "\"" + pipe.getFullPathName() + "\" is not a project file." } })
        {
            SCOPED_TRACE (c.file.getFileName().toStdString());
            // Exit code 0 only says that the running instance took the path over; the refusal is
            // looked for in that instance's log.
            ASSERT_EQ (app.runSecondInstance ({ c.file.getFullPathName() }), std::optional<int> (0));
            opensNothing();
            EXPECT_TRUE (app.waitUntil ([&] { return debugLog().loadFileAsString().contains ("Project not opened: " + c.reason); }))
                << debugLog().loadFileAsString();
        }

        EXPECT_TRUE (app.isRunning());
        quitCleanly();
    }

    TEST_F (StartUpShutDown, MoreInstancesRunSideBySideWhenTheSettingsAllowIt)
    {
        seedSettings ({ { "CreatePluginThumnails", "0" }, { "AllowMulitpleInstances", "1" } });
        startOrFail();

        // Here the timeout is the wanted result: no exit code within four seconds means that the
        // second instance runs on by itself instead of handing over.
        EXPECT_FALSE (app.runSecondInstance ({ "splash" }, 4000).has_value()) << "the second instance should keep running";
        quitCleanly();
    }

    TEST_F (StartUpShutDown, TheMainWindowAndSplashAreDrawnInTheSchemeWithVisibleText)
    {
        seedSettings (answeredBefore);
        startOrFail ({});

        // Taken first, while the splash is still up; it goes away by itself after some seconds.
        auto splash = app.getScreenshot ({}, "Splash");
        ASSERT_TRUE (splash.isValid());
        EXPECT_EQ (splash.getWidth(), 700);
        EXPECT_EQ (splash.getHeight(), 467);

        auto window = app.getScreenshot ({}, "MainWindow");
        ASSERT_TRUE (window.isValid());

        // In the middle lies the centre view, the chain view, in the views' background.
        EXPECT_EQ (window.getPixelAt (window.getWidth() / 2, window.getHeight() / 2).getARGB(), 0xff1c1c20u);

        // The title bar (below the window's 4 pixel frame) is the scheme's grey, active or not, and the menu
        // bar in it draws its names.
        auto titleBar = window.getPixelAt (window.getWidth() - 200, 12).getARGB();
        EXPECT_TRUE (titleBar == 0xff464646u || titleBar == 0xff565656u) << std::hex << titleBar;

        // Counts bright pixels in the strip where the menu names stand. The two greys allowed
        // above have a brightness of about 0.27 and 0.34, so the bar's background stays below the
        // limit of 0.6 and only lighter drawing such as text is counted.
        int textPixels = 0;
        for (int y = 6; y < 26; ++y)
            for (int x = 70; x < 460; ++x)
                if (window.getPixelAt (x, y).getBrightness() > 0.6f)
                    ++textPixels;

        EXPECT_GT (textPixels, 30) << "no menu names drawn in the title bar";
        quitCleanly();
    }

    TEST_F (StartUpShutDown, AMalformedFrameIsDroppedAndTheProgramKeepsAnswering)
    {
        seedSettings (answeredBefore);
        startOrFail();

        const unsigned char wrongMagic[] = { 0x01, 0x02, 0x03, 0x04, 0x05, 0x00, 0x00, 0x00, 'h', 'e', 'l', 'l', 'o' };
        const unsigned char notJson[] = { 0x90, 0x19, 0x06, 0x30, 0x03, 0x00, 0x00, 0x00, '{', '{', '{' };
        ASSERT_TRUE (app.getConnection().sendBytes (wrongMagic, sizeof (wrongMagic)));
        ASSERT_TRUE (app.getConnection().sendBytes (notJson, sizeof (notJson)));

        // An answer to an ordinary command after both bad frames shows that they neither blocked
        // the program nor ended it.
        EXPECT_TRUE (app.send ("get-component-count").ok());
        EXPECT_TRUE (app.isRunning());
        quitCleanly();
    }
}
