/*
 * Drives the controller window through its real buttons, menus and call-outs, and checks the
 * result in the strip, the editor and the controller manager. The tests share one window, built
 * hidden by the fixture over the manager. A change starts in the manager or with a click, travels
 * as a posted message and then shows in the window, so a test has to settle or wait for a
 * condition before it looks. The part tables fix names, texts and positions, while the behaviour
 * tests follow selection, removal, settings and loading from file.
 */
#include "ui/controllers/ControllerWindowKit.h"

#include "app/ScriptedDialogs.h"
#include "controllers/CompanionController.h"
#include "controllers/OSCcontroller.h"
#include "ui/controllers/MidiControllerSettingsComp.h"
#include "ui/controllers/NewControllerMenu.h"
#include "ui/controllers/OSCcontrollerSettings.h"
#include "ui/controllers/SettingsDialogKit.h"
#include "ui/shell/MenuAnswerer.h"
#include "ui/shell/NamedParts.h"
#include "system/ScreenshotPixels.h"

namespace
{
    using namespace controllertest;
    using velmora::test::countPixels;

    // Adds readable summaries of the strip and a popup helper to the window fixture. The summaries
    // turn the strip's state into strings and indices, so one comparison covers the number of
    // buttons, their order and their texts.
    class ControllerWindowTest  : public ControllerWindowFixture
    {
    protected:
        // This body runs before the base fixture's destructor, so settings dialogs that a failed
        // test left open are closed while the window and the manager still exist. Closing them
        // later would reverse that order.
        ~ControllerWindowTest() override
        {
            closeDialogs<MidiControllerSettingsComp>();
            closeDialogs<OSCcontrollerSettings>();
        }

        // Joins each button's component name and its text with a colon, in strip order, for
        // example "Button0:Desk". The name carries the position and the text carries the
        // controller, so a wrong order and a stale text both show up in one comparison.
        juce::StringArray buttonTexts()
        {
            juce::StringArray texts;

            for (int i = 0; i < strip().getNumButtons(); ++i)
                texts.add (strip().getButton (i)->getName() + ":" + strip().getButton (i)->getButtonText());

            return texts;
        }

        // Returns the index of the first button that is toggled on, or -1 if none is. It stops at
        // the first hit, so it does not notice a second toggled button.
        int selectedButton()
        {
            for (int i = 0; i < strip().getNumButtons(); ++i)
                if (strip().getButton (i)->getToggleState())
                    return i;

            return -1;
        }

        /** The grid's children in order: the controller buttons, then the add button. */
        static juce::StringArray gridOrder (ControllersList& list)
        {
            juce::StringArray names;

            // The grid is reached through the add button's parent. The names come in child order,
            // which is separate from the x positions on screen, so the tests check bounds as well.
            for (auto* c : list.getAddButton().getParentComponent()->getChildren())
                names.add (c->getName());

            return names;
        }

        /** A popup click on the button, answered with the entry. */
        static void popupChoose (juce::Component& button, const juce::String& entry)
        {
            // The answerer has to hold its entry before the right click opens the menu, and the
            // wait follows the click. The last check pins the menu's entries and their order,
            // whichever entry the test picks.
            widgettest::MenuAnswerer answerer (entry);
            button.mouseDown (widgettest::rightClickOn (button));
            EXPECT_TRUE (answerer.waitForMenus());
            EXPECT_EQ (answerer.menus[0], "Remove controller, Controller settings, Save controller to file");
        }
    };

