/*
 * Exercises the program's own actions as targets that controllers can drive: when a control value
 * counts as a press, which ids have a name, how the actions appear in the mapping tree, and what a
 * Companion client is told about them. The switch test runs on plain option structs, while the
 * other tests build a main component on the fixture's data module and reach its action object
 * through that component or through the controller manager. The actions live only as long as the
 * main component. The Companion test goes over real loopback UDP, so it has to dispatch messages
 * before it can look at the answers.
 */
#include <gtest/gtest.h>

#include "ControllerTestKit.h"
#include "OscTestKit.h"

#include "app/ControllerMapIDs.h"
#include "controllers/CompanionController.h"
#include "controllers/ProgramActionControl.h"
#include "ui/shell/UiComponent.h"

using namespace controllertest;

namespace
{
    /** The controller test data module with its main component, which owns the program actions. */
    class ProgramActions  : public ControllerFixture
    {
    protected:
        // Releases the main component while the base fixture, and with it the data module the
        // component was built on, still exists.
        ~ProgramActions() override             { main = nullptr; }

        // Dereferences main, so it must not be called once a test has set main to null.
        ProgramActionControl& actions()        { return *main->getProgramActionControl(); }

        // Built after the base fixture, whose data module its constructor takes.
        std::unique_ptr<UiComponent> main { std::make_unique<UiComponent> (dataModule) };
    };

    // Names of the direct children only, in tree order, so comparing the result checks the order
    // as well as the content.
    juce::StringArray names (const juce::ValueTree& group)
    {
        juce::StringArray result;

        for (const auto& child : group)
            result.add (child[ControllerMapIDs::ctrlParameterName].toString());

        return result;
    }
}

TEST (ProgramActionControl, CommandsRunOnThePressOrAsTheToggleAndReverseSettingsSay)
{
    // The last field is the expected outcome. In the eighth row only the control toggles and the
    // top is 0.5, so 0.5 runs the command although it is half of the full range.
    struct Case { bool toggle, reverse, controlToggle; float maxOut, minIn, value; bool runs; };
    const Case cases[] = {
        // A momentary button: press 1, release 0.
        { false, false, false, 1.0f, 0.0f, 1.0f, true },  { false, false, false, 1.0f, 0.0f, 0.0f, false },
        { false, true, false, 1.0f, 0.0f, 1.0f, false },  { false, true, false, 1.0f, 0.0f, 0.0f, true },
        // Toggling takes only the exact top of the output range.
        { true, false, false, 1.0f, 0.0f, 0.99f, false }, { true, false, false, 1.0f, 0.0f, 1.0f, true },
        { false, false, true, 1.0f, 0.0f, 0.99f, false }, { false, false, true, 0.5f, 0.0f, 0.5f, true },
        // A fader runs it for every value above the input floor.
        { false, false, false, 1.0f, 0.2f, 0.3f, true },  { false, false, false, 1.0f, 0.2f, 0.2f, false } };

    for (auto& c : cases)
    {
        ControllerTransformOptions control, assignment;
        control.Toggle = c.controlToggle;
        assignment.Toggle = c.toggle;
        assignment.Reverse = c.reverse;
        assignment.MaxOpValue = c.maxOut;
        assignment.MinInpValue = c.minIn;
        // The assignment reaches the control's own options through this link, which is how a
        // toggle set on the control alone takes effect.
        assignment.link = &control;

        EXPECT_EQ (ProgramActionControl::passesSwitchTest (assignment, c.value), c.runs)
            << c.toggle << c.reverse << c.controlToggle << " " << c.value;
    }
}

TEST_F (ProgramActions, TheManagerFindsThemFirstAndTheyNameTheMainComponentsCommands)
{
    EXPECT_EQ (manager().findControllable ("ProgramActions"), &actions());
    EXPECT_EQ (actions().getControllableType(), "ProgramActions");
    EXPECT_EQ (actions().getParameterShortName (UiComponent::fireNextCue), "Fire Next Cue");
    EXPECT_EQ (actions().getParameterShortName (0x100803), "") << "a command of the plug-in windows, not of the main component";
    EXPECT_EQ (actions().getParameterShortName (0x100400), "") << "not a command of the main component";

    ControllerTransformOptions options;
    // The result is true although the id names nothing, so a true return does not show that a
    // command ran.
    EXPECT_TRUE (actions().setParameterFromController (0x200132, options, nullptr, 1.0f)) << "an id outside every range";

    main = nullptr;
    EXPECT_EQ (manager().findControllable ("ProgramActions"), nullptr) << "they go with the window";
}

