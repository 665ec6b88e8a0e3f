/*
 * Drives the controller editor through its buttons, list rows, name field and menus, and compares
 * what it shows with the controllers, controls and map assignments behind it. A typical test adds
 * a controller, which the editor then shows, gives it controls, acts on a widget and calls settle
 * before looking, because clicks and change messages arrive asynchronously. Later tests switch to
 * mapping mode or press tree items, where the active map holds the links between controls and
 * parameters. Dialogs and popup menus are answered by helper objects that have to exist before the
 * click that opens them.
 */
#include "ui/controllers/ControllerWindowKit.h"

#include "app/ControllerMapIDs.h"
#include "app/ScriptedDialogs.h"
#include "ui/controllers/ControlListItem.h"
#include "ui/controllers/ControllerMapTreeItem.h"
#include "ui/controllers/MidiControllerInputEditor.h"
#include "ui/shell/MenuAnswerer.h"

namespace
{
    using namespace controllertest;

    // Every test starts with the editor shown and settled but with no controller in it. The
    // accessors look widgets up again on each call, so they don't depend on a component that the
    // editor may have replaced.
    class ControllerEditorTest  : public ControllerWindowFixture
    {
    protected:
        ControllerEditorTest()
        {
            show (false);
            settle();
        }

        // The settle lets the editor pick up the new controller; after it the editor is enabled
        // and the add buttons work on that controller.
        MidiController& addSelected()
        {
            auto& controller = addMidiController();
            settle();
            return controller;
        }

        juce::Button& button (const juce::String& testId)     { return childAs<juce::Button> (editor(), testId); }

        // Null when the list has no component for the row, for example because it is out of view
        // or past the end, or when the component is of another type. Tests assert on it before its
        // first use.
        ControlListItem* row (int index)
        {
            return dynamic_cast<ControlListItem*> (editor().getList().getComponentForRowNumber (index));
        }

        // Names in the controller's own order, so comparing the result checks the order and the
        // number of controls as well as their names.
        juce::StringArray controlNames (VmController& controller)
        {
            juce::StringArray names;

            for (auto* control : controller.getControls())
                names.add (control->name);

            return names;
        }

        juce::TextEditor& nameField()                          { return childAs<juce::TextEditor> (editor(), "editName"); }
        juce::String mapTitle()                                { return editor().getControlMapEditor().getTitle(); }
    };

    //==============================================================================
    TEST_F (ControllerEditorTest, WithoutAControllerItIsDisabledAndInert)
    {
        EXPECT_FALSE (editor().isEnabled());
        // triggerClick only posts the click, so the check has to wait for settle; read at once,
        // the list would be empty whether or not the button was inert.
        button ("NewFaderButton").triggerClick();
        settle();
        EXPECT_EQ (editor().getNumRows(), 0);

        // The button names the mode a click would lead to, not the current one: "Map Controls"
        // while editing hardware, "Edit Hardware" while mapping.
        EXPECT_EQ (button ("modeButton").getButtonText(), "Map Controls");
        editor().setMappingMode (true);
        EXPECT_EQ (button ("modeButton").getButtonText(), "Edit Hardware");
        EXPECT_EQ (mapTitle(), "No Control Selected");
        EXPECT_FALSE (editor().getControlMapEditor().getTree().isVisible());
        EXPECT_TRUE (button ("ControllerMapsButton").isVisible());
        EXPECT_FALSE (button ("NewFaderButton").isVisible());

        // The maps button follows the active map.
        auto* other = manager().addMap();
        // The new map is named before it becomes active, so the button has only one change to
        // follow and must end up with that name.
        other->setName ("Show B");
        manager().setActiveMap (other);
        settle();
        EXPECT_EQ (button ("ControllerMapsButton").getButtonText(), "Show B");
    }