    //==============================================================================
    TEST_F (ControllerWindowTest, TheWindowIsBuiltHiddenAndShowsInTheCommandsModeKeepingItsPlace)
    {
        EXPECT_FALSE (window->isVisible());
        EXPECT_EQ (window->getName(), "Controllers");
        EXPECT_EQ (window->getProperties()["window-id"].toString(), "Controllers");
        EXPECT_FALSE (window->isResizable());
        // Dropping the origin leaves the size of the view, whatever place it has in its parent.
        // The parts below are stacked in those 800 pixels: the strip ends at 60, the editor runs
        // from 62 to 765 and the close button from 771 to 795.
        EXPECT_EQ (view().getBounds().withZeroOrigin(), juce::Rectangle<int> (900, 800));
        EXPECT_EQ (strip().getBounds(), juce::Rectangle<int> (0, 0, 900, 60));
        EXPECT_EQ (editor().getBounds(), juce::Rectangle<int> (0, 62, 900, 703));
        EXPECT_EQ (childAs<juce::Button> (view(), "closeButton").getBounds(), juce::Rectangle<int> (748, 771, 150, 24));
        EXPECT_EQ (gridOrder (strip()), juce::StringArray ({ "add" })) << "no controllers: only the add button";
        EXPECT_FALSE (editor().isEnabled());

        // The layout above is checked before this first show, so it has to be complete without the
        // window ever having been on screen.
        show (true);
        EXPECT_TRUE (window->isVisible());
        EXPECT_TRUE (editor().isMappingMode());
        EXPECT_NE (window->getX(), 0) << "centred the first time";
        EXPECT_EQ (childAs<juce::Button> (editor(), "ControllerMapsButton").getButtonText(), "Default Controller Map")
            << "mapping mode names the active map without a controller";

        // "Close" hides it; it comes back where it was, in the mode asked for.
        window->setTopLeftPosition (40, 50);
        // triggerClick posts the click instead of running it, so the window is still visible until
        // the messages are delivered. Without the settle the next check would come too early.
        childAs<juce::Button> (view(), "closeButton").triggerClick();
        settle();
        EXPECT_FALSE (window->isVisible());

        show (false);
        // The second show passes the same centre area as the first. Centring again would move the
        // window away from (40, 50), so this holds only if the later show leaves the position
        // alone.
        EXPECT_EQ (window->getPosition(), juce::Point<int> (40, 50));
        EXPECT_FALSE (editor().isMappingMode());

        // This is a direct call, not a posted click, so the window must be hidden on return and no
        // settle is needed.
        window->closeButtonPressed();
        EXPECT_FALSE (window->isVisible());
    }

    // The window with a MIDI controller of one knob, part by part down to the control's row and the
    // controller's input editor: each known by its name.
    TEST_F (ControllerWindowTest, TheWindowNamesEachPart)
    {
        // The controller is named and given its knob before the messages are delivered, so the
        // strip and the editor find both in place when they hear of the change.
        auto& desk = addMidiController();
        desk.name = "Desk";
        desk.addControl (VmControl::knob);
        show (false);
        settle();
        ASSERT_EQ (editor().getCurrentController(), &desk);

        using R = juce::Rectangle<int>;
        using T = juce::String;

        // Bounds are relative to each part's own parent, which is why several parts start near (0,
        // 0). In the strip's grid a cell is 84 wide, so with one controller the add button starts
        // at 84. NewButtonButton and ControllerMapsButton both start at x 198, because the maps
        // button takes over that place in mapping mode.
        widgettest::expectNamedParts (view(), {
            { "controllerEditor",     {},                           R (0, 62, 900, 703) },
            { "controllerList",       {},                           R (0, 0, 900, 60) },
            { "closeButton",          T ("Close"),                  R (748, 771, 150, 24) },
            { "add",                  {},                           R (84, 1, 84, 60) },
            { "Button0",              T ("Desk"),                   R (0, 1, 84, 60) },
            { "ControllerList",       {},                           R (0, 32, 225, 671) },
            { "settingsButton",       T ("Controller Settings"),    R (0, 0, 96, 32) },
            { "modeButton",           T ("Map Controls"),           R (98, 0, 96, 32) },
            { "NewButtonButton",      {},                           R (198, 0, 64, 32) },
            { "NewKnobButton",        {},                           R (262, 0, 64, 32) },
            { "NewFaderButton",       {},                           R (326, 0, 64, 32) },
            { "ControllerMapsButton", {},                           R (198, 0, 96, 32) },
            { "editName",             {},                           R (103, 25, 150, 28) },
            { "lblName",              T ("Control Name:"),          R (2, 25, 104, 28) },
            { "deleteControlButton",  {},                           R (260, 25, 28, 28) },
            { "new label",            T ("Control Settings:"),      R (0, -1, 150, 24) },
            { "controlLabel",         {},                           {} },
            { "mapTree",              {},                           {} },
            { "learnButton",          T ("Learn MIDI"),             R (8, 26, 104, 24) },
            { "headingLbl",           T ("Input Settings:"),        R (0, 0, 150, 24) },
            { "relativeCombo",        {},                           R (313, 76, 150, 24) },
            { "new label",            T ("Relative Midi Encoders"), R (309, 48, 150, 24) },
            { "midiMessageEditor",    {},                           R (5, 51, 300, 150) },
        });

        // Each row of the control list has its learn button.
        auto& list = childAs<juce::ListBox> (editor(), "ControllerList");
        // A ListBox has row components only for rows it currently displays and returns null for
        // others. The window is therefore shown and settled first, and the null check ends the
        // test before the row is dereferenced.
        auto* row = list.getComponentForRowNumber (0);
        ASSERT_NE (row, nullptr);
        widgettest::expectNamedParts (*row, { { "Learn", T ("Learn"), {} } });
    }

