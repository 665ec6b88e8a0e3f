/*
 * Drives the running program from outside over its test connection and checks what it answers,
 * shows and writes to disk. The tests share one fixture whose helpers send commands, fill in
 * dialogs and wait for results; project name and plug-in count are its usual probes of state.
 * Commands and clicks take effect in another process, so a step first waits for the dialog, file
 * or label it relies on. A template saved through the dialog becomes the file that later steps
 * copy, load or pick from a list.
 */
#include <gtest/gtest.h>

#include "support/AppDriver.h"
#include "ChainViewProjects.h"
#include "ProgramWithTestGain.h"
#include "app/ProjectIDs.h"

using velmora::test::AppDriver;
using velmora::test::args;

namespace
{

    /** The program with a known-plug-in list that holds the gain test plug-in, answering the eight
        commands of its own over the test connection. */
    struct TestCommands  : public velmora::test::ProgramWithTestGain
    {
        // Only the arrival of an answer is checked here, not its success, so a test can provoke a
        // refusal and look at the error itself.
        AppDriver::Reply send (const juce::String& type, const juce::var& arguments = {})
        {
            auto reply = app.send (type, arguments);
            EXPECT_TRUE (reply.received) << type << ": " << reply.error;
            return reply;
        }

        // A missing property reads as an empty string, so a failed command shows up as a wrong
        // name in the caller's comparison.
        juce::String projectName()   { return send ("ProjectName").data["projectname"].toString(); }
        // A missing count turns into 0 in this cast, which is why the empty-project test checks
        // the type of the raw value as well.
        int pluginCount()            { return (int) send ("PluginCount").data["plugincount"]; }

        // Returns the new processor's id as text, in the form "ProcessingState" takes it. The
        // checks are EXPECTs because an ASSERT cannot leave a function that returns a value; after
        // a failure the caller goes on with whatever id came back.
        juce::String loadGain()
        {
            // Part of the name in any case is enough: "test gain" finds "Velmora Test Gain".
            auto reply = send ("LoadPlugin", args ({ { "pluginName", "test gain" } }));
            EXPECT_TRUE (reply.ok()) << reply.error << "\n" << app.getProgramOutput();
            return reply.data["id"].toString();
        }

        /** "Save As Template" (by its hexadecimal id with a prefix) with the name and description typed
            into its dialog, then "Save". */
        void typeTemplate (const juce::String& name, const juce::String& description)
        {
            EXPECT_TRUE (send ("ApplicationCommand", args ({ { "cmd", "0x100017" } })).ok());
            EXPECT_TRUE (app.waitForComponent ("nameEditor", AppDriver::defaultTimeoutMs, "New Template"));
            // Appearing once is not enough: a dialog that closes by itself would make the typing
            // below fail with a less telling message.
            EXPECT_TRUE (app.staysVisible ("nameEditor", "New Template")) << "\"New Template\" closed again by itself";
            EXPECT_TRUE (app.setText ("nameEditor", name, "New Template").ok());
            EXPECT_TRUE (app.setText ("descEditor", description, "New Template").ok());
            EXPECT_TRUE (app.click ("btnSave", "New Template").ok());
        }

        /** typeTemplate; the template file, once it is there: the name as typed, a "/" made "-". */
        juce::File saveAsTemplate (const juce::String& name, const juce::String& description)
        {
            typeTemplate (name, description);

            // The expected name follows the typed one except for the slash: "Show/Base: Act 1?"
            // gives "Show-Base: Act 1?.RACK2", with colon and question mark kept.
            const auto templateFile = app.appSupportFile ("Templates/" + name.replaceCharacter ('/', '-') + ".RACK2");
            for (int waited = 0; ! templateFile.existsAsFile() && waited < AppDriver::defaultTimeoutMs; waited += 50)
                juce::Thread::sleep (50);

            // The file is returned even when the wait ran out, so callers must open or copy it
            // with a check of their own.
            return templateFile;
        }

