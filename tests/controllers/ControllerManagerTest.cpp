/*
 * Checks how the controller manager keeps its maps and controllers, withholds feedback while a
 * project is read, links by quick assign, and is written to and read from the project. The fixture
 * supplies one processor and one controller with three controls; the tests act on these and then
 * read what the controller recorded. Parameter updates are queued rather than delivered at once,
 * so a test has to drain or deliver the pending messages before it looks at their effect.
 */
#include <gtest/gtest.h>

#include "app/DispatchMessages.h"
#include "app/Project.h"
#include "app/ProjectManager.h"
#include "controllers/ControllerTestKit.h"

namespace
{
    using namespace controllertest;

    // The two members are references to objects made by the base fixture. They must not be used
    // once a test has deleted the processor or cleared the manager.
    class ControllerManagerTest  : public ControllerFixture
    {
    protected:
        ControllerManagerTest()
            : processor (addProcessor (701)),
              controller (addController (3))
        {
        }

        /** Moves a control, then changes a parameter, as quick assign hears them. */
        void moveControl (int index)                 { controller.control (index).setValueFromInput (0.5f); }
        // The update waits in a queue until drainFeedback() hands it on, and that is when quick
        // assign and the touch and turn target learn of it. Without the drain, a control moved
        // next could be heard before the change it is meant to follow. The value 0.3 is arbitrary:
        // the tests look at the parameter's id.
        void changeParameter (int parameterId)
        {
            processor.sendUpdateToControlls (parameterId, 0.3f);
            drainFeedback();
        }

        // Reduces the active map to pairs of control and parameter id, in the map's own order, so
        // that a test can compare the whole list or take back() as the newest link.
        std::vector<std::pair<VmControl*, int>> links()
        {
            std::vector<std::pair<VmControl*, int>> result;

            for (auto* a : activeMap().getAssignments())
                result.push_back ({ a->getControl(), a->getParameterId() });

            return result;
        }

        KnobProcessor& processor;
        RecordingController& controller;
    };

    TEST_F (ControllerManagerTest, ClearingLeavesOneEmptyActiveDefaultMapAndNoControllers)
    {
        // The link and the second map give clear() something to remove, so the single empty map
        // found afterwards is not just the state the test began with.
        activeMap().addAssignment (&controller.control (0), processor.getControllableId(), 1);
        manager().addMap();
        manager().clear();

        ASSERT_EQ (manager().getMaps().size(), 1);
        EXPECT_EQ (manager().getActiveMap(), manager().getMaps()[0]);
        EXPECT_EQ (activeMap().getName(), "Default Controller Map");
        EXPECT_EQ (activeMap().getNumAssignments(), 0);
        EXPECT_TRUE (manager().getControllers().isEmpty());
    }

    TEST_F (ControllerManagerTest, ActivatingTheActiveMapAgainReconnectsItAndTellsEveryController)
    {
        activeMap().addAssignment (&controller.control (0), processor.getControllableId(), 1);
        // Adding the link has already shown its value. Wiping the records leaves the checks below
        // with nothing but what the renewed activation causes.
        controller.control (0).feedback.clear();
        controller.mapsChanged.clear();

        manager().setActiveMap (&activeMap());
        // A null map is ignored: the active map stays as it is, and the controller hears of one
        // change, not two.
        manager().setActiveMap (nullptr);

        EXPECT_EQ (controller.mapsChanged, std::vector<ControllerMap*> { &activeMap() });
        EXPECT_EQ (controller.control (0).feedback.size(), 1u) << "connecting shows the present value";
        // Two listeners here would mean that the map connected again without letting go of its old
        // connection, and a single move of the control would then be carried twice.
        EXPECT_EQ (controller.control (0).getNumControlListeners(), 1);
        EXPECT_TRUE (processor.isConnected (activeMap().getAssignments()[0]));
    }