    // An OSC controller's fader, part by part: its input editor and the transformation editor below it,
    // each known by its name, text and place, then the same control in mapping mode.
    TEST_F (ControllerWindowTest, TheWindowNamesEachPartOfAnOscControlInBothModes)
    {
        // Ownership moves to the manager with the unique_ptr, and the reference is what the test
        // keeps. It stays usable as long as the controller remains in the manager.
        auto& tablet = *manager().addController (std::make_unique<OSCcontroller> (getDataModule()));
        tablet.name = "Tablet";
        tablet.addControl (VmControl::fader);
        show (false);
        settle();
        ASSERT_EQ (editor().getCurrentController(), &tablet);

        using R = juce::Rectangle<int>;
        using T = juce::String;

        // The control editor takes what the list and the button row leave: the list is 225 wide,
        // 225 + 675 gives the full 900, and 32 + 671 gives the editor's height of 703.
        auto& controlEditor = childAs<juce::Component> (editor(), "controlEditor");
        EXPECT_EQ (controlEditor.getBounds(), R (225, 32, 675, 671));

        // The input editor fills the width under the name row; the transformation editor follows it.
        ASSERT_NO_FATAL_FAILURE (widgettest::expectNamedParts (controlEditor, {
            { "addressLabel",     T ("OSC Address:"),                R (6, 11, 302, 24) },
            { "editAddress",      T ("/Velmora"),                    R (10, 43, 655, 24) },
            { "learnButton",      T ("Learn"),                       R (10, 75, 87, 24) },
            { "renameButton",     T ("Learn Name"),                  R (105, 75, 150, 24) },
            { {},                 T ("Transformation:"),             R (2, 0, 150, 24) },
            { "switchBar",        {},                                R (2, 24, 538, 32) },
            { "reverseSwitch",    T ("Reverse"),                     R (1, 0, 131, 32) },
            { "toggleSwitch",     T ("Toggle"),                      R (135, 0, 131, 32) },
            { "relativeSwitch",   T ("Relative"),                    R (269, 0, 131, 32) },
            { "curveSwitch",      T ("Logarithmic Curve"),           R (403, 0, 131, 32) },
            { {},                 T ("Input Limit:"),                R (4, 66, 150, 24) },
            { {},                 T ("The input limit specifies the used range of the control"), R (307, 66, 362, 24) },
            { "inputLowValue",    T ("0.00"),                        R (4, 90, 42, 40) },
            { "inputRange",       {},                                R (54, 90, 567, 40) },
            { "inputHighValue",   T ("127.00"),                      R (629, 90, 42, 40) },
            { {},                 T ("Output Limit:"),               R (4, 130, 150, 24) },
            { {},                 T ("The output limit specifies the range of the controlled parameter "), R (307, 130, 362, 24) },
            { "outputLowValue",   T ("0.00"),                        R (4, 154, 42, 40) },
            { "outputRange",      {},                                R (54, 154, 567, 40) },
            { "outputHighValue",  T ("1.00"),                        R (629, 154, 42, 40) },
        }));

        // The table above gives positions inside the two sub-editors, and these two lines place
        // the sub-editors themselves. The input editor covers y 58 to 458 and the transformation
        // editor starts exactly there, so changing the height of the first has to move the second.
        EXPECT_EQ (child (controlEditor, "editAddress")->getParentComponent()->getBounds(), R (0, 58, 675, 400));
        EXPECT_EQ (child (controlEditor, "switchBar")->getParentComponent()->getBounds(), R (0, 458, 675, 200));
        EXPECT_FALSE (childAs<juce::Component> (controlEditor, "toggleSwitch").isVisible()) << "a fader does not toggle";

        // A gtest ASSERT inside a helper returns from that helper alone. The wrapper makes a fatal
        // failure in there end this test too, instead of letting it run on into lines that depend
        // on the parts being found.
        ASSERT_NO_FATAL_FAILURE (widgettest::expectTooltips (view(), {
            { "add",                 "Click to add a new controller" },
            { "modeButton",          "Toggle map and create mode" },
            { "NewButtonButton",     "Add new button" },
            { "NewKnobButton",       "Add new knob" },
            { "NewFaderButton",      "Add new fader" },
            { "settingsButton",      "Edit Controller Settings" },
            { "ControllerMapsButton", "Change Controller Map" },
            { "deleteControlButton", "Delete Control" },
            { "editAddress",         "This should be the address of the control, like \"/Mixer/Fader1\" or such" },
            { "learnButton",         "" },
            { "renameButton",        "Rename the control to match the OSC Address" },
            { "reverseSwitch",       "Invert the input value of the controller" },
            { "toggleSwitch",        "Toggle the controlled value each time the control is triggered" },
            { "relativeSwitch",      "Uses the relative change of value not absolute value. This will add and subtract to the controlled parameter" },
            { "curveSwitch",         "Applies a \"curve\" to knobs and faders, to make them respond better to dB and frequency values." },
            { "inputRange",          "Limit the control's input range" },
            { "outputRange",         "Limit the output range of the control" },
        }));

        // Mapping mode: the mode button's other text, the active map's name on the maps button and the
        // map editor's title naming the control.
        childAs<juce::Button> (editor(), "modeButton").triggerClick();
        // The mode changes when the posted click is delivered, so the mapping mode check has to
        // follow this.
        settle();
        ASSERT_TRUE (editor().isMappingMode());

        ASSERT_NO_FATAL_FAILURE (widgettest::expectNamedParts (editor(), {
            { "modeButton",           T ("Edit Hardware"),            R (98, 0, 96, 32) },
            { "ControllerMapsButton", T ("Default Controller Map"),   R (198, 0, 96, 32) },
            { "controlLabel",         T ("Mapping For Fader"),        R (2, 0, 673, 32) },
            { "mapTree",              {},                             R (2, 32, 671, 637) },
        }));

        // isVisible reads the part's own flag, not whether it can be seen on screen. These lines
        // therefore show that the mode switch turned the parts themselves on or off.
        EXPECT_TRUE (childAs<juce::Component> (editor(), "ControllerMapsButton").isVisible());
        EXPECT_FALSE (childAs<juce::Component> (editor(), "NewFaderButton").isVisible());
        EXPECT_TRUE (childAs<juce::Component> (editor(), "mapTree").isVisible());
    }

