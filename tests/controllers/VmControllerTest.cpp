/*
 * Covers saving a controller to a file, loading it back through the manager, and the dialogs and
 * ping settings around that. makeController() builds one known controller, and the tests write it
 * into a temporary folder that lives as long as the fixture. A load appends a new controller
 * beside the saved one, so both can be compared. Where the user would be asked, ScriptedDialogs
 * supplies the answers and records the titles, while a counter follows the manager's change
 * messages. The last tests skip files and feed trees straight to restoreFromTree.
 */
#include <gtest/gtest.h>

#include "app/DispatchMessages.h"
#include "app/ScriptedDialogs.h"
#include "controllers/ControllerTestKit.h"
#include "controllers/ControllerTreeIDs.h"

namespace
{
    using namespace controllertest;

    class VmControllerTest  : public ControllerFixture
    {
    protected:
        VmControllerTest()
        {
            // createTempFile() only picks an unused name; the folder itself has to be made before
            // a test can write into it.
            folder.createDirectory();
        }

        ~VmControllerTest() override
        {
            // Runs after a failed assertion too, since the test framework still destroys the
            // fixture.
            folder.deleteRecursively();
        }

        /** A controller with two controls and one preset linking its first control. */
        RecordingController& makeController()
        {
            auto& controller = addController (2);
            controller.name = "Desk";
            controller.control (1).getTransform().Toggle = true;

            // ParentControllerId is the value a load has to rewrite for the new controller.
            // ControllerId names a control, and control ids survive a load unchanged.
            juce::ValueTree link ("Assignment", { { "ParentControllerId", (juce::int64) controller.getUid() },
                                                  { "ControllerId", (juce::int64) controller.control (0).getId() },
                                                  { "ParameterId", 3 } });
            auto preset = std::make_unique<MapPreset>();
            preset->name = "Strip";
            preset->typeId = "Knobs";
            preset->controllerId = controller.getUid();
            preset->presetTree = juce::ValueTree ("ControllerMapPreset", {}, { juce::ValueTree ("Assignments", {}, { link }) });
            controller.getMapPresets().presets.add (std::move (preset));

            // Differs from the 500 that a Pinger without a stored interval gives, so a load that
            // lost the value would be noticed.
            controller.getPingSender().PingInterval = 250;
            controller.getPingSender().MessageType = 2;
            return controller;
        }

        juce::File folder { juce::File::createTempFile ("controllers") };
    };

    TEST_F (VmControllerTest, AControllerFileLoadsAsANewControllerWithItsPresetsPointedAtIt)
    {
        auto& saved = makeController();
        const auto file = folder.getChildFile ("Desk.ctrl2");
        // An empty string means success; a failure returns a text that contains the file's path.
        ASSERT_EQ (saved.saveToFile (file), juce::String());

        juce::FileInputStream in (file);
        // A ValueTree's binary form begins with its type name as a terminated string, so this
        // reads the root type directly from the disk.
        EXPECT_EQ (in.readString(), "VMController");

        ASSERT_EQ (manager().loadControllerFile (file), juce::String());
        ASSERT_EQ (manager().getControllers().size(), 2);
        // Index 0 is the saved controller, as loading appends. The cast relies on the fixture's
        // manager making a RecordingController for a loaded file too.
        auto& loaded = *static_cast<RecordingController*> (manager().getControllers()[1]);

        EXPECT_NE (loaded.getUid(), saved.getUid());
        EXPECT_EQ (loaded.name, "Desk");
        ASSERT_EQ (loaded.getControls().size(), 2);
        EXPECT_EQ (loaded.control (0).getId(), saved.control (0).getId());
        EXPECT_TRUE (loaded.control (1).getTransform().Toggle);
        EXPECT_EQ (loaded.getPingSender().PingInterval, 250);
        EXPECT_EQ (loaded.getPingSender().MessageType, 2);

        ASSERT_EQ (loaded.getMapPresets().presets.size(), 1);
        auto* preset = loaded.getMapPresets().presets[0];
        EXPECT_EQ (preset->name, "Strip");
        EXPECT_EQ (preset->typeId, "Knobs");
        // The preset's own controllerId still holds the saved controller's uid; the link inside
        // its tree is what now names the loaded one.
        EXPECT_EQ (preset->controllerId, saved.getUid());
        const auto link = preset->presetTree.getChildWithName ("Assignments").getChild (0);
        EXPECT_EQ ((juce::int64) link["ParentControllerId"], (juce::int64) loaded.getUid());
        // The rewrite must not reach the controller that was saved, whose link still names itself.
        EXPECT_EQ ((juce::int64) saved.getMapPresets().presets[0]->presetTree.getChildWithName ("Assignments")
                                      .getChild (0)["ParentControllerId"], (juce::int64) saved.getUid());
    }

