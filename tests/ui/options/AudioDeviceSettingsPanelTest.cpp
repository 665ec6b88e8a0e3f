// The device panel on devices that only exist in tests: one that reports no sample rate, one with a
// control panel, one that refuses to open, and a type without separate inputs and outputs.

#include "app/AlertAnswerer.h"
#include "app/ProjectFixture.h"
#include "engine/AudioCore.h"
#include "OptionsTestKit.h"
#include "ui/look/SpecialLooks.h"
#include "ui/options/AudioHardwareOptionsComp.h"
#include "ui/shell/NamedParts.h"

using namespace velmora::test;
using namespace optionstest;

namespace
{
    // Returned by the device named "broken" when it is opened, and looked for again in the alert's
    // message, so both sides of the refusal test share one text.
    const juce::String refusal ("the interface is switched off");

    /** "quiet" reports a rate of 0; "panel" has a control panel; "broken" refuses to open. */
    class FakeDevice  : public juce::AudioIODevice
    {
    public:
        // The name alone decides how the device behaves: open(), getCurrentSampleRate() and
        // hasControlPanel() compare it, so a renamed device loses its special role.
        FakeDevice (const juce::String& name, const juce::String& typeName) : AudioIODevice (name, typeName) {}

        // Three outputs and one input are also written as numbers into the masks of open() and
        // into the text the I/O row is expected to show; change them together.
        juce::StringArray getOutputChannelNames() override          { return { "out 1", "out 2", "out 3" }; }
        juce::StringArray getInputChannelNames() override           { return { "in 1" }; }
        juce::Array<double> getAvailableSampleRates() override      { return { 44100.0, 48000.0 }; }
        juce::Array<int> getAvailableBufferSizes() override         { return { 256, 512 }; }
        int getDefaultBufferSize() override                         { return 512; }

        // Keeps JUCE's convention that an empty string means success. The channel masks, rate and
        // size stored here are what the getters report afterwards, which is how a setup chosen in
        // the panel becomes visible to the tests.
        juce::String open (const juce::BigInteger& ins, const juce::BigInteger& outs, double rate, int size) override
        {
            // Leaves before a field is touched, so a refused device still reports itself as
            // closed.
            if (getName() == "broken")
                return refusal;

            currentRate = rate;
            currentSize = size;
            // Like real hardware: only the channels it has.
            activeInputs = ins;
            // Clears bits 1 up to the highest set one, which leaves only bit 0 for the single
            // input. With inputs 0 to 3 requested the highest bit is 3, so three bits from bit 1
            // are cleared. An empty mask gives -1, which jmax turns into a count of 0.
            activeInputs.setRange (1, juce::jmax (0, ins.getHighestBit()), false);
            activeOutputs = outs;
            // The same cut for three outputs: bits 0 to 2 stay. If the highest bit is 7, then 7 -
            // 2 = 5 bits from bit 3 are cleared, that is 3 to 7. With two outputs requested the
            // count would be -1, so jmax makes it 0 and the mask is kept whole.
            activeOutputs.setRange (3, juce::jmax (0, outs.getHighestBit() - 2), false);
            opened = true;
            return {};
        }

        void close() override                                       { opened = false; }
        bool isOpen() override                                      { return opened; }
        // The callback is not kept and never called, so no audio runs through this device; only
        // the flag behind isPlaying() changes.
        void start (juce::AudioIODeviceCallback*) override          { playing = true; }
        void stop() override                                        { playing = false; }
        bool isPlaying() override                                   { return playing; }
        juce::String getLastError() override                        { return {}; }
        int getCurrentBufferSizeSamples() override                  { return currentSize; }
        // "quiet" answers 0 even after open() has stored a rate, so whoever turns samples into
        // milliseconds has to find another rate to divide by.
        double getCurrentSampleRate() override                      { return getName() == "quiet" ? 0.0 : currentRate; }
        int getCurrentBitDepth() override                           { return 32; }
        juce::BigInteger getActiveOutputChannels() const override   { return activeOutputs; }
        juce::BigInteger getActiveInputChannels() const override    { return activeInputs; }
        // Chosen with the input latency below to give round figures at 48000 Hz: 480 samples are
        // 10.00 ms and 96 samples are 2.00 ms. At 44100 Hz they become 10.88 ms and 2.18 ms, so
        // the displayed text reveals which rate was used.
        int getOutputLatencyInSamples() override                    { return 480; }
        int getInputLatencyInSamples() override                     { return 96; }
        bool hasControlPanel() const override                       { return getName() == "panel"; }