    // Follows two controllers from arrival through selection to removal. The later steps depend on
    // the earlier ones: desk has to be the selected controller when it is removed, or the checks
    // for a lost selection would prove nothing.
    TEST_F (ControllerWindowTest, TheStripFollowsTheManagerSelectsTheNewestAndRemovesWithTheAssignments)
    {
        show (false);
        auto& desk = addMidiController();
        desk.name = "Desk";
        auto& mackie = addMidiController<MackieMCU>();
        mackie.name = "Surface";
        settle();

        EXPECT_EQ (buttonTexts(), juce::StringArray ({ "Button0:Desk", "Button1:Surface" }));
        EXPECT_EQ (gridOrder (strip()), juce::StringArray ({ "Button0", "Button1", "add" }));
        EXPECT_EQ (editor().getCurrentController(), &mackie) << "the newest controller is selected";
        EXPECT_EQ (selectedButton(), 1);
        EXPECT_EQ (strip().getButton (0)->getBounds(), juce::Rectangle<int> (0, 1, 84, 60));
        // The add button comes after the controller buttons: two cells of 84 put it at x 168.
        EXPECT_EQ (strip().getAddButton().getBounds(), juce::Rectangle<int> (168, 1, 84, 60));

        // The selected Mackie button shows its pressed drawing: the light grey is black on green.
        const auto image = strip().getButton (1)->createComponentSnapshot (strip().getButton (1)->getLocalBounds());
        // None of the light grey may be left, while green and black only have to pass 100 pixels.
        // The check is thus about which drawing is used and not about its exact shape.
        EXPECT_EQ (countPixels (image, juce::Colour (0xffdddddd)), 0);
        EXPECT_GT (countPixels (image, juce::Colour (0xff99eb3f)), 100);
        EXPECT_GT (countPixels (image, juce::Colours::black), 100);

        // Selecting desk here is what later makes the removal hit the selected controller. Until
        // now the selection was on the second button.
        strip().getButton (0)->triggerClick();
        settle();
        EXPECT_EQ (editor().getCurrentController(), &desk);
        EXPECT_EQ (selectedButton(), 0);

        // Removing asks nothing and takes the controller's assignments out of every map.
        auto* fader = desk.addControl (VmControl::fader);
        // The same fader gets one assignment in the active map and one in the added map, on
        // different parameters. Clearing the active map alone would leave the second map's count
        // at 1.
        auto& processor = addProcessor (4711);
        auto* second = manager().addMap();
        activeMap().addAssignment (fader, processor.getControllableId(), 1);
        second->addAssignment (fader, processor.getControllableId(), 2);
        settle();

        velmora::test::ChangeCounter secondMapChanges (*second);
        // This count is thrown away, so the 1 expected after the removal cannot include anything
        // from setting up the assignments.
        secondMapChanges.take();
        popupChoose (*strip().getButton (0), "Remove controller");
        settle();
        EXPECT_EQ (secondMapChanges.take(), 1) << "a map that lost links says so";

        // The manager no longer holds desk, so the checks from here on go through the manager, the
        // maps, the strip and the editor, and leave the desk and fader variables alone.
        EXPECT_EQ (manager().getControllers().size(), 1);
        EXPECT_EQ (activeMap().getNumAssignments(), 0);
        EXPECT_EQ (second->getNumAssignments(), 0);
        // The names follow the position, not the controller: Surface was Button1 and moves up to
        // Button0 when desk goes.
        EXPECT_EQ (buttonTexts(), juce::StringArray ({ "Button0:Surface" }));
        EXPECT_EQ (selectedButton(), -1) << "the removed controller was the selected one";
        EXPECT_EQ (editor().getCurrentController(), nullptr);
        EXPECT_FALSE (editor().isEnabled());
    }

