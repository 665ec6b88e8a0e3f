// The channel, MIDI device, performance and timecode pages of "Audio & Midi Options" in the real
// program on a private JACK dummy server with four inputs and four outputs: cells clicked with the
// pointer, menus answered, a JACK test client whose MIDI ports the devices are bound to, and the files
// that the pages' buttons and the closing window write.

#include "engine/JackDeviceSetup.h"
#include "support/AppDriver.h"
#include "support/JackTestClient.h"
#include "support/JackTestServer.h"
#include "system/SettingsXml.h"
#include "system/SystemTestPlugins.h"
#include "support/ProgramJackPorts.h"
#include "PopupChoices.h"

#include <gtest/gtest.h>

using namespace velmora::test;

namespace
{
    const juce::String windowId ("Audio & Midi Options");

    // The tables' framework defaults: a 28 pixel header, then rows of 22 pixels.
    constexpr float headerHeight = 28.0f, rowHeight = 22.0f;

    AppDriver::Gesture clickAt (float x, int row, juce::StringArray modifiers = {})
    {
        AppDriver::Gesture gesture;
        gesture.point = juce::Point<float> (x, headerHeight + rowHeight * (float) row + rowHeight / 2.0f);
        gesture.modifiers = std::move (modifiers);
        return gesture;
    }

    /** The stored properties file's XML value under the key, or null. */
    std::unique_ptr<juce::XmlElement> readXmlValue (const juce::File& file, const juce::String& key)
    {
        return juce::PropertiesFile (file, getSettingsFileOptions()).getXmlValue (key);
    }
}

