// The hardware channel model of the audio core: switched-on device channels followed by virtual
// channels, their labels and display names, without a device and on JACK dummy devices.

#include "engine/JackDataModule.h"
#include "engine/CountedDeviceType.h"

using namespace velmora::test;

namespace
{
    // Builds the expected lists. An empty text stays in the list as an empty entry, which matters
    // because labels belong to channels by index.
    juce::StringArray labelsOf (std::initializer_list<const char*> texts)
    {
        juce::StringArray labels;

        for (auto* text : texts)
            labels.add (text);

        return labels;
    }
}

//==============================================================================
/** An audio core of its own, never given a device. */
class HardwareChannelsWithoutDevice  : public ::testing::Test
{
protected:
    // Declaration order matters: the core is built from the data module and the router reference
    // from the core. Destruction runs the other way, so the core goes while its data module still
    // exists.
    DataModule::Ptr dataModule { new DataModule() };
    AudioCore core { *dataModule };
    AudioEngine::Router& router { core.getRouter() };

    // The directions look swapped because the hardware nodes are seen from inside the graph: the
    // input node sends the device's inputs out to other nodes, and the output node receives what
    // goes to the device.
    int hardwareInputs()    { return router.getHardwareInput()->getTotalNumOutputChannels(); }
    int hardwareOutputs()   { return router.getHardwareOutput()->getTotalNumInputChannels(); }
};

TEST_F (HardwareChannelsWithoutDevice, VirtualChannelsAreNumberedLabelledAndRemovedFromTheEnd)
{
    ChangeCounter changes (core);

    // Each addition must update four things together: the label, the display name, the count and
    // the channels of the hardware node. The checks below compare them all.
    core.addVirtualInput();
    EXPECT_EQ (changes.take(), 1);
    core.addVirtualInput();
    core.addVirtualOutput();

    EXPECT_EQ (core.inputLabels, labelsOf ({ "Virtual 1", "Virtual 2" }));
    EXPECT_EQ (core.inputChannelNames, labelsOf ({ "Virtual 1", "Virtual 2" }));
    EXPECT_EQ (core.outputLabels, labelsOf ({ "Virtual 1" }));
    EXPECT_EQ (core.getNumInputChannels(), 2) << "without a device only the virtual channels are listed";
    // Without a device the required inputs are the virtual ones alone; with a device its inputs
    // are added to them.
    EXPECT_EQ (core.requiredInputs, 2);
    EXPECT_EQ (hardwareInputs(), 2);
    EXPECT_EQ (hardwareOutputs(), 1);

    core.removeVirtualInput();
    EXPECT_EQ (core.inputLabels, labelsOf ({ "Virtual 1" })) << "the last one goes";
    EXPECT_EQ (core.numVirtualInputs, 1);
    EXPECT_EQ (core.requiredInputs, 1);
    EXPECT_EQ (hardwareInputs(), 1);

    core.clearVirtualOutputs();
    // Four changes have been made since the last take(): an input and an output added, an input
    // removed and the outputs cleared. They arrive as a single message.
    EXPECT_EQ (changes.take(), 1);
    core.removeVirtualOutput();
    EXPECT_EQ (changes.take(), 0) << "removing when there is nothing to remove sends nothing";
    EXPECT_EQ (core.numVirtualOutputs, 0) << "never negative";
    EXPECT_TRUE (core.outputLabels.isEmpty());
    EXPECT_EQ (hardwareOutputs(), 0);
}