    private:
        juce::BigInteger activeInputs, activeOutputs;
        double currentRate = 44100.0;
        int currentSize = 512;
        bool opened = false, playing = false;
    };

    class FakeType  : public juce::AudioIODeviceType
    {
    public:
        // One class serves as both kinds of type; the flag is what tells the panel whether to
        // offer an input choice of its own.
        FakeType (const juce::String& name, bool separateInputsAndOutputs)
            : AudioIODeviceType (name), separate (separateInputsAndOutputs) {}

        void scanForDevices() override                                   {}
        // The order matters to the tests, which choose by item id, and the ids follow this list
        // from 1: "quiet" is 1, "panel" is 2 and "broken" is 3. Inputs and outputs get the same
        // list.
        juce::StringArray getDeviceNames (bool) const override           { return { "quiet", "panel", "broken" }; }
        int getDefaultDeviceIndex (bool) const override                  { return 0; }
        // Searches the output list for either direction, which is enough because the two lists are
        // the same. A null device, or a name not in the list, gives -1.
        int getIndexOfDevice (juce::AudioIODevice* d, bool) const override { return d != nullptr ? getDeviceNames (false).indexOf (d->getName()) : -1; }
        bool hasSeparateInputsAndOutputs() const override                { return separate; }

        // The output name wins, and the input name counts only when no output is named. One device
        // object stands for both directions, and as JUCE expects of this call, the caller becomes
        // its owner.
        juce::AudioIODevice* createDevice (const juce::String& output, const juce::String& input) override
        {
            return new FakeDevice (output.isNotEmpty() ? output : input, getTypeName());
        }

        const bool separate;
    };

    /** The device page on the data module's audio core, with the two fake types added. */
    class AudioDeviceSettingsPanelTest  : public ProjectFixture
    {
    protected:
        // The looks are set before a page exists, since openOn() builds it later, and the types
        // must be known to the core before openOn() can select one by name.
        AudioDeviceSettingsPanelTest()
        {
            specialLooks = &looks;
            core().addAudioDeviceType (std::make_unique<FakeType> ("Fake", true));
            core().addAudioDeviceType (std::make_unique<FakeType> ("Combined", false));
        }

        // Runs before the base fixture is torn down, so the page goes while the data module it was
        // built on still exists. The page is also destroyed before the global pointer to the looks
        // is cleared.
        ~AudioDeviceSettingsPanelTest() override
        {
            closeMessageBoxes();
            page = nullptr;
            specialLooks = nullptr;
        }

        /** Opens the device on the type, then builds the page at the window's page size. */
        void openOn (const juce::String& typeName, const juce::String& deviceName)
        {
            // The type goes first, so that the setup read on the next line belongs to it and the
            // device name is looked up among its devices.
            core().setCurrentAudioDeviceType (typeName, true);
            auto setup = core().getAudioDeviceSetup();
            setup.outputDeviceName = setup.inputDeviceName = deviceName;
            // An empty string means the device opened. An ASSERT leaves only this helper, not the
            // test that called it, which is why the tests check HasFatalFailure() straight after
            // openOn().
            ASSERT_EQ (core().setAudioDeviceSetup (setup, true), juce::String());
            // Delivers the messages caused by opening the device before the page exists, so the
            // page starts from a settled state.
            dispatchMessages();

            page = std::make_unique<AudioHardwareOptionsComp> (*dataModule);
            page->setSize (676, 656);
            dispatchMessages();
            ASSERT_NE (page->getSettingsPanel(), nullptr);
        }

        AudioCore& core()                           { return dataModule->getAudioCore(); }
        // Dereferences the result of the search directly, so this and box() are only for parts
        // that must be present. Tests about a part that may be missing call findByTestId() and
        // compare with nullptr.
        juce::Label& label (const char* id)         { return *findByTestId<juce::Label> (*page, id); }
        juce::ComboBox& box (const char* id)        { return *findByTestId<juce::ComboBox> (*page, id); }