    // The window is never shown in this test, so the strip has to follow the manager while hidden.
    // Both halves add twelve controllers before a single settle, so the strip meets them as a
    // batch.
    TEST_F (ControllerWindowTest, TwelveControllersScrollSidewaysAndAProjectLoadRepointsEveryButton)
    {
        for (int i = 0; i < 12; ++i)
            addMidiController().name = "C" + juce::String (i);

        settle();
        EXPECT_EQ (strip().getNumButtons(), 12);
        // Twelve controllers and the add button make 13 cells of 84, or 1092 pixels. That is wider
        // than the 900 of the strip, so the grid has to keep its full width and scroll instead of
        // shrinking its cells.
        EXPECT_EQ (strip().getAddButton().getParentComponent()->getWidth(), 13 * 84);
        EXPECT_EQ (strip().getButton (11)->getName(), "Button11");
        EXPECT_EQ (selectedButton(), 11) << "of several that arrived together the last is selected";

        // A load that leaves as many controllers: every button shows its new one, none is selected.
        manager().removeAllMapsAndControllers();

        // Nothing is delivered between the removal and this loop, so the strip goes from twelve
        // controllers straight to twelve others. An update that compared only the counts would see
        // no difference and leave buttons pointing at removed controllers.
        for (int i = 0; i < 12; ++i)
            addMidiController().name = "L" + juce::String (i);

        settle();
        EXPECT_EQ (strip().getButton (3)->getButtonText(), "L3");
        // The text alone could be right while the button still held an old pointer, so the
        // controller behind it is compared as well.
        EXPECT_EQ (strip().getButton (3)->getController(), manager().getControllers()[3]);
    }

    TEST_F (ControllerWindowTest, TheSettingsPanelOfAButtonRenamesItAndKeepsADeviceItCannotShow)
    {
        show (false);
        auto& desk = addMidiController();
        desk.name = "Desk";
        desk.setMidiInput (10);
        desk.setMidiOutput (64);
        // The output is switched off before the panel opens, so the panel fills its output box
        // without it. The controller keeps its id 64 meanwhile, and a ComboBox with nothing
        // selected reports id 0.
        handler().getOutputDevices().toggleUse (0);
        settle();

        popupChoose (*strip().getButton (0), "Controller settings");
        auto* panel = findCallOutContent<MidiControllerSettingsComp>();
        ASSERT_NE (panel, nullptr);
        settle();
        EXPECT_EQ (panel->cmbMidiOutput.getSelectedId(), 0) << "a disabled output shows no choice";

        panel->controllerName.setText ("Stage Desk");
        // OK closes the call-out that holds the panel, so the panel pointer must not be used after
        // the settle that follows.
        childAs<juce::Button> (*panel, "ok-button").triggerClick();
        settle();
        // The second toggle undoes the first, so the output device is back in its earlier state
        // before the checks.
        handler().getOutputDevices().toggleUse (0);

        EXPECT_EQ (strip().getButton (0)->getButtonText(), "Stage Desk");
        EXPECT_EQ (desk.getMidiInputId(), 10);
        EXPECT_EQ (desk.getMidiOutputId(), 64) << "OK without a choice keeps the device";
        EXPECT_EQ (findCallOutContent<MidiControllerSettingsComp>(), nullptr) << "OK closes the call-out";
    }

