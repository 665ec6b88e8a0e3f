// "Audio & Midi Options" on a private JACK dummy server (48 kHz, 256 frames, 2 x 2) with the "system"
// device open: the window, its device page and the device panel, on the engine's real device.

#include "app/AlertAnswerer.h"
#include "app/DispatchMessages.h"
#include "engine/JackDataModule.h"
#include "support/JackTestClient.h"
#include "OptionsTestKit.h"
#include "ui/look/SpecialLooks.h"
#include "ui/options/AudioChannelOptionsComp.h"
#include "ui/options/AudioHardwareOptionsComp.h"
#include "ui/options/AudioMidiOptionsWindow.h"
#include "ui/options/MidiOptionsComponent.h"
#include "ui/options/PerformanceMonitor.h"
#include "ui/options/TimeCodeInputTab.h"
#include "support/ProgramJackPorts.h"

#include <csignal>
#include <regex>

using namespace velmora::test;
using namespace optionstest;

namespace
{
    // Joins each item's text with its id, so one comparison covers both: an item "JACK" with id 1
    // becomes "JACK (1)". An empty box gives an empty array.
    juce::StringArray itemTexts (juce::ComboBox& box)
    {
        juce::StringArray texts;

        for (int i = 0; i < box.getNumItems(); ++i)
            texts.add (box.getItemText (i) + " (" + juce::String (box.getItemId (i)) + ")");

        return texts;
    }

    /** Sets a box's selection as a user's choice does. */
    void choose (juce::ComboBox& box, int itemId)
    {
        // Synchronous, so the box's handler has run when this returns; several tests rely on that
        // and check without dispatching first.
        box.setSelectedId (itemId, juce::sendNotificationSync);
    }

    // Starts a server, opens the window on it and keeps pointers to the window and its first page.
    // Tests that close the window call open() again, which renews those pointers.
    class AudioMidiOptionsWindowJackTest  : public ::testing::Test
    {
    protected:
        // Done here and not in a constructor because a failing ASSERT must be able to end the
        // test. A server that did not start stops the set-up before a window is opened on it.
        void SetUp() override
        {
            specialLooks = &looks;
            jack.start();
            ASSERT_FALSE (HasFatalFailure());
            open();
        }

        // Also runs when SetUp() gave up halfway. The dialog is then null and deleting null does
        // nothing. The window is deleted and its pending messages are delivered before the looks
        // are taken away, and the data module goes later, with the members.
        void TearDown() override
        {
            closeMessageBoxes();
            delete dialog.getComponent();
            dispatchMessages();
            specialLooks = nullptr;
        }

        // Each step depends on the one before: the dialog holds the window as its content, and the
        // window's first tab holds the page. A failed ASSERT returns from here only, leaving the
        // later pointers as they were.
        void open()
        {
            dialog = AudioMidiOptionsWindow::launch (*jack.dataModule, nullptr);
            ASSERT_NE (dialog, nullptr);
            dispatchMessages();
            window = dynamic_cast<AudioMidiOptionsWindow*> (dialog->getContentComponent());
            ASSERT_NE (window, nullptr);
            page = dynamic_cast<AudioHardwareOptionsComp*> (window->tabbedComponent->getTabContentComponent (0));
            ASSERT_NE (page, nullptr);
        }

        // Takes the way of closing as a function, then runs the message loop until the dialog has
        // been deleted, which the SafePointer shows by turning null. Returns false if that does
        // not happen in time. Afterwards window and page point to deleted objects until open() is
        // called.
        bool closeAndWait (const std::function<void()>& close)
        {
            close();
            return dispatchMessagesUntil ([this] { return dialog == nullptr; }, 20000);
        }

        AudioCore& core()                           { return jack.core(); }
        // Like the two finders below, this dereferences the result directly and searches the
        // current page, so it needs an open window and a part that exists. A reference taken from
        // it ends with the window.
        juce::ComboBox& box (const char* id)        { return *findByTestId<juce::ComboBox> (*page, id); }
        juce::Label& label (const char* id)         { return *findByTestId<juce::Label> (*page, id); }
        juce::TextButton& offlineButton()           { return *findByTestId<juce::TextButton> (*page, "OfflineButton"); }