        // Declared before the page, so it is destroyed after it.
        SpecialLooks looks;
        std::unique_ptr<AudioHardwareOptionsComp> page;
    };
}

TEST_F (AudioDeviceSettingsPanelTest, ADeviceWithoutARateCountsDurationsAndLatenciesAt48000)
{
    openOn ("Fake", "quiet");
    ASSERT_FALSE (HasFatalFailure());

    // 512 / 48000 s is 10.67 ms, shown as 10.7, and 256 / 48000 s is 5.33 ms, shown as 5.3. At
    // 44100 Hz the first would read 11.6, so the text proves which rate stands in for the missing
    // one.
    EXPECT_EQ (box ("bufferSizeBox").getText(), juce::String ("512 samples (10.7 ms)"));
    EXPECT_EQ (box ("bufferSizeBox").getItemText (0), juce::String ("256 samples (5.3 ms)"));
    EXPECT_EQ (label ("latencyValueLabel").getText(), juce::String ("Inputs > Velmora: 2.00 ms\nVelmora > Outputs: 10.00 ms"));
    EXPECT_EQ (box ("sampleRateBox").getItemText (0), juce::String ("44100 Hz"));
    // The item ids are the rates in Hz themselves, which is what lets other tests choose a rate by
    // passing 48000 as the id.
    EXPECT_EQ (box ("sampleRateBox").getItemId (1), 48000);
}

TEST_F (AudioDeviceSettingsPanelTest, TheStatusFollowsTheDeviceWhetherItPlaysAndItsChannels)
{
    openOn ("Fake", "panel");
    ASSERT_FALSE (HasFatalFailure());

    // Opened by the setup, but started only by a callback's owner: the audio core plays it.
    const auto playing = core().getCurrentAudioDevice()->isPlaying();
    // The expected text and colour both follow the state just read from the device, so the test
    // holds whether or not the core has started it.
    EXPECT_EQ (label ("labelStatusValue").getText(), juce::String (playing ? "Audio Device is active" : "Stopped"));
    EXPECT_EQ (label ("labelStatusValue").findColour (juce::Label::textColourId), juce::Colour (playing ? 0xff99eb3f : 0xfff300ff));
    // The active counts match the fake's own channels, because open() drops requested channels
    // beyond them.
    EXPECT_EQ (label ("ioValueLabel").getText(), juce::String ("3 outputs available, 3 activated\n1 inputs available, 1 activated"));
    // This device reports its real rate of 44100 Hz: 96 / 44100 s is 2.18 ms and 480 / 44100 s is
    // 10.88 ms.
    EXPECT_EQ (label ("latencyValueLabel").getText(), juce::String ("Inputs > Velmora: 2.18 ms\nVelmora > Outputs: 10.88 ms"));
}