TEST (AudioMidiOptionsPagesSystem, ChannelsMidiDevicesPerformanceAndTimecodeWorkThroughTheRealWindow)
{
    JackTestServer server ({ JackTestServer::sampleRate, JackTestServer::periodFrames, 4, 4 });
    ASSERT_TRUE (server.start()) << server.getError();

    AppDriver app;
    app.setEnvironmentVariable ("JACK_DEFAULT_SERVER", server.getName());
    // The MIDI devices changed here would make quitting ask whether to save the project.
    SettingsXml::write (app.appSupportFile ("settings.xml"), { { "CreatePluginThumnails", "0" }, { "ShowSaveDialogOnClose", "0" } });
    storeJackDeviceSetup (app.appSupportFile ("AudioMidiSettings.xml"), 4, 4);
    ASSERT_TRUE (app.start ({ "splash" })) << app.getError() << app.getProgramOutput();

    JackTestClient tester;
    ASSERT_TRUE (tester.open (server.getName(), "tester", { 0, 0, 1, 1 })) << tester.getError();
    ASSERT_TRUE (JackTestClient::waitFor ([&] { return tester.getPortNames (false, true).contains (velmora::test::programJackPort ("out_4")); }, 20000))
        << "the program opened no JACK device\n" << app.getProgramOutput();

    ASSERT_TRUE (app.send ("ApplicationCommand", args ({ { "cmd", "0x100510" } })).ok());
    ASSERT_TRUE (app.waitForComponent ("Audio Inputs & Outputs", 20000, windowId)) << app.getProgramOutput();

    //==============================================================================
    // Channels: a "Use" click switches input 4 off; a click inside a selection of inputs 2 and 4 takes
    // the selection off with input 2.
    ASSERT_TRUE (app.click ("Audio Inputs & Outputs", windowId).ok());
    ASSERT_TRUE (app.waitForComponent ("btnAddVirtualInput", 10000, windowId));
    constexpr float useX = 16.0f, deviceLabelX = 362.0f;

    ASSERT_TRUE (app.mouseGesture ("inputPatchList", clickAt (useX, 3), windowId).ok());
    ASSERT_TRUE (app.mouseGesture ("inputPatchList", clickAt (deviceLabelX, 1, { "ctrl" }), windowId).ok());
    ASSERT_TRUE (app.mouseGesture ("inputPatchList", clickAt (useX, 1), windowId).ok());

    ASSERT_TRUE (app.click ("btnAddVirtualInput", windowId).ok());
    ASSERT_TRUE (app.click ("SaveDefaultButton", windowId).ok());
    const auto labelsFile = app.appSupportFile ("DefaultAudioLabels.xml");
    ASSERT_TRUE (app.waitUntil ([&] { return readXmlValue (labelsFile, "UserLabels") != nullptr; }, 10000));

    const auto labels = readXmlValue (labelsFile, "UserLabels");
    ASSERT_TRUE (labels->hasTagName ("AudioUserLabels"));
    auto* inputLabels = labels->getChildByName ("InputLabels");
    ASSERT_NE (inputLabels, nullptr);
    EXPECT_EQ (inputLabels->getNumChildElements(), 5) << "four device inputs and the virtual one";
    EXPECT_EQ (inputLabels->getChildElement (4)->getAllSubText(), juce::String ("Virtual 1"));

    //==============================================================================
    // MIDI devices: a new input bound to the client's output, a new output to its input, the input's
    // thru to the output: a note from the client comes back at once.
    ASSERT_TRUE (app.click ("MIDI Devices", windowId).ok());
    ASSERT_TRUE (app.waitForComponent ("buttonAddInputDevice", 10000, windowId));

    const auto midiSetupFile = app.appSupportFile ("DefaultMidiDeviceSetup.xml");
    ASSERT_TRUE (app.click ("SaveDefaultButton", windowId).ok());
    ASSERT_TRUE (app.waitUntil ([&] { return juce::parseXML (midiSetupFile) != nullptr; }, 10000));
    auto setup = juce::parseXML (midiSetupFile);
    ASSERT_TRUE (setup->hasTagName ("MidiDeviceSetup"));
    const auto firstNewInput = setup->getChildByName ("MidiInputDevices")->getNumChildElements();
    const auto firstNewOutput = setup->getChildByName ("MidiOutputDevices")->getNumChildElements();

    ASSERT_TRUE (app.click ("buttonAddInputDevice", windowId).ok());
    ASSERT_TRUE (app.click ("buttonAddOutputDevice", windowId).ok());

    constexpr float hardwareX = 262.0f, thruX = 417.0f;
    const auto choose = [&] (const juce::String& table, float x, int row, const juce::String& item)
    {
        return app.mouseGesture (table, clickAt (x, row), windowId).ok()
            && chooseFromMenu (app, item, 10000);
    };

    // The program made devices for the client's ports when they appeared: they give the ports up first,
    // since a port that another device uses is no choice.
    ASSERT_GT (firstNewInput, 0);
    ASSERT_GT (firstNewOutput, 0);
    // A choice lands once the menu's callback has run: the stored default setup tells when.
    const auto storedAttribute = [&] (const char* list, int index, const char* attribute)
    {
        app.click ("SaveDefaultButton", windowId);
        auto stored = juce::parseXML (midiSetupFile);
        auto* devices = stored != nullptr ? stored->getChildByName (list) : nullptr;
        auto* device = devices != nullptr ? devices->getChildElement (index) : nullptr;
        return device != nullptr ? device->getStringAttribute (attribute) : juce::String();
    };

    struct Choice { const char* table; float x; int row; const char* item; const char* list; const char* attribute; };

    const Choice choices[] = {
        { "inputPatchList", hardwareX, 0, "No Device", "MidiInputDevices", "HWname" },
        { "outputPatchList", hardwareX, 0, "No Device", "MidiOutputDevices", "HWname" },
        { "inputPatchList", hardwareX, firstNewInput, "tester:midi_out_1", "MidiInputDevices", "HWname" },
        { "outputPatchList", hardwareX, firstNewOutput, "tester:midi_in_1", "MidiOutputDevices", "HWname" },
        { "inputPatchList", thruX, firstNewInput, "New Output Device", "MidiInputDevices", "ThruDeviceName" },
    };

    for (const auto& c : choices)
    {
        SCOPED_TRACE (c.item);
        ASSERT_TRUE (choose (c.table, c.x, c.row, c.item)) << app.getProgramOutput();
        ASSERT_TRUE (app.waitUntil ([&] { return storedAttribute (c.list, c.row, c.attribute) == c.item; }, 10000));
    }

    ASSERT_TRUE (tester.waitUntilMidiInputConnected (0)) << "the new output is bound to the client's input";
    ASSERT_TRUE (tester.sendMidi (0, juce::MidiMessage::noteOn (1, 64, (juce::uint8) 90)));
    EXPECT_TRUE (JackTestClient::waitFor ([&]
    {
        for (auto& recorded : tester.getRecordedMidi())
            if (recorded.message.isNoteOn() && recorded.message.getNoteNumber() == 64)
                return true;

        return false;
    }, 20000)) << "the note came back through the thru link";

    ASSERT_TRUE (app.click ("SaveDefaultButton", windowId).ok());
    ASSERT_TRUE (app.waitUntil ([&]
    {
        setup = juce::parseXML (midiSetupFile);
        return setup != nullptr && setup->getChildByName ("MidiInputDevices")->getNumChildElements() == firstNewInput + 1;
    }, 10000));

    auto* newInput = setup->getChildByName ("MidiInputDevices")->getChildElement (firstNewInput);
    EXPECT_EQ (newInput->getStringAttribute ("UserLabel"), juce::String ("New Input Device"));
    EXPECT_EQ (newInput->getStringAttribute ("HWname"), juce::String ("tester:midi_out_1"));
    EXPECT_EQ (newInput->getStringAttribute ("ThruDeviceName"), juce::String ("New Output Device"));

    // "Load Default" asks first; Cancel keeps the devices.
    ASSERT_TRUE (app.click ("RestoreDefaultButton", windowId).ok());
    ASSERT_TRUE (app.waitForComponent ("Cancel", 10000, "Load Default Midi Devices"));
    ASSERT_TRUE (app.staysVisible ("Cancel", "Load Default Midi Devices")) << "\"Load Default Midi Devices\" closed again by itself";
    ASSERT_TRUE (app.click ("Cancel", "Load Default Midi Devices").ok());
    ASSERT_TRUE (app.waitUntil ([&] { return app.countComponents ({}, "Load Default Midi Devices") == 0; }, 10000));

    //==============================================================================
    // Performance: the slider sets the threads at once; the timecode page shows its texts.
    ASSERT_TRUE (app.click ("Performance Options", windowId).ok());
    ASSERT_TRUE (app.waitForComponent ("threadSlider", 10000, windowId));
    EXPECT_TRUE (app.isVisible ("threadSlider", windowId));
    ASSERT_TRUE (app.setSliderValue ("threadSlider", 3, windowId).ok());
    EXPECT_TRUE (app.waitUntil ([&] { return SettingsXml::get (app.appSupportFile ("settings.xml"), "NumberOfThreads") == juce::String ("2"); }, 20000))
        << "three threads: two workers";

    ASSERT_TRUE (app.click ("Timecode Options", windowId).ok());
    EXPECT_TRUE (app.waitForText ("headingLabel", "Time Code Input Settings", 10000, windowId));
    EXPECT_EQ (app.getText ("captionLabel", windowId), "Audio input used by Cue Lists TC-Triggers");

    // Closing stores the device setup with the inputs the channel page left on.
    ASSERT_TRUE (app.click ("okButton", windowId).ok());
    ASSERT_TRUE (app.waitUntil ([&] { return app.countComponents ({}, windowId) == 0; }, 10000));
    ASSERT_TRUE (app.waitUntil ([&]
    {
        auto stored = readStoredDeviceSetup (app.appSupportFile ("AudioMidiSettings.xml"));
        return stored != nullptr && stored->getStringAttribute ("audioDeviceInChans") == "101";
    }, 10000)) << "inputs 1 and 3 stay on";

    //==============================================================================
    // The stand-alone monitor hides the thread options.
    ASSERT_TRUE (app.send ("ApplicationCommand", args ({ { "cmd", "0x100545" } })).ok());
    ASSERT_TRUE (app.waitUntil ([&] { return app.countComponents ("advancedOptions", "Performance Monitor") == 1; }, 20000));
    EXPECT_FALSE (app.isVisible ("threadSlider", "Performance Monitor"));
    ASSERT_TRUE (app.pressKey ("escape").ok());
    ASSERT_TRUE (app.waitUntil ([&] { return app.countComponents ({}, "Performance Monitor") == 0; }, 10000)) << "Escape closes it";

    tester.close();
    const auto quit = app.quit();
    ASSERT_TRUE (quit.ok()) << quit.error;
    EXPECT_TRUE (app.waitForExit (20000).has_value());
}