        juce::File audioMidiSettingsFile() const    { return getAppSupportFile ("AudioMidiSettings.xml"); }

        SpecialLooks looks;
        JackDataModule jack;
        // Becomes null by itself when the dialog is deleted, whoever deletes it; the two plain
        // pointers below do not.
        juce::Component::SafePointer<juce::DialogWindow> dialog;
        AudioMidiOptionsWindow* window = nullptr;
        AudioHardwareOptionsComp* page = nullptr;
    };
}

TEST_F (AudioMidiOptionsWindowJackTest, OpensAsATabbedWindowWithTheDevicePageFirst)
{
    EXPECT_EQ (dialog->getName(), juce::String ("Audio & Midi Options"));
    // The title is stored a second time as a property, so the window can be identified without
    // relying on its component name.
    EXPECT_EQ (dialog->getProperties()["window-id"].toString(), juce::String ("Audio & Midi Options"));
    EXPECT_FALSE (dialog->isUsingNativeTitleBar());
    EXPECT_TRUE (dialog->isResizable());
    EXPECT_TRUE (dialog->isCurrentlyModal());

    EXPECT_EQ (window->getWidth(), 860);
    EXPECT_EQ (window->getHeight(), 700);
    EXPECT_EQ (window->tabbedComponent->getTabBarDepth(), 180);
    EXPECT_EQ (window->tabbedComponent->getCurrentTabIndex(), 0);
    EXPECT_EQ (window->tabbedComponent->getTabNames()[0], juce::String ("Audio Device Settings"));
    EXPECT_EQ (window->tabbedComponent->getTabBackgroundColour (0), juce::Colour (0xff3b3b3b));
    EXPECT_NE (findByTestId (*window, "Audio Device Settings"), nullptr) << "the tab button carries its name as test-id";
}

TEST_F (AudioMidiOptionsWindowJackTest, EveryWayOfClosingStoresTheDeviceSetupAndTheNextOpeningBuildsNewPages)
{
    struct Way { const char* name; std::function<void (AudioMidiOptionsWindow&, juce::DialogWindow&)> close; };

    // The three ways end in the same checks. Escape is handed straight to the dialog's key
    // handler, so the test does not depend on which component has the keyboard focus.
    const Way ways[] = {
        { "OK",           [] (AudioMidiOptionsWindow& w, juce::DialogWindow&) { w.okButton->triggerClick(); } },
        { "Escape",       [] (AudioMidiOptionsWindow&, juce::DialogWindow& d) { static_cast<juce::Component&> (d).keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)); } },
        { "close button", [] (AudioMidiOptionsWindow&, juce::DialogWindow& d) { d.getCloseButton()->triggerClick(); } }
    };

    for (const auto& way : ways)
    {
        SCOPED_TRACE (way.name);

        // The first pass uses the window that SetUp() opened; the later ones find it closed by the
        // pass before.
        if (dialog == nullptr)
            open();

        // Removes what the previous pass stored, so a file found after closing can only come from
        // this closing. JUCE reports success for a file that is not there, so the first pass works
        // as well.
        ASSERT_TRUE (audioMidiSettingsFile().deleteFile());
        // Changes something in the window first, to show that even a change does not write the
        // file before closing.
        offlineButton().triggerClick();
        dispatchMessages();
        EXPECT_FALSE (audioMidiSettingsFile().exists()) << "nothing is stored while the window is open";

        // The plain page pointer cannot tell that its object is gone, so a SafePointer watches it
        // across the closing.
        juce::Component::SafePointer<juce::Component> oldPage (page);
        ASSERT_TRUE (closeAndWait ([&] { way.close (*window, *dialog); }));
        EXPECT_EQ (oldPage.getComponent(), nullptr) << "the page goes with the window";

        const auto stored = readStoredDeviceSetup (audioMidiSettingsFile());
        ASSERT_NE (stored, nullptr);
        EXPECT_EQ (stored->getStringAttribute ("deviceType"), juce::String ("JACK"));
        EXPECT_EQ (stored->getStringAttribute ("audioOutputDeviceName"), juce::String ("system"));
    }

    // Pages are built from the model as it is now: the offline flag was flipped three times.
    open();
    // Starting from off, three clicks give on, off, on.
    EXPECT_TRUE (core().offlineMode);
    EXPECT_EQ (offlineButton().getButtonText(), juce::String ("Project is in offline mode"));
}