    //==============================================================================
    class NewControllerMenuTest  : public ControllerWindowTest
    {
    protected:
        /** Opens the menu from the add button and presses one of its buttons. */
        void press (const juce::String& testId)
        {
            // Opening and closing both happen through messages, so each is waited for. The wait at
            // the end matters when a test presses twice in a row: the next call would otherwise
            // find the old menu still on screen. A failed ASSERT leaves press alone, not the test
            // that called it.
            strip().getAddButton().triggerClick();
            velmora::test::dispatchMessagesUntil ([] { return findCallOutContent<NewControllerMenu>() != nullptr; }, 10000);
            auto* menu = findCallOutContent<NewControllerMenu>();
            ASSERT_NE (menu, nullptr);
            EXPECT_EQ (menu->getBounds().withZeroOrigin(), juce::Rectangle<int> (490, 90));
            childAs<juce::Button> (*menu, testId).triggerClick();
            settle();
            velmora::test::dispatchMessagesUntil ([] { return findCallOutContent<NewControllerMenu>() == nullptr; }, 10000);
        }

        // JUCE deletes a TemporaryFile's file when the object is destroyed. As a member it
        // outlives the test body, so a file saved there can be loaded again at any point in the
        // test.
        juce::TemporaryFile file { ".ctrl2" };
    };

    TEST_F (NewControllerMenuTest, TheMenuNamesEachPart)
    {
        strip().getAddButton().triggerClick();
        velmora::test::dispatchMessagesUntil ([] { return findCallOutContent<NewControllerMenu>() != nullptr; }, 10000);
        auto* menu = findCallOutContent<NewControllerMenu>();
        ASSERT_NE (menu, nullptr);

        using R = juce::Rectangle<int>;
        using T = juce::String;

        // The four kinds stand 85 apart, at x 5, 90, 175 and 260. The load button is set off at
        // 405 and ends at 485, inside the menu's width of 490.
        widgettest::expectNamedParts (*menu, {
            { "newMidiController",    T ("MIDI"),                R (5, 22, 80, 58) },
            { "newOSCcontroller",     T ("OSC"),                 R (90, 23, 80, 58) },
            { "newCompanion",         T ("Companion"),           R (175, 23, 80, 58) },
            { "newMCU",               T ("MCU"),                 R (260, 23, 80, 58) },
            { "loadControllerButton", T ("Load From File"),      R (405, 22, 80, 58) },
            { "",                     T ("Add new controller:"), R (1, -1, 150, 24) },
        });

        widgettest::expectTooltips (*menu, {
            { "newMidiController",    "Create a new MIDI Controller" },
            { "newOSCcontroller",     "Create a new OSC controller" },
            { "newCompanion",         "Create new controller for use with Companion & Stream Deck" },
            { "newMCU",               "Create new Midi controller for use with Mackie MCU protocol" },
            { "loadControllerButton", "Load a controller from file" },
        });

        // The menu's parent is the call-out box itself, because the search that found it looks
        // only at a box's direct children. Dismissing takes effect through a message, so the test
        // waits until the box is gone before the window is destroyed.
        dynamic_cast<juce::CallOutBox*> (menu->getParentComponent())->dismiss();
        velmora::test::dispatchMessagesUntil ([] { return findCallOutContent<NewControllerMenu>() == nullptr; }, 10000);
    }

