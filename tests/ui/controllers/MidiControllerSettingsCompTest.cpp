/*
 * Checks the settings panel of a MIDI controller in its two uses: as a dialog that creates a
 * controller, and as a component for an existing one. The fixture's helpers open the dialog, find
 * buttons by their "test-id" property and click them. A click is only queued, so the effect of OK
 * shows once messages are delivered or the dialog has closed. Some tests switch a device off in
 * the handler to see what the boxes then offer or show, and switch it back on afterwards.
 */
#include "controllers/MidiControllerTestKit.h"

#include "app/DispatchMessages.h"
#include "engine/MidiInputDevice.h"
#include "ui/controllers/MidiControllerSettingsComp.h"
#include "ui/controllers/SettingsDialogKit.h"
#include "ui/shell/NamedParts.h"

namespace midisettingstest
{
    using namespace controllertest;

    class MidiControllerSettingsCompTest  : public MidiControllerFixture
    {
    protected:
        // Closes a dialog left open when an assertion ended a test early. This runs before the
        // base fixture is torn down, so the panel goes first.
        ~MidiControllerSettingsCompTest() override    { closeDialogs<MidiControllerSettingsComp>(); }

        static MidiControllerSettingsComp* openNewControllerDialog()
        {
            return openDialog<MidiControllerSettingsComp> ([] { MidiControllerSettingsComp::userAddNewMidiController (getDataModule()); });
        }

        // Searches depth first: a child is compared before its own children are searched. The
        // first match ends the search, and a match that is not a juce::Button yields null just as
        // a missing id does.
        static juce::Button* button (juce::Component& parent, const juce::String& testId)
        {
            for (auto* c : parent.getChildren())
            {
                if (c->getProperties()["test-id"].toString() == testId)
                    return dynamic_cast<juce::Button*> (c);

                if (auto* inner = button (*c, testId))
                    return inner;
            }

            return nullptr;
        }

        static void click (juce::Component& panel, const juce::String& testId)
        {
            auto* b = button (panel, testId);
            ASSERT_NE (b, nullptr) << testId;
            // The click is only posted here, so callers must deliver pending messages before they
            // look at the result.
            b->triggerClick();
        }

        static std::vector<int> itemIds (juce::ComboBox& box)
        {
            std::vector<int> ids;

            for (int i = 0; i < box.getNumItems(); ++i)
                ids.push_back (box.getItemId (i));

            return ids;
        }

        static void clickAndClose (juce::Component& panel, const juce::String& testId)
        {
            auto* b = button (panel, testId);
            ASSERT_NE (b, nullptr) << testId;
            // The qualified name is needed because this member hides the kit's template of the
            // same name.
            controllertest::clickAndClose<MidiControllerSettingsComp> (*b);
        }
    };

    //==============================================================================
    // The panel of a new controller and the one of an existing controller (which adds "Save To File"),
    // part by part.
    TEST_F (MidiControllerSettingsCompTest, ThePanelNamesEachPart)
    {
        using R = juce::Rectangle<int>;
        using T = juce::String;

        auto* panel = openNewControllerDialog();
        ASSERT_NE (panel, nullptr);
        ASSERT_EQ (panel->getLocalBounds(), R (0, 0, 400, 300));

        // Both panels share this list. The save button is in it for the new controller too,
        // because that panel has the button and merely hides it.
        const auto expectParts = [] (juce::Component& root)
        {
            widgettest::expectNamedParts (root, {
                { "",               T ("Controller Name:"),    R (2, 8, 396, 24) },
                { "controllerName", {},                        R (10, 32, 380, 24) },
                { "labelInput",     T ("Input Device:"),       R (2, 56, 396, 24) },
                { "cmbMidiInput",   {},                        R (10, 80, 380, 24) },
                { "labelOutput",    T ("Output Device:"),      R (2, 104, 396, 24) },
                { "cmbMidiOutput",  {},                        R (10, 128, 380, 24) },
                { "okButtons",      {},                        R (170, 255, 225, 38) },
                { "saveButton",     T ("Save To File"),        R (10, 168, 150, 24) },
            });
        };

        ASSERT_NO_FATAL_FAILURE (expectParts (*panel));
        EXPECT_EQ (panel->controllerName.getText(), "New Midi Controller");
        ASSERT_NE (button (*panel, "midi-controller-save"), nullptr);
        EXPECT_FALSE (button (*panel, "midi-controller-save")->isVisible()) << "nothing to save yet";
        clickAndClose (*panel, "cancel-button");

        auto& controller = addMidiController();
        controller.name = "Desk";
        auto component = MidiControllerSettingsComp::createSettingsComponent (controller);
        velmora::test::deliverPendingMessages();
        ASSERT_NO_FATAL_FAILURE (expectParts (*component));

        auto* save = button (*component, "midi-controller-save");
        ASSERT_NE (save, nullptr);
        EXPECT_TRUE (save->isVisible());
        EXPECT_EQ (save->getTooltip(), "Save the hardware setup to a file so you can use it again in other projects");
    }