TEST_F (AudioMidiOptionsWindowJackTest, TheTypeBoxListsBothTypesAndAnotherTypeReplacesThePanel)
{
    auto& types = box ("deviceTypeBox");
    EXPECT_EQ (itemTexts (types).joinIntoString (", "), juce::String ("JACK (1), ALSA (2)"));
    EXPECT_EQ (types.getText(), juce::String ("JACK"));
    EXPECT_EQ (captionOf (types), juce::String ("Audio device type:"));

    const auto w = page->getWidth();
    // The x position is rounded while the width is cut off. For a page 676 wide, 0.35 * 676 =
    // 236.6 gives 237, and 0.42 * 676 = 283.92 gives 283, so swapping the two conversions would
    // shift the box by a pixel.
    EXPECT_EQ (types.getBounds(), juce::Rectangle<int> (juce::roundToInt (0.35 * w), 15, (int) (0.42 * w), 24));

    // Watches the panel itself, so the test can tell a panel that was kept from one that was
    // deleted and built anew.
    juce::Component::SafePointer<AudioDeviceSettingsPanel> jackPanel (page->getSettingsPanel());
    ASSERT_NE (jackPanel, nullptr);
    // Five pixels are left free on both sides, hence w - 10. The height is taken from the panel,
    // so only position and width are tested here.
    EXPECT_EQ (jackPanel->getBounds(), juce::Rectangle<int> (5, 62, w - 10, jackPanel->getHeight()));

    // A change message within the type keeps the panel.
    core().sendChangeMessage();
    ASSERT_TRUE (deliverPendingMessages());
    EXPECT_EQ (page->getSettingsPanel(), jackPanel.getComponent());

    choose (types, 2);
    dispatchMessages();
    EXPECT_EQ (core().getCurrentAudioDeviceType(), juce::String ("ALSA"));
    EXPECT_EQ (jackPanel.getComponent(), nullptr);
    ASSERT_NE (page->getSettingsPanel(), nullptr);
    EXPECT_EQ (types.getText(), juce::String ("ALSA"));

    juce::Component::SafePointer<AudioDeviceSettingsPanel> alsaPanel (page->getSettingsPanel());
    choose (types, 1);
    // Checked without dispatching messages: the old panel has to be gone by the time the box's
    // notification returns.
    EXPECT_EQ (alsaPanel.getComponent(), nullptr);

    // The type comes back with the device it last used.
    ASSERT_TRUE (dispatchMessagesUntil ([this] { return label ("labelStatusValue").getText() == "Audio Device is active"; }, 20000))
        << label ("labelStatusValue").getText();
    EXPECT_EQ (box ("audio-device-dropdown").getText(), juce::String ("system"));
}

TEST_F (AudioMidiOptionsWindowJackTest, TheOfflineButtonFlipsTheFlagTextAndColour)
{
    struct State { bool flag; const char* text; juce::uint32 colour; };
    const State online { false, "Enable Offline Mode", 0xff3c3c3c }, offline { true, "Project is in offline mode", 0xffff097a };

    // Checks first and clicks afterwards, so the first pass sees the state the window opened with
    // and the third sees that a second click undoes the first.
    for (const auto& expected : { online, offline, online })
    {
        EXPECT_EQ (core().offlineMode, expected.flag);
        EXPECT_EQ (offlineButton().getButtonText(), juce::String (expected.text));
        EXPECT_EQ (offlineButton().findColour (juce::TextButton::buttonColourId), juce::Colour (expected.colour));
        offlineButton().triggerClick();
        dispatchMessages();
    }

    // A flag set before the window opens (a project load on a device short of channels) shows at once.
    delete dialog.getComponent();
    core().offlineMode = true;
    open();
    EXPECT_EQ (offlineButton().getButtonText(), juce::String (offline.text));
    EXPECT_EQ (offlineButton().findColour (juce::TextButton::buttonColourId), juce::Colour (offline.colour));
}