TEST_F (HardwareChannelsWithoutDevice, AVirtualChannelWithoutALabelIsNamedByItsNumber)
{
    core.addVirtualInput();
    core.addVirtualOutput();
    // Writing the label lists directly does not rebuild the display names, so updateChannelNames()
    // has to follow.
    core.inputLabels.set (0, {});
    core.outputLabels.set (0, {});
    core.updateChannelNames();

    // Only index 0 exists in each direction. An index past the end or below 0 gives an empty name.
    const std::tuple<int, bool, const char*> names[] = { { 0, true, "Input 1 (Virtual)" }, { 0, false, "Output 1 (Virtual)" },
                                                         { 1, true, "" }, { -1, true, "" } };

    for (auto [index, isInput, name] : names)
        EXPECT_EQ (core.getChannelName (index, isInput), name) << index << (isInput ? " in" : " out");

    EXPECT_EQ (core.inputChannelNames, labelsOf ({ "Input 1 (Virtual)" }));
}

TEST_F (HardwareChannelsWithoutDevice, EveryChannelCountsAsActiveAndSwitchingDoesNothing)
{
    core.addVirtualInput();

    // Index 0 is the virtual input, while 1 and 5 belong to no channel; without a device the
    // answer is true for them as well.
    for (int index : { 0, 1, 5 })
        EXPECT_TRUE (core.isInputChannelActive (index)) << index;

    // Switching applies to device channels, so the virtual input stays listed and counted.
    core.setInputChannelActive (0, false);
    EXPECT_EQ (core.getNumInputChannels(), 1);
    EXPECT_EQ (core.numVirtualInputs, 1);
}

TEST_F (HardwareChannelsWithoutDevice, DefaultLabelsFillTheExistingEntriesOnly)
{
    // Three inputs and two outputs, so that the stored lists below can be longer or shorter than
    // the channels.
    for (int i = 0; i < 3; ++i)
        core.addVirtualInput();

    core.addVirtualOutput();
    core.addVirtualOutput();

    struct Case
    {
        const char* name;
        const char* fileContent;    // the XML stored under "UserLabels"; null: no file
        juce::StringArray inputs, outputs;
    };

    const auto unchangedIns = labelsOf ({ "Virtual 1", "Virtual 2", "Virtual 3" });
    const auto unchangedOuts = labelsOf ({ "Virtual 1", "Virtual 2" });

    // In the first case four stored labels meet three inputs: "a", an empty one and "c" are taken
    // and "d" is dropped. The single output label fills the first output and the second becomes
    // blank. A missing list blanks its side in the same way, whereas a different root element or
    // no file leaves both lists as they were.
    const Case cases[] = {
        { "more labels than channels, and fewer",
          "<AudioUserLabels><InputLabels><label>a</label><label/><label>c</label><label>d</label></InputLabels>"
          "<OutputLabels><label>x</label></OutputLabels></AudioUserLabels>",
          labelsOf ({ "a", "", "c" }), labelsOf ({ "x", "" }) },
        { "no output labels", "<AudioUserLabels><InputLabels><label>a</label></InputLabels></AudioUserLabels>",
          labelsOf ({ "a", "", "" }), labelsOf ({ "", "" }) },
        { "another element", "<SomethingElse><InputLabels><label>a</label></InputLabels></SomethingElse>", unchangedIns, unchangedOuts },
        { "no file", nullptr, unchangedIns, unchangedOuts },
    };

    const auto file = getAppSupportFile ("DefaultAudioLabels.xml");

    for (const auto& c : cases)
    {
        // An earlier case has changed the labels, so each one starts from the same lists and from
        // names that match them.
        core.inputLabels = unchangedIns;
        core.outputLabels = unchangedOuts;
        core.updateChannelNames();
        // Removes the file of the case before, which the case without a file would otherwise load.
        file.deleteFile();

        if (c.fileContent != nullptr)
        {
            auto stored = juce::parseXML (c.fileContent);
            // The temporary PropertiesFile writes its changes when it is destroyed at the end of
            // this statement, so the file is complete before the labels are loaded.
            juce::PropertiesFile (file, getSettingsFileOptions()).setValue ("UserLabels", stored.get());
        }

        core.loadDefaultUserLabels();
        EXPECT_EQ (core.inputLabels, c.inputs) << c.name;
        EXPECT_EQ (core.outputLabels, c.outputs) << c.name;
        EXPECT_EQ (core.inputChannelNames[0], core.getChannelName (0, true)) << c.name << ": names rebuilt";
    }

    file.deleteFile();
}