    TEST_F (ControllerEditorTest, TheAddButtonsAppendControlsThatTheListAndTheControlEditorShow)
    {
        auto& controller = addSelected();
        EXPECT_TRUE (editor().isEnabled());
        // The list begins right below the 32 pixel button bar and ends at 32 + 671 = 703; with
        // rows of 25 pixels, 26 fit in full.
        EXPECT_EQ (editor().getList().getBounds(), juce::Rectangle<int> (0, 32, 225, 671));
        EXPECT_EQ (editor().getList().getRowHeight(), 25);
        EXPECT_EQ (button ("NewButtonButton").getBounds(), juce::Rectangle<int> (198, 0, 64, 32));
        EXPECT_EQ (mapTitle(), "No Control Selected") << "a controller without controls";

        // The four clicks are queued and handled in order by the one settle below.
        // "NewFaderButton" comes twice to show that equal names are allowed and nothing is
        // numbered.
        for (auto* id : { "NewButtonButton", "NewKnobButton", "NewFaderButton", "NewFaderButton" })
            button (id).triggerClick();

        settle();
        EXPECT_EQ (controlNames (controller), juce::StringArray ({ "Button", "Knob", "Fader", "Fader" }));
        EXPECT_EQ (editor().getNumRows(), 4);
        ASSERT_NE (row (2), nullptr);
        // The row must hold the very same control object as the controller's list, since two
        // faders with the same name could not be told apart by text.
        EXPECT_EQ (row (2)->getControl(), controller.getControls()[2]);

        // Selecting the controller again edits its first control in both editors.
        editor().setController (&controller);
        settle();
        EXPECT_EQ (editor().getControlEditor().getControl(), controller.getControls()[0]);
        EXPECT_EQ (nameField().getText(), "Button");
        EXPECT_TRUE (editor().getControlEditor().isEnabled());
        EXPECT_EQ (mapTitle(), "Mapping For Button");

        // The name is written on every keystroke, the list's row and the map editor's title follow.
        nameField().setHighlightedRegion ({ 0, 100 });
        nameField().insertTextAtCaret ("G");
        settle();
        EXPECT_EQ (controller.getControls()[0]->name, "G");
        // The caret now stands behind the "G", so this letter is appended. It also shows that the
        // refresh after the first keystroke did not reset the field or its caret.
        nameField().insertTextAtCaret ("o");
        settle();
        EXPECT_EQ (controller.getControls()[0]->name, "Go");
        settle();
        EXPECT_EQ (mapTitle(), "Mapping For Go");
    }

    TEST_F (ControllerEditorTest, LearnValueBarsAndTheMappedBadgeFollowTheControls)
    {
        // Here the controls are added to the controller directly, not by the buttons, so the rows
        // appear only because the list follows the controller.
        auto& controller = addSelected();
        auto& fader = *controller.addControl (VmControl::fader);
        auto& knob = *controller.addControl (VmControl::knob);
        settle();

        ASSERT_NE (row (0), nullptr);
        auto& learn = childAs<juce::Button> (*row (0), "Learn");
        EXPECT_TRUE (learn.isVisible());
        learn.triggerClick();
        settle();
        EXPECT_TRUE (fader.learning);
        EXPECT_TRUE (learn.getToggleState());

        // The value enters as input from the hardware would, and the row's bar has to follow
        // without a settle.
        fader.setValueFromInput (0.5f);
        EXPECT_GT (row (0)->getShownValue(), 0.0f);

        // A knob in relative mode steps from its shown value instead of jumping to the input.
        knob.getTransform().relativeInputMode = 2;
        // The row's callback is called directly with a raw input of 70/127, about 0.55. An
        // absolute knob would show that value; in mode 2 it is taken as a step from the shown
        // value, which is 0 here.
        row (1)->controlValueChanged (knob, 70.0f / 127.0f);
        EXPECT_NEAR (row (1)->getShownValue(), computeRelativeEncoderValue (2, 70.0f / 127.0f, 0.0f), 1.0e-6);

        // "Mapped" counts the active map's links of the control; it is drawn in mapping mode only.
        auto& processor = addProcessor (815);
        // Only the fader is linked, so the knob's row below has to count 0: the count belongs to
        // the control, not to the map as a whole.
        activeMap().addAssignment (&fader, processor.getControllableId(), 1);
        editor().setMappingMode (true);
        settle();
        // The row and its Learn button are looked up afresh after the mode change, as the list may
        // have updated or replaced its row components.
        ASSERT_NE (row (0), nullptr);
        EXPECT_EQ (row (0)->getNumAssignments(), 1);
        EXPECT_EQ (row (1)->getNumAssignments(), 0);
        EXPECT_FALSE (childAs<juce::Button> (*row (0), "Learn").isVisible());

        // A popup click on a row in mapping mode offers "Clear Mapping".
        widgettest::MenuAnswerer answerer ("Clear Mapping");
        editor().listBoxItemClicked (0, widgettest::rightClickOn (*row (0)));
        EXPECT_TRUE (answerer.waitForMenus());
        EXPECT_EQ (answerer.menus[0], "Clear Mapping");
        // The fader's link was the only one in the map, so clearing that control's mapping leaves
        // the map empty.
        EXPECT_EQ (activeMap().getNumAssignments(), 0);
    }