TEST_F (AudioMidiOptionsWindowJackTest, KeepingTheDeviceRateIsSavedAtOnceAndShownOnReopening)
{
    auto* toggle = findByTestId<juce::ToggleButton> (*page, "keepSampleRateToggle");
    ASSERT_NE (toggle, nullptr);
    EXPECT_EQ (toggle->getButtonText(), juce::String ("Don't change sample rate of device"));
    EXPECT_FALSE (toggle->getToggleState());

    toggle->triggerClick();
    dispatchMessages();

    // On disk before the window closes, not only in the settings object.
    const auto onDisk = juce::PropertiesFile (jack.settingsFile->getFile(), getSettingsFileOptions());
    EXPECT_TRUE (onDisk.getBoolValue ("SlaveSampleRate", false));

    delete dialog.getComponent();
    open();
    // Searched for again, because the toggle from above was deleted with the first window.
    EXPECT_TRUE (findByTestId<juce::ToggleButton> (*page, "keepSampleRateToggle")->getToggleState());
}

TEST_F (AudioMidiOptionsWindowJackTest, ThePanelShowsTheOpenDeviceItsRateBufferStateChannelsAndLatencies)
{
    auto& outputs = box ("audio-device-dropdown");
    auto& inputs = box ("inputDeviceBox");
    EXPECT_EQ (outputs.getComponentID(), juce::String ("audio-device-dropdown"));
    EXPECT_EQ (captionOf (outputs), juce::String ("Output:"));
    EXPECT_EQ (captionOf (inputs), juce::String ("Input:"));

    for (auto* deviceBox : { &outputs, &inputs })
    {
        const auto items = itemTexts (*deviceBox);
        // Asks only that these entries are present, as the list may hold others. The entry for no
        // device has the id -1 because JUCE keeps 0 for "nothing selected".
        EXPECT_TRUE (items.contains ("system (1)")) << items.joinIntoString (", ");
        EXPECT_TRUE (items.contains ("<< none >> (-1)")) << items.joinIntoString (", ");
        EXPECT_EQ (deviceBox->getText(), juce::String ("system"));

    }

    EXPECT_EQ (box ("sampleRateBox").getText(), juce::String ("48000 Hz"));
    EXPECT_EQ (captionOf (box ("sampleRateBox")), juce::String ("Sample rate:"));
    // One server period: 256 / 48000 s is 5.33 ms.
    EXPECT_EQ (box ("bufferSizeBox").getText(), juce::String ("256 samples (5.3 ms)"));
    EXPECT_EQ (captionOf (box ("bufferSizeBox")), juce::String ("Audio buffer size:"));

    EXPECT_EQ (label ("labelStatusValue").getText(), juce::String ("Audio Device is active"));
    EXPECT_EQ (label ("labelStatusValue").findColour (juce::Label::textColourId), juce::Colour (0xff99eb3f));
    EXPECT_EQ (label ("ioValueLabel").getText(), juce::String ("2 outputs available, 2 activated\n2 inputs available, 2 activated"));

    const auto latency = label ("latencyValueLabel").getText().toStdString();
    // The latencies depend on the server, so only their form is fixed: two lines, each with a
    // number of two decimals.
    EXPECT_TRUE (std::regex_match (latency, std::regex ("Inputs > Velmora: [0-9]+\\.[0-9]{2} ms\nVelmora > Outputs: [0-9]+\\.[0-9]{2} ms")))
        << latency;

    auto* test = findByTestId<juce::TextButton> (*page, "testButton");
    ASSERT_NE (test, nullptr);
    EXPECT_EQ (test->getButtonText(), juce::String ("Play Test Tone"));
    EXPECT_TRUE (test->isEnabled());
    EXPECT_EQ (findByTestId (*page, "controlPanelButton"), nullptr) << "JACK has no control panel";
}

