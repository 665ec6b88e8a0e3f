// The controller window's files and maps in the real program, through the end-to-end test connection:
// a controller is saved from its button's menu and from the "Save To File" button of the MIDI and the
// OSC settings panels, through the program's own file chooser; the map list's tools make a map, and a
// map preset saved from the map tree's tools shows in the preset list and goes into the saved file.
// One program start serves all checks.

#include "support/LoopbackPorts.h"
#include "MapTreeRows.h"
#include "ProgramWithTestGain.h"
#include "PopupChoices.h"

using velmora::test::actOnMapTreeUntil;
using velmora::test::AppDriver;
using velmora::test::args;
using velmora::test::LoopbackPorts;

namespace
{
    const juce::String controllersWindow ("Controllers"), chooserTitle ("Save Controller");
    constexpr int listRowHeight = 22;

    using ControllerFilesSystem = velmora::test::ProgramWithTestGain;

    /** Whether a list box draws anything in the row (empty rows show only the background). */
    bool rowIsDrawn (const juce::Image& list, int row)
    {
        if (! list.isValid() || list.getHeight() < (row + 1) * listRowHeight)
            return false;

        const auto background = list.getPixelAt (list.getWidth() - 2, list.getHeight() - 2);
        int drawn = 0;

        for (int y = row * listRowHeight + 2; y < (row + 1) * listRowHeight - 2; ++y)
            for (int x = 0; x < list.getWidth(); ++x)
                drawn += list.getPixelAt (x, y) != background ? 1 : 0;

        return drawn > 30;
    }

    /** The controller file read back: its tree, invalid when it is missing or does not read. */
    juce::ValueTree readControllerFile (const juce::File& file)
    {
        juce::FileInputStream in (file);
        return in.openedOk() ? juce::ValueTree::readFromStream (in) : juce::ValueTree();
    }
}