    // While a project is read the controllers are shown nothing; afterwards each control of the active
    // map shows its parameter's value once, and each controller hears of the map once.
    TEST_F (ControllerManagerTest, HeldFeedbackIsShownOnceWhenTheHoldEnds)
    {
        // Two controls, because the hold has to cover both a link that existed before it began and
        // one added while it lasts.
        auto& control = controller.control (0);
        auto& later = controller.control (1);
        activeMap().addAssignment (&control, processor.getControllableId(), 1);
        control.feedback.clear();
        controller.texts.clear();
        controller.mapsChanged.clear();
        controller.assignmentChanges = 0;

        // Held twice and released twice, so the hold has to cope with callers that overlap.
        manager().holdFeedback();
        manager().holdFeedback();
        EXPECT_TRUE (manager().isHoldingFeedback());

        // What a load does: maps made active (again), parameters recalled (their feedback queued),
        // links added.
        manager().setActiveMap (&activeMap());
        // The stored value is what gets read when the hold ends; the update on the next line is
        // the queued feedback a recall leaves behind. Together they must show 0.75 once, not
        // twice.
        processor.values[1] = 0.75f;
        processor.sendUpdateToControlls (1, 0.75f);
        activeMap().addAssignment (&later, processor.getControllableId(), 2);

        // The second release does not end the hold on the spot. Messages posted earlier run first
        // and are swallowed; if the hold ended at once, the queued 0.75 would reach the control in
        // addition to the value shown at the end.
        manager().releaseFeedback();
        manager().releaseFeedback();
        EXPECT_TRUE (manager().isHoldingFeedback()) << "until the messages posted before the release have run";

        EXPECT_TRUE (control.feedback.empty() && later.feedback.empty());
        EXPECT_TRUE (controller.texts.isEmpty() && controller.mapsChanged.empty());
        EXPECT_EQ (controller.assignmentChanges, 0);
        ASSERT_TRUE (velmora::test::deliverPendingMessages());

        EXPECT_FALSE (manager().isHoldingFeedback());
        EXPECT_EQ (control.feedback, std::vector<float> { 0.75f });
        // This control was linked during the hold to a parameter the test never set, so the value
        // it shows is 0.
        EXPECT_EQ (later.feedback, std::vector<float> { 0.0f });
        EXPECT_EQ (controller.texts, juce::StringArray ({ "P1=0.750", "P2=0.000" }));
        EXPECT_EQ (controller.mapsChanged, std::vector<ControllerMap*> { &activeMap() });
        EXPECT_EQ (controller.assignmentChanges, 0) << "the map names every control";

        // Then feedback flows again.
        processor.sendUpdateToControlls (1, 0.5f);
        drainFeedback();
        // The first entry is still the one from the end of the hold, so the later update added
        // exactly one value.
        EXPECT_EQ (control.feedback, (std::vector<float> { 0.75f, 0.5f }));
    }

    //==============================================================================
    TEST_F (ControllerManagerTest, QuickAssignLinksTheLastMovedControlToTheLastChangedParameter)
    {
        // Held back by "Only If Selected", so that moving the control changes no parameter yet.
        activeMap().addAssignment (&controller.control (0), processor.getControllableId(), 9)->getTransform().selectMode = true;
        // The mode is switched on after the link to parameter 9 exists, so that link counts as an
        // older assignment which the first pairing has to replace.
        manager().toggleQuickAssign();
        ASSERT_TRUE (manager().isQuickAssignMode());

        moveControl (0);
        changeParameter (1);
        EXPECT_EQ (links(), (std::vector<std::pair<VmControl*, int>> { { &controller.control (0), 1 } }))
            << "the control's other assignments are replaced";

        // The pair linked last takes part in no further link ...
        moveControl (0);
        // Control 0 was linked last, so it does not take parameter 2. Parameter 1, linked last as
        // well, is then the most recent change, which leaves control 1 nothing to pair with even
        // though parameter 2 changed earlier.
        changeParameter (2);
        changeParameter (1);
        moveControl (1);
        EXPECT_EQ (activeMap().getNumAssignments(), 1);

        // ... until another control is linked to another parameter: the control still pending pairs up.
        changeParameter (3);
        EXPECT_EQ (links().back(), (std::pair<VmControl*, int> { &controller.control (1), 3 }));

        // The parameter may come first as well.
        changeParameter (4);
        moveControl (2);
        EXPECT_EQ (links().back(), (std::pair<VmControl*, int> { &controller.control (2), 4 }));
        // The links are now control 0 to parameter 1, control 1 to 3 and control 2 to 4.
        EXPECT_EQ (activeMap().getNumAssignments(), 3);

        manager().toggleQuickAssign();
        EXPECT_FALSE (manager().isQuickAssignMode());
        // Neither this control nor parameter 5 belongs to the pair linked last, so with the mode
        // still on they would have made a fourth link.
        moveControl (1);
        changeParameter (5);
        EXPECT_EQ (activeMap().getNumAssignments(), 3) << "off, nothing links";
    }