TEST_F (AudioMidiOptionsWindowJackTest, ChoosingNoDeviceClosesItAndChoosingTheServerOpensItAgain)
{
    // Output and input are chosen separately for JACK, so both must be set to none before the
    // device closes.
    choose (box ("audio-device-dropdown"), AudioDeviceSettingsPanel::noDeviceId);
    choose (box ("inputDeviceBox"), AudioDeviceSettingsPanel::noDeviceId);
    ASSERT_TRUE (dispatchMessagesUntil ([this] { return label ("labelStatusValue").getText() == "No Audio Device"; }, 20000))
        << label ("labelStatusValue").getText();

    EXPECT_EQ (core().getCurrentAudioDevice(), nullptr);
    EXPECT_EQ (label ("labelStatusValue").findColour (juce::Label::textColourId), juce::Colour (0xfff300ff));
    EXPECT_EQ (findByTestId (*page, "sampleRateBox"), nullptr);
    EXPECT_EQ (findByTestId (*page, "bufferSizeBox"), nullptr);
    // The I/O row stays in place with an empty text, while the rate and buffer boxes are removed
    // altogether.
    EXPECT_EQ (label ("ioValueLabel").getText(), juce::String());
    EXPECT_EQ (box ("audio-device-dropdown").getSelectedId(), AudioDeviceSettingsPanel::noDeviceId);
    EXPECT_FALSE (findByTestId<juce::TextButton> (*page, "testButton")->isEnabled());

    // Choosing the output alone is enough to open the device again, and id 1 is "system".
    choose (box ("audio-device-dropdown"), 1);
    ASSERT_TRUE (dispatchMessagesUntil ([this] { return label ("labelStatusValue").getText() == "Audio Device is active"; }, 20000))
        << label ("labelStatusValue").getText();
    EXPECT_EQ (box ("sampleRateBox").getText(), juce::String ("48000 Hz"));
    EXPECT_TRUE (findByTestId<juce::TextButton> (*page, "testButton")->isEnabled());
}

// While the server is gone the engine keeps the stopped device as the current one. Its ports are gone
// with the clients libjack frees at the next client the process opens (the engine's retry opens one
// every second; here the test opens it): the window, opened then, shows the stopped device and asks
// JACK nothing that would abort the program in libjack.
TEST_F (AudioMidiOptionsWindowJackTest, TheWindowOpenedWhileTheServerIsGoneShowsTheStoppedDevice)
{
    // The window is closed while the server still runs, since the test is about building a new one
    // after the loss.
    ASSERT_TRUE (closeAndWait ([&] { window->okButton->triggerClick(); }));
    // SIGKILL cannot be caught, so the server has no chance to say goodbye to its clients, as in a
    // crash.
    jack.server.end (SIGKILL);
    // The engine must have noticed the loss first, or the window would be opened on a device that
    // still counts as running.
    ASSERT_TRUE (dispatchMessagesUntil ([this] { return core().isWaitingForDevice(); }, 20000)) << "the loss was not noticed";

    JackTestClient probe;
    // The attempt has to fail, as there is no server to connect to. It is made for its effect on
    // the dead clients, so it must stay before open().
    EXPECT_FALSE (probe.open (jack.server.getName(), "probe", {}));

    open();
    EXPECT_EQ (label ("labelStatusValue").getText(), juce::String ("Stopped"));
}