// The page and its panel part by part: name, text and tooltip, and the look of the status rows.
TEST_F (AudioDeviceSettingsPanelTest, ThePageAndItsPanelNameEachPart)
{
    openOn ("Fake", "panel");
    ASSERT_FALSE (HasFatalFailure());
    using T = juce::String;
    const T offlineText ("When in offline mode, selection of audio device and devices settings are not saved with the project");

    widgettest::expectNamedParts (*page, {
        { "OfflineButton",     T ("Enable Offline Mode"), {}, offlineText },
        { "offlineLabel",      offlineText,               {} },
        { {},                  T ("Audio device type:"),  {} },
        { {},                  T ("Output:"),             {} },
        { {},                  T ("Input:"),              {} },
        { {},                  T ("Sample rate:"),        {} },
        { {},                  T ("Audio buffer size:"),  {} },
        { "AudioStatusLabel",  T ("Status:"),             {} },
        { "AudioIOLabel",      T ("I/O:"),                {} },
        { "AudioLatencyLabel", T ("Reported Latency:"),   {} },
        { "labelStatusValue",  {},                        {} },
    });

    // The two value rows share their name.
    juce::Array<juce::Component*> values;
    widgettest::findNamed (*page, { "new label", {}, {} }, values);
    // Stops the test if a third part takes the shared name or one of the two loses it.
    ASSERT_EQ (values.size(), 2);

    // Looked up by test id and not by name, because the names of the I/O and latency value rows
    // are the same.
    struct Look { const char* testId; float height; juce::Justification justification; };
    const auto right = juce::Justification::centredRight, left = juce::Justification::centredLeft, top = juce::Justification::topLeft;

    for (const auto& look : { Look { "AudioStatusLabel", 15.0f, right }, Look { "AudioIOLabel", 15.0f, right },
                              Look { "AudioLatencyLabel", 15.0f, right }, Look { "labelStatusValue", 18.0f, left },
                              Look { "ioValueLabel", 15.0f, top }, Look { "latencyValueLabel", 15.0f, top } })
    {
        SCOPED_TRACE (look.testId);
        auto& l = label (look.testId);
        EXPECT_EQ (l.getFont().getHeight(), look.height);
        EXPECT_EQ (l.getJustificationType(), look.justification);
        EXPECT_FALSE (l.isEditable());
    }

    // Spelling out std::tuple turns the literals into const char* elements, so the three entries
    // have one type despite their different lengths. The loop's braced list could not be deduced
    // otherwise.
    for (auto [id, text, tooltip] : { std::tuple { "testButton", "Play Test Tone", "Plays a test tone on all outputs" },
                                      std::tuple { "controlPanelButton", "Control panel", "Opens the device's own control panel" },
                                      std::tuple { "resetDeviceButton", "Reset device",
                                                   "Resets the audio interface - sometimes needed after changing a device's properties in its custom control panel" } })
    {
        auto* button = findByTestId<juce::TextButton> (*page, id);
        ASSERT_NE (button, nullptr) << id;
        EXPECT_EQ (button->getButtonText(), juce::String (text));
        EXPECT_EQ (button->getTooltip(), juce::String (tooltip));
    }
}

TEST_F (AudioDeviceSettingsPanelTest, ADeviceWithAControlPanelGetsItsButtonsOnOneRowBelowTheBufferSize)
{
    openOn ("Fake", "panel");
    ASSERT_FALSE (HasFatalFailure());

    auto* controlPanel = findByTestId<juce::TextButton> (*page, "controlPanelButton");
    auto* reset = findByTestId<juce::TextButton> (*page, "resetDeviceButton");
    ASSERT_NE (controlPanel, nullptr);
    ASSERT_NE (reset, nullptr);
    EXPECT_EQ (controlPanel->getButtonText(), juce::String ("Control panel"));
    EXPECT_EQ (reset->getButtonText(), juce::String ("Reset device"));
    EXPECT_EQ (controlPanel->getY(), reset->getY());
    // The 12 pixels are twice the 6 that separate the two buttons from each other on the next
    // line.
    EXPECT_EQ (controlPanel->getY(), box ("bufferSizeBox").getBottom() + 12) << "a gap of s, then another s";
    EXPECT_EQ (reset->getX(), controlPanel->getRight() + 6);

    // The reset reopens the same device.
    reset->triggerClick();
    dispatchMessages();
    ASSERT_NE (core().getCurrentAudioDevice(), nullptr);
    EXPECT_EQ (core().getCurrentAudioDevice()->getName(), juce::String ("panel"));

    // Another device without a panel takes the row away.
    box ("audio-device-dropdown").setSelectedId (1, juce::sendNotificationSync);
    dispatchMessages();
    EXPECT_EQ (findByTestId (*page, "controlPanelButton"), nullptr);
    EXPECT_EQ (findByTestId (*page, "resetDeviceButton"), nullptr);
}