    TEST_F (ControllerManagerTest, QuickAssignEndsItselfWithAControlStillPending)
    {
        // JUCE delivers the messages of a ChangeBroadcaster asynchronously and can merge several
        // into one callback. The test therefore waits for a count instead of reading it straight
        // after the call.
        int changes = 0;
        struct Counter : juce::ChangeListener
        {
            explicit Counter (int& c) : count (c) {}
            void changeListenerCallback (juce::ChangeBroadcaster*) override  { ++count; }
            int& count;
        } counter (changes);

        manager().addChangeListener (&counter);
        manager().toggleQuickAssign();
        moveControl (0);

        // Nothing here switches the mode off; it has to run out by itself. The large number is an
        // upper limit, and the wait ends as soon as the condition holds.
        EXPECT_TRUE (velmora::test::dispatchMessagesUntil ([] { return ! manager().isQuickAssignMode(); }, 30000));
        EXPECT_TRUE (velmora::test::dispatchMessagesUntil ([&] { return changes >= 2; }, 20000));
        // The counter is a local object, so it has to leave the manager's listeners before the
        // test returns. The waits above use EXPECT, which carries on after a failure, so this line
        // is reached even then.
        manager().removeChangeListener (&counter);

        changeParameter (1);
        EXPECT_EQ (activeMap().getNumAssignments(), 0) << "the pending control was forgotten";
    }

    TEST_F (ControllerManagerTest, QuickAssignForgetsAPendingControlThatWasDeleted)
    {
        manager().toggleQuickAssign();
        moveControl (0);
        // The control is removed between the move and the parameter change, at the moment when
        // quick assign is still waiting to pair it.
        controller.removeControl (&controller.control (0));
        changeParameter (1);
        EXPECT_EQ (activeMap().getNumAssignments(), 0);

        // Index 0 now names another control, the one that followed the removed control. It pairs
        // with parameter 1, which was still waiting, so losing the pending control did not end the
        // mode.
        moveControl (0);
        EXPECT_EQ (activeMap().getNumAssignments(), 1);
        manager().toggleQuickAssign();
    }

    TEST_F (ControllerManagerTest, EveryHandedOnUpdateMakesItsParameterTheTouchAndTurnTarget)
    {
        // No assignment exists in this test: a parameter becomes the target by being changed, not
        // by being linked.
        changeParameter (6);
        EXPECT_EQ (manager().getTouchAndTurnTarget(), &processor);
        EXPECT_EQ (manager().getTouchAndTurnTargetParameterId(), 6);

        processor.sendUpdateToControlls (0x3001, true);
        drainFeedback();
        EXPECT_EQ (manager().getTouchAndTurnTargetParameterId(), 6) << "a switch with no assignment is not queued";

        // The manager must drop its target together with the processor, or it would be left
        // pointing to a deleted object.
        deleteProcessor (processor);
        EXPECT_EQ (manager().getTouchAndTurnTarget(), nullptr);
    }