    TEST_F (VmControllerTest, AFailedSaveIsReportedAndLeavesWhatWasThere)
    {
        auto& controller = makeController();

        // A target in a folder that is a file cannot be written at all.
        const auto blocker = folder.getChildFile ("blocker");
        ASSERT_TRUE (blocker.replaceWithText ("old"));
        const auto unwritable = blocker.getChildFile ("Desk.ctrl2");
        EXPECT_TRUE (controller.saveToFile (unwritable).contains (unwritable.getFullPathName()));
        EXPECT_EQ (blocker.loadFileAsString(), "old");

        // A target that is a folder with contents is written beside it but cannot be replaced.
        const auto occupied = folder.getChildFile ("Occupied.ctrl2");
        ASSERT_TRUE (occupied.createDirectory());
        ASSERT_TRUE (occupied.getChildFile ("inside").replaceWithText ("kept"));
        EXPECT_TRUE (controller.saveToFile (occupied).contains (occupied.getFullPathName()));
        EXPECT_EQ (occupied.getChildFile ("inside").loadFileAsString(), "kept");
        // The one file is the blocker: the occupied target is a folder, which findFiles leaves
        // out. A leftover temporary file would make it 2.
        EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 1) << "no temporary file is left";
    }

    TEST_F (VmControllerTest, DamagedOrForeignControllerFilesAreRefusedWithAReason)
    {
        auto& controller = makeController();
        const auto good = folder.getChildFile ("Desk.ctrl2");
        ASSERT_EQ (controller.saveToFile (good), juce::String());

        juce::MemoryBlock bytes;
        good.loadFileAsData (bytes);

        const auto truncated = folder.getChildFile ("Truncated.ctrl2");
        // Half of a good file, so the data breaks off inside the tree.
        truncated.replaceWithData (bytes.getData(), bytes.getSize() / 2);

        const auto foreign = folder.getChildFile ("Project.ctrl2");
        juce::FileOutputStream out (foreign);
        juce::ValueTree ("VelmoraProject").writeToStream (out);
        // The stream stays open until the test ends, so without the flush the load could find an
        // incomplete file.
        out.flush();

        juce::ValueTree deep (ControllerTreeIDs::controllerFileType);
        // A copied ValueTree refers to the same node. Moving this handle down one level per round
        // therefore grows the tree under deep, which keeps pointing at the root, to 200 nested
        // children.
        auto inner = deep;

        for (int i = 0; i < 200; ++i)
        {
            juce::ValueTree child ("Nested");
            inner.appendChild (child, nullptr);
            inner = child;
        }

        const auto nested = folder.getChildFile ("Nested.ctrl2");
        juce::FileOutputStream deepOut (nested);
        deep.writeToStream (deepOut);
        deepOut.flush();

        const auto unknownKind = folder.getChildFile ("Unknown.ctrl2");
        juce::FileOutputStream kindOut (unknownKind);
        // The root type is right here, so it is the ControllerType that has to be refused.
        juce::ValueTree (ControllerTreeIDs::controllerFileType, { { "ControllerType", "generic" } }).writeToStream (kindOut);
        kindOut.flush();

        // The last file was never created. Each refusal has to name the path, so that the user can
        // tell which file was meant.
        for (const auto& file : { truncated, foreign, nested, unknownKind, folder.getChildFile ("Missing.ctrl2") })
            EXPECT_TRUE (manager().loadControllerFile (file).contains (file.getFullPathName())) << file.getFileName();

        EXPECT_EQ (manager().getControllers().size(), 1) << "nothing was added";
    }

    TEST_F (VmControllerTest, TheFileQuestionsWriteAndReadOnlyWhatTheUserChoseAndOnlyAFailedSaveIsReported)
    {
        auto& controller = makeController();
        const auto file = folder.getChildFile ("Desk.ctrl2");
        const auto blocker = folder.getChildFile ("blocker");
        ASSERT_TRUE (blocker.replaceWithText ("old"));

        // The answers are used up in order, alternating save and load: two cancelled, then an
        // unwritable target and a missing file, then the same good path for both.
        velmora::test::ScriptedDialogs dialogs { "", "", blocker.getChildFile ("Desk.ctrl2").getFullPathName(),
                                                 folder.getChildFile ("Missing.ctrl2").getFullPathName(),
                                                 file.getFullPathName(), file.getFullPathName() };
        velmora::test::ChangeCounter changes (manager());
        // take() also sets the count back to zero, so each later check sees only the changes of
        // its own round.
        changes.take(); // the controller's own addition

        // Cancelled: nothing written, nothing loaded, nothing said, no change announced.
        controller.userSaveToFile();
        manager().userLoadControllerFile();
        EXPECT_EQ (dialogs.titles, juce::StringArray ({ "Save Controller", "Load Controller From File" }));
        EXPECT_FALSE (file.exists());
        EXPECT_EQ (manager().getControllers().size(), 1);
        EXPECT_EQ (changes.take(), 0);

        // A file that cannot be written is reported; one that cannot be read adds nothing, says nothing
        // and still announces the manager's change.
        controller.userSaveToFile();
        manager().userLoadControllerFile();
        // Titles accumulate: two from the cancelled round, then the save chooser, the failure
        // message and the load chooser. The message therefore sits at index 3, and its text has
        // the same index in messages.
        ASSERT_EQ (dialogs.titles.size(), 5);
        EXPECT_EQ (dialogs.titles[3], "Can't save controller");
        EXPECT_TRUE (dialogs.messages[3].startsWith ("The controller Desk was not saved: ")) << dialogs.messages[3];
        EXPECT_EQ (dialogs.titles[4], "Load Controller From File");
        EXPECT_EQ (blocker.loadFileAsString(), "old");
        EXPECT_EQ (manager().getControllers().size(), 1);
        EXPECT_EQ (changes.take(), 1);

        controller.userSaveToFile();
        manager().userLoadControllerFile();
        // Only the two choosers were added to the earlier five.
        EXPECT_EQ (dialogs.titles.size(), 7) << "no failure to report";
        ASSERT_EQ (manager().getControllers().size(), 2);
        EXPECT_EQ (manager().getControllers()[1]->name, "Desk");
        EXPECT_EQ (changes.take(), 1);
    }

    TEST_F (VmControllerTest, AControllerDeletedWhileItsSaveChooserIsOpenIsNotSaved)
    {
        auto& controller = makeController();
        const auto file = folder.getChildFile ("Desk.ctrl2");
        // This answer leaves the chooser open and hands the test its callback, to be called when
        // the test decides.
        velmora::test::ScriptedDialogs dialogs { "later" };

        controller.userSaveToFile();
        ASSERT_NE (dialogs.openChooser, nullptr);
        // The controller is gone from here on, so the reference must not be used again; the
        // callback has to notice the deletion by itself.
        manager().removeController (&controller);

        dialogs.openChooser (file);
        EXPECT_FALSE (file.exists());
        // The save is dropped silently: no failure message follows the chooser.
        EXPECT_EQ (dialogs.titles, juce::StringArray ("Save Controller"));
    }

    TEST_F (VmControllerTest, RestoringReadsOlderLayoutsAndAppendsControls)
    {
        auto& controller = makeController();
        juce::ValueTree tree ("HardwareController");
        controller.writeToTree (tree);

        controller.restoreFromTree (tree, false);
        // Two controls were there and two are read from the tree. A caller that wants an exact
        // copy has to start from a controller without controls, as the second half does.
        EXPECT_EQ (controller.getControls().size(), 4) << "restoring twice leaves every control twice";
        EXPECT_EQ (controller.getMapPresets().presets.size(), 1) << "the presets are replaced";

        // An older layout: the controls directly in the tree, and no presets.
        juce::ValueTree older ("HardwareController");
        // A node can have only one parent, and this one still belongs to the first tree, so a copy
        // is added.
        older.appendChild (tree.getChildWithName ("Controls").getChild (0).createCopy(), nullptr);
        auto& other = addController (0);
        other.restoreFromTree (older, false);
        ASSERT_EQ (other.getControls().size(), 1);
        EXPECT_EQ (other.control (0).getId(), controller.control (0).getId());
        EXPECT_EQ (other.getMapPresets().presets.size(), 0);
    }

    TEST_F (VmControllerTest, ThePingTimerFollowsTheStoredSettings)
    {
        auto& controller = addController (0);
        auto& ping = controller.getPingSender();

        controller.restoreFromTree (juce::ValueTree ("HardwareController", {}, { juce::ValueTree ("Pinger", { { "PingEnabled", true }, { "PingInterval", 0 } }) }), false);
        EXPECT_TRUE (ping.isTimerRunning());
        // A stored 0 runs at 1 ms, the shortest interval a juce::Timer uses.
        EXPECT_EQ (ping.getTimerInterval(), 1);

        controller.restoreFromTree (juce::ValueTree ("HardwareController"), false);
        EXPECT_TRUE (ping.isTimerRunning()) << "no Pinger child leaves the timer alone";

        // Timer callbacks arrive on the message thread, so no ping can come unless messages are
        // dispatched here.
        ASSERT_TRUE (velmora::test::dispatchMessagesUntil ([&] { return controller.pings > 0; }, 20000));

        controller.restoreFromTree (juce::ValueTree ("HardwareController", {}, { juce::ValueTree ("Pinger", { { "PingEnabled", false } }) }), false);
        EXPECT_FALSE (ping.isTimerRunning());
        // With no PingInterval in the child the setting becomes 500; the 0 restored earlier is not
        // kept.
        EXPECT_EQ (ping.PingInterval, 500);
    }
}