    TEST_F (ControllerEditorTest, DeletingAControlAsksFirstAndEmptiesTheEditors)
    {
        auto& controller = addSelected();
        // Renamed so that the question can be checked for the name of the control it is about to
        // remove.
        controller.addControl (VmControl::fader)->name = "Master";
        controller.addControl (VmControl::knob);
        editor().setController (&controller);
        settle();

        // The answers are used in order: the first click on the delete button is cancelled, the
        // second confirmed.
        velmora::test::ScriptedDialogs dialogs { "cancel", "ok" };
        button ("deleteControlButton").triggerClick();
        settle();
        EXPECT_EQ (controller.getControls().size(), 2) << "Cancel keeps it";
        EXPECT_EQ (dialogs.titles[0], "Remove Control");
        EXPECT_EQ (dialogs.messages[0], "Do you want to remove the control Master?");

        button ("deleteControlButton").triggerClick();
        settle();
        EXPECT_EQ (controlNames (controller), juce::StringArray ({ "Knob" }));
        // "Master" was at index 0, so after its removal "Knob" moves up to that index and the
        // editor has to follow it there.
        EXPECT_EQ (editor().getControlEditor().getControl(), controller.getControls()[0])
            << "the control now at the selected row is edited";
    }

    // A relative mode chosen from the input editor's menu clears the control's shaping switches at once
    // but sends no change message: the transformation editor below shows the old switches until it is
    // refreshed for the control, as when the control is shown again, and then greys them.
    TEST_F (ControllerEditorTest, ARelativeModeClearsTheShapingSwitchesAtOnceAndTheTransformationEditorShowsItWhenRefreshed)
    {
        auto& controller = addSelected();
        button ("NewKnobButton").triggerClick();
        settle();
        auto& control = *controller.getControls()[0];
        auto& transform = control.getTransform();
        // The flags are set straight in the options, which tells no editor about it; the
        // setControl below is what brings them onto the switches.
        transform.Reverse = transform.Relative = transform.expCurve = true;
        editor().getControlEditor().setControl (&control);
        settle();

        // The input editor's type depends on the control; the cast succeeds for this MIDI knob and
        // gives access to its relative mode button.
        auto* input = dynamic_cast<MidiControllerInputEditor*> (editor().getInputEditor());
        ASSERT_NE (input, nullptr);
        juce::Array<juce::Component*> found;
        widgettest::findNamed (editor(), { "reverseSwitch" }, found);
        auto* reverse = dynamic_cast<juce::Button*> (found.getFirst());
        ASSERT_NE (reverse, nullptr);
        ASSERT_TRUE (reverse->isEnabled());
        ASSERT_TRUE (reverse->getToggleState());

        // Counting starts only after the setup has settled, so changes from adding and showing the
        // knob don't add to it.
        velmora::test::ChangeCounter changes (control);
        {
            widgettest::MenuAnswerer answerer ("Mode 2 (65/63)");
            widgettest::click (input->relativeMode, { 20, 10 });
            // Waits for the option itself, as the menu opens and is answered through messages. If
            // it never changes, the test fails after 10 seconds instead of hanging.
            ASSERT_TRUE (velmora::test::dispatchMessagesUntil ([&] { return transform.relativeInputMode == 2; }, 10000));
        }
        settle();

        EXPECT_FALSE (transform.Reverse || transform.Toggle || transform.Relative || transform.expCurve);
        // Taken after settle, so a change message that was merely delayed would have been counted
        // as well.
        EXPECT_EQ (changes.take(), 0);
        EXPECT_TRUE (reverse->isEnabled() && reverse->getToggleState()) << "shown as before until refreshed";

        editor().getControlEditor().setControl (&control);
        settle();
        EXPECT_FALSE (reverse->isEnabled());
        EXPECT_FALSE (reverse->getToggleState());
    }