    //==============================================================================
    TEST_F (ControllerManagerTest, TheProjectSectionRoundTripsControllersMapsAndTheActiveMap)
    {
        controller.name = "Desk";
        controller.control (1).name = "Fader";
        auto& second = *manager().addMap();
        second.setName ("Encore");
        activeMap().addAssignment (&controller.control (1), processor.getControllableId(), 4)->getTransform().expCurve = true;
        // The second map is made active so that the load has to find it by its stored id. Falling
        // back on the first map would fail the checks below.
        manager().setActiveMap (&second);
        second.addAssignment (&controller.control (2), processor.getControllableId(), 0x3001);

        auto& project = getDataModule().getProjectManager().getProject();
        juce::ValueTree root ("VelmoraProject");
        project.writeToValueTree (root);

        const auto section = root.getChildWithName ("HardwareControllers");
        ASSERT_TRUE (section.isValid());
        EXPECT_EQ ((juce::int64) section["ActiveMap"], (juce::int64) second.getMapId());
        // The section contains a child with its own name, and that inner tree is the one listing
        // the controllers.
        EXPECT_EQ (section.getChildWithName ("HardwareControllers").getChild (0).getType().toString(), "HardwareController");

        // Both ids are copied before clear() removes the controller and the map, because
        // `controller` and `second` cannot be read after it.
        const auto uid = controller.getUid();
        const auto secondId = second.getMapId();
        manager().clear();
        project.readFromValueTree (root, true);

        ASSERT_EQ (manager().getControllers().size(), 1);
        // The cast relies on the load making the same kind of controller as the fixture did.
        auto& restored = *static_cast<RecordingController*> (manager().getControllers()[0]);
        EXPECT_EQ (restored.getUid(), uid);
        EXPECT_EQ (restored.name, "Desk");
        ASSERT_EQ (restored.getControls().size(), 3);
        EXPECT_EQ (restored.control (1).name, "Fader");

        ASSERT_EQ (manager().getMaps().size(), 2);
        EXPECT_EQ (manager().getActiveMap(), manager().getMaps()[1]);
        EXPECT_EQ (activeMap().getMapId(), secondId);

        auto& firstMap = *manager().getMaps()[0];
        ASSERT_EQ (firstMap.getNumAssignments(), 1);
        // A link is stored by ids, so after the load it has to point to the newly made control and
        // not to the one that was cleared.
        EXPECT_EQ (firstMap.getAssignments()[0]->getControl(), &restored.control (1));
        EXPECT_TRUE (firstMap.getAssignments()[0]->getTransform().expCurve);
        EXPECT_EQ (restored.control (1).getNumControlListeners(), 0) << "only the active map stays connected";
        EXPECT_EQ (restored.control (2).getNumControlListeners(), 1);

        // Shown once the project is in: the active map's control its value, every controller the map;
        // the other map's control nothing.
        ASSERT_TRUE (velmora::test::deliverPendingMessages());
        EXPECT_TRUE (restored.control (1).feedback.empty());
        // The switch 0x3001 was not turned on in this test, so it shows as 0.
        EXPECT_EQ (restored.control (2).feedback, std::vector<float> { 0.0f });
        EXPECT_EQ (restored.mapsChanged, std::vector<ControllerMap*> { &activeMap() });
        EXPECT_EQ (restored.assignmentChanges, 0);
    }

    TEST_F (ControllerManagerTest, AStoredActiveMapThatNamesNoMapLeavesEveryMapDisconnected)
    {
        activeMap().addAssignment (&controller.control (0), processor.getControllableId(), 4);

        auto& project = getDataModule().getProjectManager().getProject();
        juce::ValueTree root ("VelmoraProject");
        project.writeToValueTree (root);

        auto section = root.getChildWithName ("HardwareControllers");
        juce::ValueTree unknown ("HardwareController", { { "ControllerType", "generic" } });
        // The unknown kind goes in first, so a load that gave up on it would lose the real
        // controller behind it as well.
        section.getChildWithName ("HardwareControllers").addChild (unknown, 0, nullptr);
        section.setProperty ("ActiveMap", 12345, nullptr);
        // The global snapshot names a controller map too. It gets the same id as the section, so
        // neither of them leads to an existing map.
        root.getChildWithName ("GlobalSnapshot").setProperty ("ControllerMapId", 12345, nullptr);

        project.readFromValueTree (root, true);

        // With no map active there is nothing for activeMap() to refer to, so the remaining checks
        // go through the manager's lists.
        EXPECT_EQ (manager().getActiveMap(), nullptr);
        ASSERT_EQ (manager().getControllers().size(), 1) << "the unknown kind is skipped, the next one loads";
        ASSERT_EQ (manager().getMaps().size(), 1);
        EXPECT_EQ (manager().getMaps()[0]->getNumAssignments(), 1);
        // The link was loaded but is not connected. Activating the first map as a substitute would
        // give one listener here.
        EXPECT_EQ (manager().getControllers()[0]->getControls()[0]->getNumControlListeners(), 0);
    }
}