TEST_F (AudioMidiOptionsWindowJackTest, TheTestTonePlaysAboutASecondOf440HertzOnEveryOutput)
{
    JackTestClient tester;
    // The four numbers ask for ports; here the first gives two audio inputs, one for each output
    // to be recorded.
    ASSERT_TRUE (tester.open (jack.server.getName(), "tester", { 2, 0, 0, 0 })) << tester.getError();

    // The program's port names count from 1 and the tester's inputs from 0, so out_1 goes to input
    // 0 and out_2 to input 1.
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE (tester.connect (velmora::test::programJackPort ("out_" + juce::String (i + 1)), tester.getAudioInputName (i)));

    // The recording runs until the tone has come and gone on both outputs, however late the loaded
    // machine lets the click reach the device.
    const auto lastPeriodPeak = [&tester] (int input)
    {
        // While no period has been measured yet there is no level, and that counts as silence.
        const auto level = tester.getLastPeriodLevel (input);
        return level.has_value() ? level->peak : 0.0f;
    };
    // The two conditions are not opposites: with one output sounding and the other quiet neither
    // holds, so the tone must be heard on both and later have ended on both.
    const auto sounding = [&] { return lastPeriodPeak (0) > 0.001f && lastPeriodPeak (1) > 0.001f; };
    const auto silent = [&] { return lastPeriodPeak (0) <= 0.001f && lastPeriodPeak (1) <= 0.001f; };

    // Recording starts before the click, so the beginning of the tone cannot be missed.
    tester.startRecording();
    findByTestId<juce::TextButton> (*page, "testButton")->triggerClick();
    // Waiting for sound first is essential, because the outputs are silent before the tone as well
    // and the second wait would otherwise end at once.
    ASSERT_TRUE (dispatchMessagesUntil (sounding, 20000)) << "no tone";
    ASSERT_TRUE (dispatchMessagesUntil (silent, 20000)) << "the tone does not end";
    ASSERT_TRUE (tester.waitForCycles (2));
    tester.stopRecording();

    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE ("output " + juce::String (i + 1));
        const auto recorded = tester.getRecordedAudio (i);
        const auto* samples = recorded.getReadPointer (0);
        // The value -1 means that nothing has been heard yet; it ends the test below if it is
        // still there, before the length is used as a divisor.
        int first = -1, last = -1, crossings = 0;

        for (int n = 0; n < recorded.getNumSamples(); ++n)
        {
            // Follows the tone's extent: first is set once and stays, while last moves on with
            // every sample above the threshold.
            if (std::abs (samples[n]) > 0.001f)
            {
                first = first < 0 ? n : first;
                last = n;
            }

            // Counts changes of sign once the tone has begun. A sample of exactly 0 counts as not
            // negative, so plain silence after the tone adds no crossings.
            if (n > 0 && (samples[n - 1] < 0.0f) != (samples[n] < 0.0f) && first >= 0)
                ++crossings;
        }

        ASSERT_GE (first, 0) << "no tone";
        // The server runs at 48000 Hz, so a distance of 48000 samples is one second.
        const auto seconds = (last - first) / 48000.0;
        EXPECT_NEAR (seconds, 1.0, 0.1);
        EXPECT_NEAR (recorded.getMagnitude (0, recorded.getNumSamples()), 0.5f, 0.05f);
        // A sine crosses zero twice per period, hence the division by 2: 880 crossings in 1.0 s
        // give 440 Hz. Dividing by the measured length keeps a slightly shorter or longer tone
        // from changing the result.
        EXPECT_NEAR (crossings / seconds / 2.0, 440.0, 15.0);
    }
}

TEST_F (AudioMidiOptionsWindowJackTest, TheInputMeterShowsTheLevelComingIn)
{
    auto* meter = findByTestId<SimpleDeviceManagerInputLevelMeter> (*page, "inputLevelMeter");
    ASSERT_NE (meter, nullptr);
    // Nothing is connected to the program's inputs yet, so the meter has to start from zero.
    EXPECT_EQ (meter->getCurrentLevel(), 0.0f);

    JackTestClient tester;
    ASSERT_TRUE (tester.open (jack.server.getName(), "tester", { 0, 2, 0, 0 })) << tester.getError();
    juce::AudioBuffer<float> signal (1, JackTestServer::periodFrames);
    // A constant value gives the same level in every period, so the result does not depend on when
    // the meter looks.
    juce::FloatVectorOperations::fill (signal.getWritePointer (0), 0.5f, signal.getNumSamples());
    tester.playAudio (0, signal, true);
    ASSERT_TRUE (tester.connect (tester.getAudioOutputName (0), velmora::test::programJackPort ("in_1")));

    // The signal's level is 0.5, so 0.1 is clearly above silence without requiring the meter to
    // have reached its final value.
    ASSERT_TRUE (dispatchMessagesUntil ([meter] { return meter->getCurrentLevel() > 0.1f; }, 20000)) << meter->getCurrentLevel();

    // Closing the client takes its ports and their connections away, which leaves the program's
    // input silent. The meter is then given time to fall.
    tester.close();
    EXPECT_TRUE (dispatchMessagesUntil ([meter] { return meter->getCurrentLevel() < 0.01f; }, 20000)) << "the level falls when the input is silent";
}