        /** Picks the row of the "New Project" dialog (0 is "Empty Project") and answers the save
            question, when one comes, with the button. */
        void chooseTemplateRow (int row, const juce::String& saveAnswer)
        {
            // The ASSERTs leave only this helper, not the test that called it; the caller's own
            // checks on name and count still run afterwards.
            ASSERT_TRUE (send ("ApplicationCommand", args ({ { "cmd", "100010" } })).ok());
            ASSERT_TRUE (app.waitForComponent ("templateList", AppDriver::defaultTimeoutMs, "New Project"));
            ASSERT_TRUE (app.staysVisible ("templateList", "New Project")) << "\"New Project\" closed again by itself";

            // The list is filled from a scan of the folder; the first key selects row 0.
            juce::Thread::sleep (500);

            // One press more than the row number is needed: for row 1 the first press selects row
            // 0 and the second moves on to row 1.
            for (int i = 0; i <= row; ++i)
                ASSERT_TRUE (app.pressKey ("cursor down", "templateList").ok());

            ASSERT_TRUE (app.click ("newButton", "New Project").ok());
            // The save question is required here, so the open project must hold unsaved changes
            // when this is called; without them the wait fails. The answer is also the name of the
            // button looked for, such as "No" or "Cancel".
            ASSERT_TRUE (app.waitForComponent (saveAnswer, AppDriver::defaultTimeoutMs, "Save Project?"));
            ASSERT_TRUE (app.staysVisible (saveAnswer, "Save Project?")) << "\"Save Project?\" closed again by itself";
            ASSERT_TRUE (app.click (saveAnswer, "Save Project?").ok());

            // Commands are answered during the close's own message loop too: wait until it is over.
            for (int waited = 0; waited < AppDriver::defaultTimeoutMs && app.isVisible ("templateList", "New Project"); waited += 50)
                juce::Thread::sleep (50);

            // A further pause after the dialog has gone, before the caller asks for the project's
            // name and plug-in count.
            juce::Thread::sleep (500);
        }
    };

    //==============================================================================
    TEST_F (TestCommands, ProjectFactsOfAnEmptyProject)
    {
        // This is the answer for a project without a file, whatever it contains; the template test
        // gets it again with one plug-in loaded.
        EXPECT_EQ (projectName(), "No Project");
        EXPECT_EQ (send ("PluginCount").data["plugincount"], juce::var (0));
        // Comparing two vars converts between number types, so 0.0 would pass the check above; the
        // type needs its own check.
        EXPECT_TRUE (send ("PluginCount").data["plugincount"].isInt());

        auto map = send ("ControllerMap");
        EXPECT_TRUE (map.ok());
        EXPECT_TRUE (map.data["mapcount"].isInt());
        EXPECT_EQ ((int) map.data["mapcount"], 0);

        // A type is the handler's when it contains one of the names; others are the kit's.
        EXPECT_EQ (send ("e2e-ProjectName-v2").data["projectname"].toString(), "No Project");
        // send still demands an answer: an unknown type has to be refused, not left without a
        // reply.
        EXPECT_FALSE (send ("NoSuchCommand").success);
    }

    TEST_F (TestCommands, LoadPluginCreatesAKnownPluginByAnyPartOfItsName)
    {
        struct Case { const char* type; const char* name; bool loads; };
        const Case cases[] = {
            { "LoadPlugin",        "TEST GAIN", true },   // ignoring case
            { "xLoadPluginx",      "Gain",     true },    // the type only has to contain the name
            { "LoadPlugin",        "",         true },    // an empty name matches every known plug-in
            { "LoadPlugin",        "Reverb",   false },
        };

        // Loaded plug-ins add up over the table, as nothing is removed between rows: the three
        // successful rows must count 1, 2 and 3.
        int expected = 0;

        for (auto& c : cases)
        {
            auto reply = send (c.type, args ({ { "pluginName", c.name } }));

            if (! c.loads)
            {
                EXPECT_FALSE (reply.success) << c.name;
                // The refused row ends here, so the running count is left as it was.
                EXPECT_EQ (reply.error, "Plugin could not be loaded");
                continue;
            }

            ASSERT_TRUE (reply.ok()) << c.name << ": " << reply.error;
            // The reply gives the plug-in's full name, not the text searched for, even when that
            // text was empty.
            EXPECT_EQ (reply.data["name"].toString(), "Velmora Test Gain");
            EXPECT_TRUE (reply.data["id"].isString());
            // The id travels as text, so its type is checked first and its numeric value here.
            EXPECT_GE (reply.data["id"].toString().getLargeIntValue(), 100000);
            EXPECT_EQ (pluginCount(), ++expected);
        }
    }