TEST_F (HardwareChannelsWithoutDevice, SavingWithoutAChosenSetupWritesAnEmptyDeviceState)
{
    // No device setup has been chosen in this fixture, so there is no state to store. The element
    // is still expected to be present, only without children.
    core.saveAudioMidiSettings();

    // Reads the file through a new PropertiesFile, so the check sees what reached the disk and not
    // values held in memory.
    auto settings = juce::PropertiesFile (getAppSupportFile ("AudioMidiSettings.xml"), getSettingsFileOptions()).getXmlValue ("AudioMidiSettings");
    ASSERT_NE (settings, nullptr);
    auto* state = settings->getChildByName ("AudioDeviceState");
    ASSERT_NE (state, nullptr);
    EXPECT_EQ (state->getNumChildElements(), 0);
    getAppSupportFile ("AudioMidiSettings.xml").deleteFile();
}

//==============================================================================
/** A JACK dummy device with 8 inputs and 4 outputs. */
class HardwareChannelsOnJack  : public ::testing::Test
{
protected:
    void SetUp() override
    {
        jack.start();
        // A failed ASSERT inside start() only returns from start(), so the failure has to be
        // checked here before device() dereferences a pointer that may be null.
        ASSERT_FALSE (HasFatalFailure());
        ASSERT_EQ (device().getInputChannelNames().size(), 8);
        ASSERT_EQ (device().getOutputChannelNames().size(), 4);
    }

    AudioCore& core()               { return jack.core(); }
    // Asks the core on each call instead of keeping a pointer, since a change of setup may replace
    // or reopen the device.
    juce::AudioIODevice& device()   { return *core().getCurrentAudioDevice(); }

    /** Switches on exactly these inputs, each change once the device has settled from the one before. */
    void useInputs (std::initializer_list<int> channels)
    {
        const auto listed = [channels] (int channel) { return std::find (channels.begin(), channels.end(), channel) != channels.end(); };

        // The wanted inputs go on before the others go off, because the core refuses to switch off
        // the last listed channel. Starting with the switch-offs could leave one of the unwanted
        // inputs on.
        for (int channel : channels)
            ASSERT_TRUE (switchInput (channel, true));

        for (int channel = 0; channel < 8; ++channel)
            if (! listed (channel))
                ASSERT_TRUE (switchInput (channel, false));
    }

    /** Switches a device input and waits until the device runs with the inputs asked for. */
    [[nodiscard]] bool switchInput (int channel, bool active)
    {
        // Returns only after the device has caught up, so the next switch starts from the current
        // list of inputs.
        core().setInputChannelActive (channel, active);
        return settled();
    }

    /** Waits until the device's inputs are those of its setup. The device learns which of its ports are
        connected from the server's news, some time after a restart: on a busy machine that news may come
        after the next change has been asked for, which would then start from a stale list of inputs. */
    [[nodiscard]] bool settled()
    {
        // Pending messages are delivered first, then the loop keeps delivering them until the
        // device's active inputs equal those of the setup. The result is false when that does not
        // happen in time, which the callers turn into a failure.
        return deliverPendingMessages()
            && dispatchMessagesUntil ([this] { return device().getActiveInputChannels() == core().getAudioDeviceSetup().inputChannels; },
                                      20000);
    }

    JackDataModule jack { { JackTestServer::sampleRate, JackTestServer::periodFrames, 8, 4 } };
};