    TEST_F (MidiControllerSettingsCompTest, TheNewControllerDialogOffersTheEnabledDevicesAndEveryDevice)
    {
        // Output index 1 is the device with id 65. It is switched off before the dialog opens, so
        // the output box is filled without it; the second toggle below puts it back.
        handler().getOutputDevices().toggleUse (1);
        auto* panel = openNewControllerDialog();
        ASSERT_NE (panel, nullptr);

        EXPECT_EQ (panel->findParentComponentOfClass<juce::DialogWindow>()->getName(), "New Midi Controller");
        // Here -1 is the entry for no device, 10 and 11 are the two inputs, and 10001 stands for
        // all devices at once.
        EXPECT_EQ (itemIds (panel->cmbMidiInput), (std::vector<int> { -1, 10, 11, 10001 }));
        EXPECT_EQ (itemIds (panel->cmbMidiOutput), (std::vector<int> { -1, 64, 10001 })) << "65 is not in use";
        EXPECT_EQ (panel->cmbMidiOutput.getItemText (2), "All output devices");
        // An id of 0 is how ComboBox reports that nothing is selected, which is not the same as
        // -1, the entry that chooses no device.
        EXPECT_EQ (panel->cmbMidiInput.getSelectedId(), 0) << "nothing selected";

        handler().getOutputDevices().toggleUse (1);
        clickAndClose (*panel, "cancel-button");
        EXPECT_TRUE (manager().getControllers().isEmpty()) << "Cancel makes nothing";
    }

    TEST_F (MidiControllerSettingsCompTest, OkInTheNewControllerDialogAddsAMidiControllerWithTheChoices)
    {
        // A null name or an id of 0 leaves that field untouched. The first row therefore presses
        // OK on an unchanged dialog: the name stays "New Midi Controller" and both unselected
        // boxes end up as -1.
        struct Case { const char* name; int inputId; int outputId; const char* expectedName; int expectedInput; int expectedOutput; };

        const Case cases[] = {
            { nullptr, 0, 0,                             "New Midi Controller", -1, -1 },
            { "Desk",  MidiController::allMidiDevicesId, 64, "Desk", MidiController::allMidiDevicesId, 64 },
            { "Pads",  11, -1,                           "Pads", 11, -1 },
        };

        for (const auto& c : cases)
        {
            auto* panel = openNewControllerDialog();
            ASSERT_NE (panel, nullptr);

            if (c.name != nullptr)
                panel->controllerName.setText (c.name);

            if (c.inputId != 0)
                panel->cmbMidiInput.setSelectedId (c.inputId, juce::sendNotificationSync);

            if (c.outputId != 0)
                panel->cmbMidiOutput.setSelectedId (c.outputId, juce::sendNotificationSync);

            clickAndClose (*panel, "ok-button");

            // New controllers are appended, so the last one is the one made in this pass. The
            // earlier ones stay, which gives three at the end.
            auto* added = dynamic_cast<MidiController*> (manager().getControllers().getLast());
            ASSERT_NE (added, nullptr) << c.expectedName;
            EXPECT_EQ (added->name, c.expectedName);
            EXPECT_EQ (added->getMidiInputId(), c.expectedInput) << c.expectedName;
            EXPECT_EQ (added->getMidiOutputId(), c.expectedOutput) << c.expectedName;
        }

        ASSERT_EQ (manager().getControllers().size(), 3);
        // Index 1 is the second row, "Desk". Its input is the id for all devices, so it must be
        // registered as a listener on inputs 10 and 11 alike.
        auto* desk = manager().getControllers()[1];
        EXPECT_TRUE (handler().getInputDeviceById (10)->hasMidiListener (dynamic_cast<MidiListener*> (desk)));
        EXPECT_TRUE (handler().getInputDeviceById (11)->hasMidiListener (dynamic_cast<MidiListener*> (desk)));
    }