    TEST_F (TestCommands, ProcessingStateSwitchesOneStateOfAProcessor)
    {
        const auto id = loadGain();

        // The rows run in order on the same processor, and expected is the state the reply must
        // report. Bypass goes on with "true" and the next row takes it off with "TRUE".
        struct Case { const char* command; const char* value; bool expected; };
        const Case cases[] = {
            { "bypass",    "true",  true },
            { "bypass",    "TRUE",  false },    // only the exact text "true" means on
            { "audiomute", "true",  true },
            { "midimute",  "true",  true },
            { "iso",       "true",  true },
            { "iso",       "false", false },
            { "enabled",   "false", false },
            { "enabled",   "true",  true },
        };

        for (auto& c : cases)
        {
            auto reply = send ("ProcessingState", args ({ { "processorId", id }, { "value", c.value }, { "command", c.command } }));
            ASSERT_TRUE (reply.ok()) << c.command << ": " << reply.error;
            // The cast below would turn a number or a text into a bool too, so the type is checked
            // first.
            EXPECT_TRUE (reply.data["value"].isBool()) << c.command;
            EXPECT_EQ ((bool) reply.data["value"], c.expected) << c.command << " " << c.value;
            EXPECT_EQ (reply.data["command"].toString(), c.command);
        }

        // The id may carry a leading blank and a plus sign. "solo" is not among the states above:
        // it is still answered as a success, with its name echoed and a fixed text ending in a
        // blank, but without a value.
        auto other = send ("ProcessingState", args ({ { "processorId", " +" + id }, { "value", "true" }, { "command", "solo" } }));
        ASSERT_TRUE (other.ok());
        EXPECT_EQ (other.data["resp"].toString(), "command set ");
        EXPECT_EQ (other.data["command"].toString(), "solo");
        EXPECT_FALSE (other.data.hasProperty ("value"));

        // The id is read up to the first character that is no digit, so "42abc" asks for 42.
        // Loaded processors have ids from 100000 up, so 42 matches none, and the error names the
        // number as read.
        auto missing = send ("ProcessingState", args ({ { "processorId", "42abc" }, { "value", "true" }, { "command", "bypass" } }));
        EXPECT_FALSE (missing.success);
        EXPECT_EQ (missing.error, "Processor not found 42");
    }

    // No plug-in is loaded here, and the first request carries nothing but a type; each of the
    // three must still be answered as a success.
    TEST_F (TestCommands, ChainPatchAnswersEveryRequest)
    {
        for (auto& arguments : { args ({ { "type", "hw-output" } }),
                                 args ({ { "type", "hw-input" }, { "chainnr", 7 }, { "action", "add" }, { "sourceCh", 0 } }),
                                 args ({ { "type", "hw-input" }, { "chainnr", 7 }, { "action", "remove" }, { "sourceCh", 0 } }) })
        {
            auto reply = send ("ChainPatch", arguments);
            EXPECT_TRUE (reply.ok()) << reply.error;
            // A reply without a data object and one with an empty object count alike; only an
            // object with properties fails.
            EXPECT_EQ (reply.data.getDynamicObject() == nullptr ? 0 : reply.data.getDynamicObject()->getProperties().size(), 0);
        }
    }