    TEST_F (ControllerEditorTest, AMapBadgeReplacesAddsAndRemovesTheCurrentControlsLinks)
    {
        auto& controller = addSelected();
        auto& fader = *controller.addControl (VmControl::fader);
        auto& other = *controller.addControl (VmControl::fader);
        auto& processor = addProcessor (816);
        const auto id = processor.getControllableId();

        auto& tree = editor().getControlMapEditor().getTree();
        tree.setCurrentControl (&fader);
        // A link to parameter 7 exists beforehand, so the first press has something to replace:
        // the count stays 1, but the link is now to parameter 1.
        activeMap().addAssignment (&fader, id, 7);

        // Builds a tree item for one parameter of the processor without putting it into the tree's
        // own hierarchy; it uses the tree to find the current control. The caller owns the item.
        const auto parameterRow = [&] (int parameterId)
        {
            return std::make_unique<ControllerMapTreeItem> (tree, VmControllable::createControllerMapNode (processor, parameterId, "P"));
        };

        // Calls the item's click handler with a handmade mouse event: a single click at (10, 10),
        // not a drag. Only the modifier keys differ between presses, and they decide between
        // replacing and adding.
        const auto pressBadge = [] (ControllerMapTreeItem& item, juce::ModifierKeys keys)
        {
            auto source = juce::Desktop::getInstance().getMainMouseSource();
            const juce::Point<float> point (10.0f, 10.0f);
            const auto now = juce::Time::getCurrentTime();
            item.itemClicked ({ source, point, keys, juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                                nullptr, nullptr, now, point, now, 1, false });
        };

        auto first = parameterRow (1), second = parameterRow (2);
        pressBadge (*first, {});
        EXPECT_EQ (activeMap().getNumAssignments(), 1) << "a plain press replaces the control's links";
        EXPECT_TRUE (activeMap().hasAssignment (&fader, id, 1));
        EXPECT_TRUE (first->isAssignedToCurrentControl());

        pressBadge (*second, juce::ModifierKeys::shiftModifier);
        EXPECT_EQ (activeMap().getNumAssignments(), 2) << "with Shift it adds one";

        // The map now holds three links: the fader to 1 and 2, and the other control to 2. Two
        // controls on one parameter show whether the press below touches only the current
        // control's link.
        activeMap().addAssignment (&other, id, 2);
        pressBadge (*second, {});
        EXPECT_FALSE (activeMap().hasAssignment (&fader, id, 2)) << "a second press removes only that link";
        EXPECT_TRUE (activeMap().hasAssignment (&other, id, 2));
        // The item tells the two states apart: the parameter is still linked to the other control,
        // but no longer to the current one.
        EXPECT_TRUE (second->hasAnyAssignment());
        EXPECT_FALSE (second->isAssignedToCurrentControl());

        tree.setCurrentControl (nullptr);
        pressBadge (*second, {});
        // The two links left are the fader to 1 and the other control to 2; the press must neither
        // remove the latter nor add a new one.
        EXPECT_EQ (activeMap().getNumAssignments(), 2) << "without a control nothing changes";
    }
}