    // The MIDI and OSC entries are followed by a settings dialog that has to be confirmed, while
    // MCU and Companion are pressed one after the other with no dialog handled between them. The
    // order of the presses fixes the indices checked at the end.
    TEST_F (NewControllerMenuTest, EachKindIsAddedFromTheMenuAndTheNewestIsSelected)
    {
        show (false);

        press ("newMidiController");
        auto* midi = findDialogPanel<MidiControllerSettingsComp>();
        ASSERT_NE (midi, nullptr);
        EXPECT_EQ (midi->getBounds().withZeroOrigin(), juce::Rectangle<int> (400, 300));
        EXPECT_EQ (midi->controllerName.getText(), "New Midi Controller");
        // Counting from the end finds the entry for all devices however many single devices are
        // listed before it.
        EXPECT_EQ (midi->cmbMidiOutput.getItemText (midi->cmbMidiOutput.getNumItems() - 1), "All output devices");
        clickAndClose<MidiControllerSettingsComp> (childAs<juce::Button> (*midi, "ok-button"));
        settle();

        press ("newMCU");
        press ("newCompanion");
        press ("newOSCcontroller");
        auto* osc = findDialogPanel<OSCcontrollerSettings>();
        ASSERT_NE (osc, nullptr);
        osc->inputPortEdit.setText ("0");
        EXPECT_EQ (osc->findParentComponentOfClass<juce::DialogWindow>()->getName(), "New OSC Controller");
        clickAndClose<OSCcontrollerSettings> (osc->okButtons.okButton);
        settle();

        // The size is asserted first, because the lines below index the list up to 3.
        ASSERT_EQ (manager().getControllers().size(), 4);
        auto* added = dynamic_cast<MidiController*> (manager().getControllers()[0]);
        ASSERT_NE (added, nullptr);
        // The dialog was confirmed without choosing a device, and both ids stay at -1. This is the
        // counterpart to the settings test, where a device that was already set is kept.
        EXPECT_EQ (added->getMidiInputId(), -1);
        EXPECT_EQ (added->getMidiOutputId(), -1);
        EXPECT_EQ (buttonTexts(), juce::StringArray ({ "Button0:New Midi Controller", "Button1:Mackie MCU",
                                                       "Button2:Companion", "Button3:New OSC Controller" }));
        // The names would match even if the wrong class had been created, so the types are checked
        // too.
        EXPECT_NE (dynamic_cast<MackieMCU*> (manager().getControllers()[1]), nullptr);
        EXPECT_NE (dynamic_cast<CompanionController*> (manager().getControllers()[2]), nullptr);
        EXPECT_EQ (selectedButton(), 3);
        EXPECT_EQ (editor().getCurrentController(), manager().getControllers()[3]);
    }

    TEST_F (NewControllerMenuTest, AControllerFileLoadsTwiceWithNewIdsAndAnotherFileAddsNothingAndSaysNothing)
    {
        auto& stored = addMidiController();
        stored.name = "Stored";
        stored.addControl (VmControl::fader);
        ASSERT_EQ (stored.saveToFile (file.getFile()), juce::String());
        // Taking the stored controller out again leaves the manager without controllers, so the
        // two counted later can only have come from the file. The stored reference is not used
        // after this.
        manager().removeController (&stored);
        settle();

        // This file has the same extension as a controller file but a different root element, so
        // it has to be turned down by its content.
        juce::TemporaryFile other { ".ctrl2" };
        ASSERT_TRUE (other.getFile().replaceWithText ("<Project/>"));

        // The answers are used in order, one for each load: the saved file twice, then the other
        // one. They have to be in place before the first press opens a file dialog.
        velmora::test::ScriptedDialogs dialogs { file.getFile().getFullPathName(), file.getFile().getFullPathName(),
                                                 other.getFile().getFullPathName() };
        press ("loadControllerButton");
        press ("loadControllerButton");

        ASSERT_EQ (manager().getControllers().size(), 2);
        EXPECT_EQ (manager().getControllers()[0]->name, "Stored");
        // The control count shows that the fader was loaded along with its controller, and the
        // next check that two loads of one file do not share an id.
        EXPECT_EQ (manager().getControllers()[1]->getControls().size(), 1);
        EXPECT_NE (manager().getControllers()[0]->getUid(), manager().getControllers()[1]->getUid());

        // The counter starts after the two good loads, and press delivers its own messages before
        // it returns, so the single change counted below belongs to the third load.
        velmora::test::ChangeCounter changes (manager());
        press ("loadControllerButton");

        EXPECT_EQ (manager().getControllers().size(), 2);
        EXPECT_EQ (changes.take(), 1) << "the manager's change is announced all the same";
        EXPECT_EQ (dialogs.titles, juce::StringArray ({ "Load Controller From File", "Load Controller From File",
                                                        "Load Controller From File" })) << "no message";
    }
}