TEST_F (ProgramActions, TheTreeListsCommandsByCategoryAndAddsViewSetsAndTouchAndTurnToTheirGroups)
{
    // Two groups exist beforehand. Each name must still appear once, at its old index, which shows
    // that the commands join an existing group instead of opening a second one.
    juce::ValueTree parent ("ControllerMapNode");
    parent.appendChild (VmControllable::createControllerMapNode (actions(), -1, "View Sets"), nullptr);
    parent.appendChild (VmControllable::createControllerMapNode (actions(), -1, "General"), nullptr);

    actions().addParametersToTree (parent);

    // Categories in the order the command list first names them.
    EXPECT_EQ (names (parent), juce::StringArray ({ "View Sets", "General", "Project", "Options", "View", "Selected Plugin",
                                                    "Transport & Tempo", "View Modes", "Chains", "Global Snapshots",
                                                    "Controllers", "Cue Lists", "Plugin Windows", "Workspaces" }));
    // Child 11 is "Cue Lists", counting from zero in the list above.
    EXPECT_EQ (names (parent.getChild (11)), juce::StringArray ({ "Stop All Cues", "Fire Next Cue", "Fire Previous Cue",
                                                                  "Step Up", "Step Down", "Go to top" }));

    const auto viewSets = names (parent.getChild (0));
    // Ten commands and 22 further sets make 32. Index 10 is therefore the first further set,
    // number 11.
    ASSERT_EQ (viewSets.size(), 32) << "the ten recall commands, then the further sets";
    EXPECT_EQ (viewSets[0], "Recall View Set 1");
    EXPECT_EQ (viewSets[10], "Recall View Set 11");
    EXPECT_EQ (viewSets[31], "Recall View Set 32");
    EXPECT_EQ (names (parent.getChild (1)), juce::StringArray ({ "Exit", "MIDI Panic", "Reset all level meters", "Touch'n Turn" }));
}

TEST_F (ProgramActions, TouchAndTurnDrivesTheParameterTouchedLast)
{
    ControllerTransformOptions options;
    const auto touchAndTurn = ControllerManager::touchAndTurnParameterId;

    // Nothing has been touched yet: the value is accepted, but there is no parameter to take it,
    // so value and name stay empty.
    EXPECT_TRUE (actions().setParameterFromController (touchAndTurn, options, nullptr, 0.5f));
    EXPECT_EQ (actions().getParameterValue (touchAndTurn), 0.0f);
    EXPECT_EQ (actions().getParameterShortName (touchAndTurn), "");

    auto& knobs = addProcessor (4711);
    // Touching makes knob 3 the target; the 0.75 sent next must replace the 0.1 reported here.
    manager().parameterTouched (&knobs, 3, 0.1f);
    actions().setParameterFromController (touchAndTurn, options, nullptr, 0.75f);

    EXPECT_EQ (knobs.values[3], 0.75f);
    EXPECT_EQ (actions().getParameterValue (touchAndTurn), 0.75f);
    EXPECT_EQ (actions().getParameterShortName (touchAndTurn), "Knob3");

    // The knobs reference is dead from here on, so only the actions are asked, and they must have
    // let go of the deleted processor.
    deleteProcessor (knobs);
    EXPECT_EQ (actions().getParameterValue (touchAndTurn), 0.0f);
}

// Companion labels each button with what it drives: a command of the program by its short name, while a
// command of the plug-in windows or of the workspaces and a further view set's recall give no name.
TEST_F (ProgramActions, CompanionNamesAButtonAfterTheProgramsOwnCommandItRunsOnly)
{
    osctest::OscInbox inbox;
    // The manager takes ownership; the pointer kept here is only for use while the manager holds
    // the controller.
    auto* companion = static_cast<CompanionController*> (manager().addController (std::make_unique<CompanionController> (getDataModule())));
    companion->setInputPort (osctest::findFreeUdpPort());
    companion->setOutputTarget ("127.0.0.1", inbox.getPort());
    // Clears what setting up the connection sent, so that the names collected below come after
    // this point.
    velmora::test::deliverPendingMessages();
    inbox.take();

    struct Case { const char* tag; int parameterId; const char* name; };
    const Case cases[] = { { "GenericButton1", UiComponent::fireNextCue, "Fire Next Cue" },
                           { "GenericButton2", 0x100803, "" },      // Select Next Chain, of the plug-in windows
                           { "GenericButton3", 0x200100, "" } };    // Recall View Set 11

    std::map<juce::String, juce::String> expected, shown;

    for (auto& c : cases)
    {
        expected[c.tag] = c.name;

        for (auto* control : companion->getControls())
            if (control->tag == c.tag)
                ASSERT_NE (activeMap().addAssignment (control, "ProgramActions", c.parameterId), nullptr) << c.tag;
    }

    // Each pass empties the inbox and adds to shown, so names may arrive over several passes. A
    // later message for the same tag replaces the earlier name.
    velmora::test::dispatchMessagesUntil ([&]
    {
        for (auto& m : inbox.take())
            if (m.getAddressPattern().toString() == "/Companion/ControllerNames" && m.size() == 2)
                shown[m[0].getString()] = m[1].getString();

        return shown.size() >= expected.size();
    }, 20000);

    // Compares tags and names together; an empty name must have been sent as such, since a tag
    // never reported would be missing from the map.
    EXPECT_EQ (shown, expected);
}