    TEST_F (MidiControllerSettingsCompTest, AnExistingControllersPanelShowsItsSettingsAndAppliesTheChangedOnes)
    {
        auto& controller = addMidiController();
        controller.name = "Desk";
        controller.setMidiInput (10);
        // Id 99 matches no entry in the output box, as with a device that has been unplugged.
        controller.setMidiOutput (99);

        auto component = MidiControllerSettingsComp::createSettingsComponent (controller);
        auto& panel = dynamic_cast<MidiControllerSettingsComp&> (*component);
        velmora::test::deliverPendingMessages();

        EXPECT_EQ (panel.controllerName.getText(), "Desk");
        EXPECT_EQ (panel.cmbMidiInput.getSelectedId(), 10);
        EXPECT_EQ (panel.cmbMidiOutput.getSelectedId(), 0) << "an output that is gone shows no choice";

        // The output box is left alone, so its selection stays 0. OK must take 0 as "keep the
        // stored id"; writing it back would replace 99 and lose the setting.
        panel.controllerName.setText ("Stage Desk");
        panel.cmbMidiInput.setSelectedId (11, juce::sendNotificationSync);
        click (panel, "ok-button");
        velmora::test::deliverPendingMessages();

        EXPECT_EQ (controller.name, "Stage Desk");
        EXPECT_EQ (controller.getMidiInputId(), 11);
        EXPECT_EQ (controller.getMidiOutputId(), 99) << "an output shown as no choice is kept, not dropped";
        EXPECT_TRUE (handler().getInputDeviceById (11)->hasMidiListener (&controller));

        // A disabled input shows no choice either: OK keeps it too, and a real choice still applies.
        handler().getInputDevices().toggleUse (1);
        // Input index 1 is id 11, the one the controller now uses, so this second panel opens with
        // no input selected. The first panel stays alive for the last step.
        auto again = MidiControllerSettingsComp::createSettingsComponent (controller);
        auto& second = dynamic_cast<MidiControllerSettingsComp&> (*again);
        velmora::test::deliverPendingMessages();
        EXPECT_EQ (second.cmbMidiInput.getSelectedId(), 0);
        // Here -1 is really picked, so it replaces 99, while the unselected input box leaves 11 in
        // place.
        second.cmbMidiOutput.setSelectedId (-1, juce::sendNotificationSync);
        click (second, "ok-button");
        velmora::test::deliverPendingMessages();
        EXPECT_EQ (controller.getMidiInputId(), 11);
        EXPECT_EQ (controller.getMidiOutputId(), -1) << "\"No Device Selected\" is a choice";
        handler().getInputDevices().toggleUse (1);

        // A controller removed while its panel is open is left alone.
        manager().removeController (&controller);
        // The controller reference is dangling from here on. The first panel was made for that
        // controller, so its OK has to cope with it being gone; getting through the click and the
        // delivery is the whole check.
        click (panel, "ok-button");
        velmora::test::deliverPendingMessages();
    }
}