TEST_F (ControllerFilesSystem, ControllersAreSavedFromTheirMenuAndBothSettingsPanelsAndMapsFromTheirTools)
{
    const auto folder = app.getHome().getChildFile ("Saved Controllers");
    ASSERT_TRUE (folder.createDirectory());

    // The chooser that the step opens takes the file's full path in its name box.
    const auto saveThroughChooser = [&] (const std::function<void()>& openChooser, const juce::String& name)
    {
        const auto file = folder.getChildFile (name + ".ctrl2");
        openChooser();
        EXPECT_TRUE (app.waitForComponent ("file:", AppDriver::defaultTimeoutMs, chooserTitle)) << app.getProgramOutput();
        EXPECT_TRUE (app.staysVisible ("file:", chooserTitle)) << chooserTitle << " closed again by itself";
        EXPECT_TRUE (app.setText ("file:", file.getFullPathName(), chooserTitle).ok());
        EXPECT_TRUE (app.click ("Save", chooserTitle).ok());
        EXPECT_TRUE (app.waitUntil ([&] { return readControllerFile (file).isValid(); })) << name << " was not saved";
        EXPECT_TRUE (app.waitUntil ([&] { return app.countComponents ({}, chooserTitle) == 0; }));
        return readControllerFile (file);
    };

    const auto rightClick = [&] (const juce::String& id)
    {
        AppDriver::Gesture press;
        press.button = "right";
        EXPECT_TRUE (app.mouseGesture (id, press, controllersWindow).ok()) << id;
    };

    // A call-out box closes on Escape, as a click beside it would close it.
    const auto dismissCallOut = [&] (const juce::String& inside)
    {
        EXPECT_TRUE (app.pressKey ("escape", inside).ok()) << inside;
        EXPECT_TRUE (app.waitUntil ([&] { return app.countComponents (inside) == 0; })) << inside;
    };

    const auto addController = [&] (const juce::String& kind, const juce::String& dialog, const juce::String& button)
    {
        ASSERT_TRUE (app.click ("add", controllersWindow).ok());
        ASSERT_TRUE (app.waitForComponent (kind));
        ASSERT_TRUE (app.click (kind).ok());
        ASSERT_TRUE (app.waitForComponent ("ok-button", AppDriver::defaultTimeoutMs, dialog)) << app.getProgramOutput();
        ASSERT_TRUE (app.staysVisible ("ok-button", dialog)) << dialog << " closed again by itself";

        // A port of its own: the dialog's 8000 may be held by another program, which OK would tell in a box.
        if (app.countComponents ("osc-controller-input-port", dialog) > 0)
            ASSERT_TRUE (app.setText ("osc-controller-input-port", juce::String (LoopbackPorts::freeUdp()), dialog).ok());

        ASSERT_TRUE (app.click ("ok-button", dialog).ok());
        ASSERT_TRUE (app.waitForComponent (button, AppDriver::defaultTimeoutMs, controllersWindow)) << app.getProgramOutput();
    };

    ASSERT_TRUE (app.send ("ApplicationCommand", args ({ { "cmd", "0x100501" } })).ok());
    ASSERT_TRUE (app.waitForComponent ("controllersView", AppDriver::defaultTimeoutMs, controllersWindow)) << app.getProgramOutput();
    ASSERT_TRUE (app.staysVisible ("controllersView", controllersWindow)) << controllersWindow << " closed again by itself";

    // An OSC controller: from its button's menu, then from its settings panel.
    addController ("newOSCcontroller", "New OSC Controller", "Button0");
    ASSERT_FALSE (HasFatalFailure());

    auto fromMenu = saveThroughChooser ([&]
    {
        rightClick ("Button0");
        EXPECT_TRUE (chooseFromMenu (app, "Save controller to file"));
    }, "from menu");
    EXPECT_EQ (fromMenu.getType().toString(), "VMController");
    EXPECT_EQ (fromMenu["ControllerType"].toString(), "OSC Controller") << fromMenu.toXmlString();

    // The settings panel from the button's menu, and its "Save To File" button.
    const auto settingsPanelSave = [&] (const juce::String& controllerButton, const juce::String& saveButton)
    {
        return [&, controllerButton, saveButton]
        {
            rightClick (controllerButton);
            EXPECT_TRUE (chooseFromMenu (app, "Controller settings"));
            EXPECT_TRUE (app.waitForComponent (saveButton)) << app.getProgramOutput();
            EXPECT_TRUE (app.click (saveButton).ok());
        };
    };

    auto fromOscPanel = saveThroughChooser (settingsPanelSave ("Button0", "osc-controller-save"), "from osc settings");
    dismissCallOut ("osc-controller-save");
    EXPECT_TRUE (fromOscPanel.isEquivalentTo (fromMenu)) << fromOscPanel.toXmlString();

    // A MIDI controller with a fader, mapped: the map list's create button makes a second map.
    addController ("newMidiController", "New Midi Controller", "Button1");
    ASSERT_FALSE (HasFatalFailure());
    ASSERT_TRUE (app.click ("NewFaderButton", controllersWindow).ok());
    ASSERT_TRUE (app.waitForComponent ("controlRow", AppDriver::defaultTimeoutMs, controllersWindow));
    ASSERT_TRUE (app.mouseGesture ("controlRow", {}, controllersWindow).ok());
    ASSERT_TRUE (app.waitForText ("editName", "Fader", AppDriver::defaultTimeoutMs, controllersWindow));
    ASSERT_TRUE (app.click ("modeButton", controllersWindow).ok());
    ASSERT_TRUE (app.waitForText ("controlLabel", "Mapping For Fader", AppDriver::defaultTimeoutMs, controllersWindow));

    ASSERT_TRUE (app.click ("ControllerMapsButton", controllersWindow).ok());
    ASSERT_TRUE (app.waitForComponent ("controllerMapList")) << app.getProgramOutput();
    ASSERT_TRUE (app.waitUntil ([&] { return rowIsDrawn (app.getScreenshot ("controllerMapListBox"), 0); })) << "the active map is listed";
    EXPECT_FALSE (rowIsDrawn (app.getScreenshot ("controllerMapListBox"), 1));
    ASSERT_TRUE (app.click ("createbutton").ok());
    EXPECT_TRUE (app.waitUntil ([&] { return rowIsDrawn (app.getScreenshot ("controllerMapListBox"), 1); })) << "no second map";
    dismissCallOut ("controllerMapList");

    // The commands row's tools: a preset saved under a name, then listed by the load button.
    ASSERT_TRUE (app.waitForComponent ("SaveButton", AppDriver::defaultTimeoutMs, controllersWindow)) << app.getProgramOutput();
    ASSERT_TRUE (actOnMapTreeUntil (app, [&] { return app.click ("SaveButton", controllersWindow).ok(); },
                                    [&] { return app.countComponents ({}, "New Preset Name") > 0; }));
    ASSERT_TRUE (app.waitForComponent ("OK", AppDriver::defaultTimeoutMs, "New Preset Name")) << app.getProgramOutput();
    ASSERT_TRUE (app.staysVisible ("OK", "New Preset Name")) << "\"New Preset Name\" closed again by itself";
    ASSERT_TRUE (app.click ("OK", "New Preset Name").ok());
    EXPECT_TRUE (app.waitUntil ([&] { return app.countComponents ({}, "New Preset Name") == 0; }));

    ASSERT_TRUE (actOnMapTreeUntil (app, [&] { return app.click ("LoadButton", controllersWindow).ok(); },
                                    [&] { return app.countComponents ("mapPresetList") > 0; })) << app.getProgramOutput();
    EXPECT_TRUE (app.waitUntil ([&] { return rowIsDrawn (app.getScreenshot ("mapPresetListBox"), 0); })) << "the preset is not listed";
    dismissCallOut ("mapPresetList");

    // The MIDI settings panel saves the controller with its fader and the preset.
    auto fromMidiPanel = saveThroughChooser (settingsPanelSave ("Button1", "midi-controller-save"), "from midi settings");
    dismissCallOut ("midi-controller-save");
    EXPECT_EQ (fromMidiPanel["ControllerType"].toString(), "Midi Controller") << fromMidiPanel.toXmlString();
    EXPECT_TRUE (fromMidiPanel.toXmlString().contains ("New Preset")) << fromMidiPanel.toXmlString();
    EXPECT_TRUE (fromMidiPanel.toXmlString().contains ("Fader")) << fromMidiPanel.toXmlString();
}