    //==============================================================================
    TEST_F (TestCommands, ATemplateRoundTripThroughTheApplicationCommandsAndLoadProject)
    {
        // Gives the template one plug-in, the count by which later steps recognise its content.
        loadGain();

        // A name the file system refuses is told as a failed save is, with the system's reason; the
        // project keeps no file and the templates folder stays empty.
        const auto tooLong = juce::String::repeatedString ("x", 300);
        const juce::String saveBox ("Can't save project");
        // typeTemplate is called directly because no file is to appear; saveAsTemplate would sit
        // out its whole timeout waiting for one.
        typeTemplate (tooLong, "too long");
        ASSERT_TRUE (app.waitForComponent ("OK", AppDriver::defaultTimeoutMs, saveBox)) << app.getProgramOutput();
        ASSERT_TRUE (app.staysVisible ("OK", saveBox)) << "the box closed again by itself";
        // With no component named, the text of the whole box is read: its title, a full stop and
        // the message. The path is joined by hand, in the form the message shows it.
        EXPECT_EQ (app.getText ({}, saveBox), saveBox + ". The project could not be written to "
                                                 + app.appSupportFile ("Templates").getFullPathName() + "/" + tooLong
                                                 + ".RACK2: File name too long. The file on disk is unchanged.");
        ASSERT_TRUE (app.click ("OK", saveBox).ok());
        EXPECT_EQ (projectName(), "No Project");
        // Files and folders are both counted, so a temporary file left by the failed save would be
        // noticed too.
        EXPECT_EQ (app.appSupportFile ("Templates").getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 0);

        const auto templateFile = saveAsTemplate ("Show/Base: Act 1?", "one gain");

        juce::FileInputStream in (templateFile);
        ASSERT_TRUE (in.openedOk()) << "the typed name becomes a file name inside the templates folder";
        const auto root = juce::ValueTree::readFromStream (in);
        // The flag and the description are read from the file itself, independently of what the
        // program says about its project.
        EXPECT_TRUE ((bool) root[ProjectIDs::isTemplate]);
        EXPECT_EQ (root[ProjectIDs::description].toString(), "one gain");
        EXPECT_EQ (projectName(), "Show-Base: Act 1?") << "the template is the project's file";
        EXPECT_EQ (app.getText ("project-name"), "Show-Base: Act 1?");
        EXPECT_EQ (app.appSupportFile ("Templates").getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);

        // An ordinary project to work on.
        const auto show = app.getHome().getChildFile ("Show.rack2");
        // The copy has the template's bytes, flag included. Loaded by path it is still a project
        // with its own file, "Show", while the same content picked in the "New Project" dialog
        // below has no file.
        ASSERT_TRUE (templateFile.copyFileTo (show));
        auto loaded = send ("LoadProject", args ({ { "projectPath", show.getFullPathName() } }));
        ASSERT_TRUE (loaded.ok());
        EXPECT_EQ (loaded.data["path"].toString(), show.getFullPathName());
        EXPECT_EQ (loaded.data["project"].toString(), "Show");
        EXPECT_EQ (pluginCount(), 1);

        // A load the program refuses is a failure, naming the project still open, and is shown too: a
        // damaged project (cut short) as any file that is no project.
        const auto notAProject = app.getHome().getChildFile ("Notes.rack2");
        ASSERT_TRUE (notAProject.replaceWithText ("<notes/>"));
        const auto cut = app.getHome().getChildFile ("Cut.rack2");
        juce::MemoryBlock showBytes;
        ASSERT_TRUE (show.loadFileAsData (showBytes));
        // Only the last three bytes are dropped, so the file still begins like a real project and
        // the damage lies at its end.
        ASSERT_TRUE (cut.replaceWithData (showBytes.getData(), showBytes.getSize() - 3));

        struct Refused { juce::File file; juce::String told; };

        for (const auto& refused : { Refused { app.getHome().getChildFile ("None.rack2"), "The project None can not be loaded. The file could not be accessed" },
                                     Refused { notAProject, "The file Notes can not be loaded. Not a valid project file" },
                                     Refused { cut, "The file Cut can not be loaded. Not a valid project file" } })
        {
            SCOPED_TRACE (refused.file.getFileName().toStdString());
            auto failed = send ("LoadProject", args ({ { "projectPath", refused.file.getFullPathName() } }));
            EXPECT_TRUE (failed.received);
            EXPECT_FALSE (failed.ok()) << "a refused load answered as a success";
            // The error must name the refused file by its full path and end with the project that
            // stayed open, so a caller can tell both apart.
            EXPECT_TRUE (failed.error.contains (refused.file.getFullPathName())) << failed.error;
            EXPECT_TRUE (failed.error.endsWith ("the open project is Show")) << failed.error;
            ASSERT_TRUE (app.waitForComponent ("OK", AppDriver::defaultTimeoutMs, "Can't load project"));
            ASSERT_TRUE (app.staysVisible ("OK", "Can't load project")) << "\"Can't load project\" closed again by itself";
            EXPECT_EQ (app.getText ({}, "Can't load project"), "Can't load project. " + refused.told);
            ASSERT_TRUE (app.click ("OK", "Can't load project").ok());
            // The three refusals use the same box title, so this one must be gone before the next
            // round, or its OK button could be taken for the new one.
            ASSERT_TRUE (app.waitUntil ([&] { return app.countComponents ({}, "Can't load project") == 0; }));
        }

        EXPECT_EQ (projectName(), "Show");

        // The second gain is an unsaved edit, which brings up the save question that
        // chooseTemplateRow requires. It also sets the open project, with two plug-ins, apart from
        // the template, with one.
        loadGain();
        ASSERT_EQ (pluginCount(), 2);

        // Cancelled at the save question: the open project stays as it was, with its file.
        chooseTemplateRow (1, "Cancel");
        // Name, label and count are all checked, since a cancel that came too late could have
        // replaced only part of the project.
        EXPECT_EQ (projectName(), "Show");
        EXPECT_EQ (app.getText ("project-name"), "Show");
        EXPECT_EQ (pluginCount(), 2);

        // Not saved: the template's content, without a file.
        chooseTemplateRow (1, "No");
        // One plug-in instead of two shows that the template's content came in, and the missing
        // name that its file was not taken over.
        EXPECT_EQ (projectName(), "No Project");
        EXPECT_EQ (pluginCount(), 1);
        EXPECT_TRUE (templateFile.existsAsFile());

        // Saved as a template, the project goes on in the template's file: Ctrl+S writes it there as an
        // ordinary project.
        const auto encore = saveAsTemplate ("Encore", "");
        // saveAsTemplate returns as soon as the file exists; the program may take up the new name
        // a little later, so it is waited for before the key is pressed.
        ASSERT_TRUE (app.waitUntil ([&] { return projectName() == "Encore"; })) << projectName();
        ASSERT_TRUE (app.pressKey ("ctrl + S").ok());
        EXPECT_TRUE (app.waitUntil ([&]
        {
            // The file is opened anew on each try, because the save may land some time after the
            // key press. saveAsTemplate wrote it with the flag set, so the flag has to change.
            juce::FileInputStream saved (encore);
            return saved.openedOk() && ! (bool) juce::ValueTree::readFromStream (saved)[ProjectIDs::isTemplate];
        })) << "Ctrl+S did not write the template file as a project";
    }