TEST_F (HardwareChannelsOnJack, TheDeviceChannelsGetLabelsAndNamesAndTheHardwareNodesTheirCount)
{
    EXPECT_EQ (core().inputLabels.size(), 8);
    EXPECT_EQ (core().outputLabels.size(), 4);
    EXPECT_EQ (core().getNumInputChannels(), 8);
    EXPECT_EQ (core().inputChannelNames, device().getInputChannelNames());
    EXPECT_EQ (core().getRouter().getHardwareInput()->getTotalNumOutputChannels(), 8);
    EXPECT_EQ (core().getRouter().getHardwareOutput()->getTotalNumInputChannels(), 4);
}

TEST_F (HardwareChannelsOnJack, ListsTheSwitchedOnInputsThenTheVirtualOnesByLabelOrName)
{
    // Channels are indexes from 0, so these are the device's third and fourth inputs. Two device
    // inputs and one virtual input make the three listed below.
    useInputs ({ 2, 3 });
    core().addVirtualInput();
    ASSERT_TRUE (deliverPendingMessages());

    EXPECT_EQ (core().getNumInputChannels(), 3);
    // Labels and required inputs count all 8 device inputs, switched on or not, so the virtual
    // input has index 8 there. The display names and the hardware node count only the three listed
    // channels.
    EXPECT_EQ (core().requiredInputs, 9) << "all device inputs plus the virtual one";
    EXPECT_EQ (core().getRouter().getHardwareInput()->getTotalNumOutputChannels(), 3) << "the device change sets A+V";

    const auto deviceNames = device().getInputChannelNames();

    struct Case
    {
        juce::StringArray labels;
        juce::StringArray names;
    };

    // Labels have nine entries, names only one for each listed channel: 2, 3 and 8. In the second
    // case "zero" belongs to input 0, which is off, and does not appear. Input 2 shows "two",
    // input 3 has no label and falls back to the device's name, and index 8 shows "vox". An
    // unlabelled virtual input is named by its index plus 1, here 9.
    const Case cases[] = {
        { labelsOf ({ "", "", "", "", "", "", "", "", "" }), { deviceNames[2], deviceNames[3], "Input 9 (Virtual)" } },
        { labelsOf ({ "zero", "", "two", "", "", "", "", "", "vox" }), { "two", deviceNames[3], "vox" } },
    };

    for (const auto& c : cases)
    {
        core().inputLabels = c.labels;
        core().updateChannelNames();
        EXPECT_EQ (core().inputChannelNames, c.names);
    }

    EXPECT_FALSE (core().isInputChannelActive (0));
    EXPECT_TRUE (core().isInputChannelActive (3));
    EXPECT_TRUE (core().isInputChannelActive (8)) << "virtual";
}

TEST_F (HardwareChannelsOnJack, TheLastListedChannelCannotBeSwitchedOff)
{
    useInputs ({ 5 });
    // Input 5 is the only listed channel, so the request is refused. settled() still has to run,
    // so that a change made late would be noticed.
    core().setInputChannelActive (5, false);
    ASSERT_TRUE (settled());
    EXPECT_TRUE (core().isInputChannelActive (5)) << "the only listed input";

    // With the virtual input two channels are listed, so the same request now succeeds and one
    // remains.
    core().addVirtualInput();
    core().setInputChannelActive (5, false);
    ASSERT_TRUE (settled());
    EXPECT_FALSE (core().isInputChannelActive (5)) << "a virtual input is still listed";
    EXPECT_EQ (core().getNumInputChannels(), 1);

    // Index 8 is the first one after the 8 device inputs, hence the virtual input.
    core().setInputChannelActive (8, false);
    EXPECT_TRUE (core().isInputChannelActive (8)) << "a virtual channel cannot be switched";

    // Without virtual inputs left the device's last input comes back on.
    core().clearVirtualInputs();
    ASSERT_TRUE (settled());
    // Index 7 is the last of the 8 device inputs. It was off before, so it can only be on because
    // the core switched it on when the list would have become empty.
    EXPECT_TRUE (core().isInputChannelActive (7));
    EXPECT_EQ (core().getNumInputChannels(), 1);
}