TEST_F (AudioDeviceSettingsPanelTest, ARefusedDeviceIsReportedWithTheFrameworksTextAndTheBoxesShowWhatTheManagerKept)
{
    openOn ("Fake", "quiet");
    ASSERT_FALSE (HasFatalFailure());

    // Declared before the answerer, whose hook writes to it by reference, so it outlives the hook.
    // The text is copied out in the hook because the alert is gone once it has been answered.
    juce::String message;
    AlertAnswerer answerer ({ "OK" });
    answerer.beforeAnswer = [&] (juce::AlertWindow& box) { message = messageOf (box); };

    // Id 3 is "broken". The handler runs inside this call, but the alert is awaited below, as it
    // needs the message loop to appear and be answered.
    box ("audio-device-dropdown").setSelectedId (3, juce::sendNotificationSync);
    ASSERT_TRUE (dispatchMessagesUntil ([&] { return ! answerer.titles.isEmpty(); }, 20000));

    EXPECT_EQ (answerer.titles, juce::StringArray ("Error when trying to open audio device!"));
    // Only asks that the device's own reason is part of the message, leaving room for wording
    // around it.
    EXPECT_TRUE (message.contains (refusal)) << message;
    EXPECT_EQ (label ("labelStatusValue").getText(), juce::String ("No Audio Device"));
    // With no device open there is no rate to offer, so the box is absent and not merely empty.
    EXPECT_EQ (findByTestId (*page, "sampleRateBox"), nullptr);
}

TEST_F (AudioDeviceSettingsPanelTest, ATypeWithoutSeparateInputsHasOneDeviceRowAndChoosesBothDirections)
{
    openOn ("Combined", "quiet");
    ASSERT_FALSE (HasFatalFailure());

    auto& device = box ("audio-device-dropdown");
    EXPECT_EQ (captionOf (device), juce::String ("Device:"));
    EXPECT_EQ (findByTestId (*page, "inputDeviceBox"), nullptr);
    EXPECT_EQ (findByTestId (*page, "inputLevelMeter"), nullptr);

    // Id 2 is "panel". One choice has to set both names, since there is no second box that could
    // bring the input along.
    device.setSelectedId (2, juce::sendNotificationSync);
    dispatchMessages();
    EXPECT_EQ (core().getAudioDeviceSetup().outputDeviceName, juce::String ("panel"));
    EXPECT_EQ (core().getAudioDeviceSetup().inputDeviceName, juce::String ("panel"));
}

TEST_F (AudioDeviceSettingsPanelTest, AnotherRateOrBufferSizeIsAppliedAsTheChosenSetup)
{
    openOn ("Fake", "panel");
    ASSERT_FALSE (HasFatalFailure());

    // The notification is synchronous, so the setup can be checked on the next line without
    // dispatching messages. The id is the rate in Hz, as the buffer box's id further down is the
    // size in samples.
    box ("sampleRateBox").setSelectedId (48000, juce::sendNotificationSync);
    EXPECT_EQ (core().getAudioDeviceSetup().sampleRate, 48000.0);

    box ("bufferSizeBox").setSelectedId (256, juce::sendNotificationSync);
    EXPECT_EQ (core().getAudioDeviceSetup().bufferSize, 256);
}

// The project holds the device, its channels and its block size, but not its sample rate, which the
// per-user device settings keep: another rate chosen here saves the same project and asks nothing when
// it is closed, while another block size is saved and asks.
TEST_F (AudioDeviceSettingsPanelTest, AnotherRateIsNoEditOfTheProjectButAnotherBufferSizeIs)
{
    openOn ("Fake", "panel");
    ASSERT_FALSE (HasFatalFailure());

    const auto file = save ("Rate");
    ASSERT_TRUE (saveProject());
    // The project must count as saved here, or the later checks on unsaved changes would say
    // nothing about the rate or the buffer size.
    ASSERT_FALSE (projects().hasUnsavedChanges());
    const auto before = readTree (file);

    box ("sampleRateBox").setSelectedId (48000, juce::sendNotificationSync);
    // Proves that the device really changed its rate; otherwise an ignored choice would also leave
    // the project unedited and pass.
    ASSERT_EQ (core().getCurrentAudioDevice()->getCurrentSampleRate(), 48000.0);
    EXPECT_FALSE (projects().hasUnsavedChanges());

    ASSERT_TRUE (saveProject());
    const auto after = readTree (file);

    // Compares only the two sections named here, so differences elsewhere in the saved file do not
    // affect the result.
    for (auto section : { "AudioMidiHardware", "projectSettings" })
        EXPECT_TRUE (after.getChildWithName (section).isEquivalentTo (before.getChildWithName (section))) << section;

    box ("bufferSizeBox").setSelectedId (256, juce::sendNotificationSync);
    EXPECT_TRUE (projects().hasUnsavedChanges());
}