    TEST_F (TestCommands, AProjectJustOpenedQuitsWithoutAskingToSave)
    {
        loadGain();
        const auto show = app.getHome().getChildFile ("Show.rack2");
        // The copy fails when the template never appeared, so this one check covers the save as
        // well.
        ASSERT_TRUE (saveAsTemplate ("Plain", "one gain").copyFileTo (show));

        ASSERT_TRUE (send ("LoadProject", args ({ { "projectPath", show.getFullPathName() } })).ok());
        ASSERT_EQ (pluginCount(), 1);

        // Nothing was edited after the load: the quit asks nothing and the program ends.
        ASSERT_TRUE (app.quit().ok());
        // A value means the program ended in time. A save question would keep it open, so the
        // message reports whether its "Yes" button is showing.
        EXPECT_TRUE (app.waitForExit (AppDriver::exitTimeoutMs).has_value())
            << "asked \"Save Project?\": " << app.isVisible ("Yes", "Save Project?") << "\n" << app.getProgramOutput();
    }

    TEST_F (TestCommands, AProjectOfChainsWithPlugInsJustOpenedQuitsWithoutAskingToSave)
    {
        // The chains' plug-ins and connections reach the router during the load; its rebuild of the
        // graph, which follows the load, is no edit.
        const auto show = app.getHome().getChildFile ("Chains.rack2");
        // The last numbers, 0, 2 and 1, add up to the three plug-in labels awaited below; one
        // chain is left without any.
        ASSERT_TRUE (velmora::test::ChainViewProjects::write (show, { { "Dry", juce::Colours::orange, 0 },
                                                                      { "Wet", juce::Colours::purple, 2 },
                                                                      { "Keys", juce::Colours::teal, 1 } }));

        ASSERT_TRUE (send ("LoadProject", args ({ { "projectPath", show.getFullPathName() } })).ok()) << app.getProgramOutput();
        // The quit must come after the plug-ins have arrived, or the changes made while they load
        // would not be put to the test.
        ASSERT_TRUE (app.waitUntil ([&] { return app.countComponents ("plugNameLabel") == 3; })) << app.getProgramOutput();

        ASSERT_TRUE (app.quit().ok());
        EXPECT_TRUE (app.waitForExit (AppDriver::exitTimeoutMs).has_value())
            << "asked \"Save Project?\": " << app.isVisible ("Yes", "Save Project?") << "\n" << app.getProgramOutput();
    }

    TEST_F (TestCommands, TheAboutBoxOpensFromTheHelpMenuAndClosesWithOk)
    {
        ASSERT_TRUE (app.invokeMenu ("Help", "About").ok());
        ASSERT_TRUE (app.waitForComponent ("btnOk", AppDriver::defaultTimeoutMs, "About"));
        ASSERT_TRUE (app.staysVisible ("btnOk", "About")) << "\"About\" closed again by itself";
        // The expected text includes the version number, so it has to change along with the
        // program's version.
        EXPECT_TRUE (app.getText ("labelAppName", "About").startsWith ("Velmora :2026.3.0"));
        // Only the end is compared, because the amount of memory before it depends on the machine.
        EXPECT_TRUE (app.getText ("labelVersion", "About").endsWith ("GB Ram"));

        ASSERT_TRUE (app.click ("btnOk", "About").ok());
        juce::Thread::sleep (300);
        EXPECT_FALSE (app.isVisible ("btnOk", "About"));
    }
}