TEST_F (HardwareChannelsOnJack, SetBufferSizeReportsASizeTheServerDoesNotRun)
{
    // The result tells whether the device really runs at the size asked for: half the period is
    // refused, and the period itself is accepted below.
    EXPECT_FALSE (core().setBufferSize (JackTestServer::periodFrames / 2)) << "JACK keeps its own period";
    EXPECT_EQ (device().getCurrentBufferSizeSamples(), JackTestServer::periodFrames);
    EXPECT_TRUE (core().setBufferSize (JackTestServer::periodFrames));
}

//==============================================================================
/** The labels when the device is replaced by one with another number of inputs. */
TEST (HardwareChannelLabels, StayOnTheirChannelsWhenTheDeviceChanges)
{
    struct Case
    {
        const char* name;
        int fromInputs, toInputs;           // toInputs 0: the device is lost
        juce::StringArray before, after;    // device labels, then the virtual input's
    };

    // The virtual input's label follows its channel, not its index. Going from 2 to 4 inputs moves
    // "v" from index 2 to index 4, with two blank labels in between. Going from 4 to 2 drops "c"
    // and "d" and moves "v" back to index 2. Without a device only "v" is left, at index 0.
    const Case cases[] = {
        { "more inputs", 2, 4, labelsOf ({ "a", "b", "v" }), labelsOf ({ "a", "b", "", "", "v" }) },
        { "fewer inputs", 4, 2, labelsOf ({ "a", "b", "c", "d", "v" }), labelsOf ({ "a", "b", "v" }) },
        { "device lost", 2, 0, labelsOf ({ "a", "b", "v" }), labelsOf ({ "v" }) },
    };

    for (const auto& c : cases)
    {
        DataModule::Ptr dataModule (new DataModule());
        AudioCore core (*dataModule);
        auto type = std::make_unique<CountedDeviceType>();
        // Taken before the type is moved into the core, which owns it from then on. The reference
        // stays usable as long as the core lives and lets the test change the number of inputs.
        auto& counted = *type;
        core.addAudioDeviceType (std::move (type));
        core.setCurrentAudioDeviceType ("Counted", true);

        auto setup = core.getAudioDeviceSetup();
        setup.inputDeviceName = setup.outputDeviceName = "counted";
        // With the default channels in use, the channel bits set on the next line would not be the
        // ones that count.
        setup.useDefaultInputChannels = false;
        setup.inputChannels.setRange (0, 8, true);    // every input the device has
        // The count has to be set before the setup is applied, because the device is opened at
        // that point.
        counted.numInputs = c.fromInputs;
        core.closeAudioDevice();
        ASSERT_EQ (core.setAudioDeviceSetup (setup, true), juce::String()) << c.name;
        core.addVirtualInput();
        dispatchMessages();
        ASSERT_EQ (core.inputLabels.size(), c.fromInputs + 1) << c.name;
        // Replaces the labels without rebuilding the names, so the names checked at the end must
        // come from the handling of the device change.
        core.inputLabels = c.before;

        // Applying an unchanged setup would keep an open device, so it is closed first to have one
        // opened with the new number of inputs. In the lost case it simply stays closed.
        core.closeAudioDevice();

        if (c.toInputs > 0)
        {
            counted.numInputs = c.toInputs;
            ASSERT_EQ (core.setAudioDeviceSetup (setup, true), juce::String()) << c.name;
        }

        // Makes sure that a change message is pending in each case, also when the device is lost
        // and no setup follows. The labels are checked only after it has been delivered.
        core.sendChangeMessage();
        dispatchMessages();

        EXPECT_EQ (core.inputLabels, c.after) << c.name;
        EXPECT_EQ (core.inputChannelNames.size(), c.toInputs + 1) << c.name;
        // The virtual input comes right after the device's inputs, so its index equals their
        // number.
        EXPECT_EQ (core.inputChannelNames[c.toInputs], "v") << c.name;
    }
}