TEST_F (AudioMidiOptionsWindowJackTest, TheProgramsOwnMidiClientIsNoDeviceChoice)
{
    // MIDI devices on another client's ports give the program's MIDI client ports of its own.
    JackTestClient tester;
    ASSERT_TRUE (tester.open (jack.server.getName(), "tester", { 0, 0, 1, 1 })) << tester.getError();
    core().getMidiHandler().resetToDefaultDevices();
    // The program's own client must really be there, with ports the tester can see; otherwise its
    // absence from the boxes would prove nothing.
    ASSERT_TRUE (dispatchMessagesUntil ([&] { return tester.getPortNames (true, true).joinIntoString (" ").contains ("Velmora MIDI:"); }, 20000))
        << tester.getPortNames (true, true).joinIntoString (", ");

    // Opened anew so that the boxes are built while both the tester and the program's MIDI client
    // exist.
    delete dialog.getComponent();
    open();

    for (auto* id : { "audio-device-dropdown", "inputDeviceBox" })
    {
        const auto items = itemTexts (box (id));
        // The tester follows "system" as the second entry. Its presence shows that the list was
        // read after the clients appeared and that other clients are not filtered out.
        EXPECT_TRUE (items.contains ("tester (2)")) << items.joinIntoString (", ");

        for (auto& item : items)
            EXPECT_FALSE (item.startsWith ("Velmora")) << id << ": " << items.joinIntoString (", ");
    }
}

TEST_F (AudioMidiOptionsWindowJackTest, TheChannelMidiPerformanceAndTimecodePagesFollowInTheirTabs)
{
    auto& tabs = *window->tabbedComponent;
    // Ends the test if the number of tabs is wrong, before the pages are fetched by index.
    ASSERT_EQ (tabs.getNumTabs(), 5);
    EXPECT_EQ (tabs.getTabNames(), juce::StringArray ({ "Audio Device Settings", "Audio Inputs & Outputs", "MIDI Devices",
                                                        "Performance Options", "Timecode Options" }));

    // Starts at 1, because the first tab's colour and button are covered by the test of the
    // opening window.
    for (int i = 1; i < 5; ++i)
    {
        EXPECT_EQ (tabs.getTabBackgroundColour (i), juce::Colour (0xff3b3b3b));
        EXPECT_NE (findByTestId (*window, tabs.getTabNames()[i]), nullptr) << "each tab button carries its name as test-id";
    }

    // The casts tie every index to the kind of page behind it, so a tab with the right name but
    // another tab's content is noticed.
    EXPECT_NE (dynamic_cast<AudioChannelOptionsComp*> (tabs.getTabContentComponent (1)), nullptr);
    EXPECT_NE (dynamic_cast<MidiOptionsComponent*> (tabs.getTabContentComponent (2)), nullptr);
    EXPECT_NE (dynamic_cast<TimeCodeInputTab*> (tabs.getTabContentComponent (4)), nullptr);

    auto* performance = dynamic_cast<PerformanceMonitor*> (tabs.getTabContentComponent (3));
    ASSERT_NE (performance, nullptr);
    EXPECT_TRUE (findByTestId (*performance, "advancedOptions")->isVisible()) << "the tab shows the thread options";
}
