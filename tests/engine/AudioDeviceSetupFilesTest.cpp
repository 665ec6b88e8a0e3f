// The device-properties tree of projects and audio channel setup files, applied to JACK dummy devices:
// channel sets, virtual channels for a device short of channels, offline mode and the device kept open
// when there is nothing to apply.

#include "engine/JackDataModule.h"
#include "engine/EngineTestProcessor.h"
#include "app/AlertAnswerer.h"
#include "app/Project.h"
#include "app/ProjectIDs.h"
#include "app/ProjectManager.h"
#include "app/SettingsKeys.h"
#include "support/JackTestClient.h"

using namespace velmora::test;

namespace
{
    // Both titles are compared exactly with the name of a shown box, by countBoxes() and through
    // the answerer's recorded titles, so a reworded box in the application has to be followed
    // here.
    const juce::String missingChannelsTitle ("Missing inputs and outputs");
    const juce::String differentDeviceTitle ("Different audio device");

    /** A project's audio hardware section as another machine wrote it. */
    juce::ValueTree makeHardwareSection (int requiredInputs, int requiredOutputs, juce::BigInteger activeInputs = {})
    {
        juce::ValueTree properties ("IOdeviceProperties");
        properties.setProperty ("audioDeviceType", "JACK", nullptr);
        properties.setProperty ("inputDeviceName", "system", nullptr);
        properties.setProperty ("outputDeviceName", "system", nullptr);
        // The set is stored as the binary block of a BigInteger. The default empty set gives a
        // block of zero bytes, which stands for "no channels stored".
        properties.setProperty ("ActiveInputChannels", activeInputs.toMemoryBlock(), nullptr);
        properties.setProperty ("RequiredInputs", requiredInputs, nullptr);
        properties.setProperty ("RequiredOutputs", requiredOutputs, nullptr);

        juce::ValueTree section (ProjectIDs::audioMidiHardware);
        section.appendChild (properties, nullptr);
        // The three lists stay empty, so the section brings no labels of its own. They still
        // matter when a test compares the section as a whole with what is written back, because
        // isEquivalentTo() looks at children and their order too.
        section.appendChild (juce::ValueTree ("AudioInputs"), nullptr);
        section.appendChild (juce::ValueTree ("AudioOutputs"), nullptr);
        section.appendChild (juce::ValueTree ("MidiDevices"), nullptr);
        return section;
    }

    // Channel numbers count from 0 and each becomes one bit: { 0, 5, 9 } gives binary 1000100001.
    // Duplicates fall on the same bit, and an empty list gives the empty set.
    juce::BigInteger channels (std::initializer_list<int> numbers)
    {
        juce::BigInteger set;

        for (int n : numbers)
            set.setBit (n);

        return set;
    }

    /** The warning boxes with that title now on screen. */
    int countBoxes (const juce::String& title)
    {
        // A box may be opened by a message still in the queue, so the queue is emptied before the
        // desktop is searched. Without this a box could be missed.
        deliverPendingMessages();
        int count = 0;

        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
            if (auto* box = dynamic_cast<juce::AlertWindow*> (juce::Desktop::getInstance().getComponent (i)))
                count += box->getName() == title ? 1 : 0;

        return count;
    }

    // Cancelling only ends the modal state; the callbacks and the deletion of the boxes follow in
    // a message. The queue must therefore run before the boxes are really gone from the desktop.
    void closeBoxes()
    {
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        deliverPendingMessages();
    }

    /** Counts the times the device manager's device stops while it is registered there. */
    struct DeviceStopCounter  : public juce::AudioIODeviceCallback
    {
        // Registered for exactly its own lifetime. Removing a callback while a device is open
        // makes the manager call audioDeviceStopped() once more, so the count has to be read
        // before the destructor runs.
        explicit DeviceStopCounter (juce::AudioDeviceManager& m) : manager (m)   { manager.addAudioCallback (this); }
        ~DeviceStopCounter() override                                           { manager.removeAudioCallback (this); }

        void audioDeviceAboutToStart (juce::AudioIODevice*) override    {}
        void audioDeviceStopped() override                              { ++stops; }

        juce::AudioDeviceManager& manager;
        // Atomic because a device may report its stop on another thread than the one on which the
        // test reads the count.
        std::atomic<int> stops { 0 };
    };
}

/** A JACK dummy device with 2 inputs and 2 outputs, or of the shape a test gives. */
class AudioDeviceSetupFiles  : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (folder.createDirectory());
        jack.start();
        // A fatal assertion in a helper returns from that helper alone. This check ends SetUp() as
        // well, so a test body does not run without a working JACK device.
        ASSERT_FALSE (HasFatalFailure());
    }

    void TearDown() override
    {
        // Boxes are closed here, while the jack member and its core still exist, because the
        // members are destroyed after TearDown() and a box's callback may still need them.
        closeBoxes();
        folder.deleteRecursively();
    }

    AudioCore& core()               { return jack.core(); }
    // Null when no device is open. The pointer is fetched anew on each call, so comparing it with
    // an earlier one shows whether the device was replaced.
    juce::AudioIODevice* device()   { return core().getCurrentAudioDevice(); }

    void setSilentProjectLoad (bool silent)
    {
        appSettings->setValue (SettingsKeys::silentProjectLoad, silent);
    }

    juce::File tempFile (const juce::String& name)
    {
        return folder.getChildFile (name);
    }

    JackDataModule jack;
    // Only picks an unused name; the folder itself is made in SetUp(). Each test has its own
    // fixture object and so its own folder.
    juce::File folder { juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("velmora-channels", {}) };
};

// The device has 2 inputs and 2 outputs, so a need of 10 and 3 leaves 10 - 2 = 8 virtual inputs
// and 3 - 2 = 1 virtual output. Indexes 0 and 1 belong to the device, which puts "Virtual 1" at
// index 2 and "Virtual 8" at index 9.
TEST_F (AudioDeviceSetupFiles, ADeviceShortOfChannelsGetsVirtualChannelsOneWarningAndOfflineMode)
{
    // The pass with messages comes first and ends in offline mode. The loop does not reset that
    // flag itself, so the silent pass also shows that the core does not stay offline from before.
    for (auto silent : { false, true })
    {
        SCOPED_TRACE (silent ? "silent project load" : "project load with messages");
        closeBoxes();
        core().clearVirtualInputs();
        core().clearVirtualOutputs();
        setSilentProjectLoad (silent);

        const auto section = makeHardwareSection (10, 3);
        // With false the device's own settings are left alone; the required channel counts are
        // still acted on.
        core().readDeviceProperties (section, false);

        EXPECT_EQ (core().numVirtualInputs, 8);
        EXPECT_EQ (core().numVirtualOutputs, 1);
        EXPECT_EQ (core().inputLabels[2], "Virtual 1");
        EXPECT_EQ (core().inputLabels[9], "Virtual 8");
        EXPECT_EQ (core().outputLabels[2], "Virtual 1");
        EXPECT_EQ (core().getNumInputChannels(), 10);
        EXPECT_EQ (core().offlineMode, ! silent);
        EXPECT_EQ (countBoxes (missingChannelsTitle), silent ? 0 : 1);
        EXPECT_NE (device(), nullptr);

        deliverPendingMessages();
        // The router follows in a message, hence the delivery just before. Sound from the hardware
        // inputs enters the router here, so the device's inputs count as outputs of this node.
        EXPECT_EQ (core().getRouter().getHardwareInput()->getTotalNumOutputChannels(), 10);

        // An emptied label makes the name fall back to the built-in one, which counts from 1:
        // index 8 becomes "Input 9".
        core().inputLabels.set (8, {});
        core().updateChannelNames();
        EXPECT_EQ (core().inputChannelNames[8], "Input 9 (Virtual)");

        // Offline, the project is written back exactly as it was read.
        juce::ValueTree written (ProjectIDs::audioMidiHardware);
        core().writeDeviceProperties (written);
        EXPECT_EQ (written.isEquivalentTo (section), ! silent);
    }
}

TEST_F (AudioDeviceSetupFiles, ASilentProjectLoadAsksNothingAndStaysOnlineWhateverTheSetting)
{
    // A project saved on another machine: another device, and more inputs than this one has.
    setSilentProjectLoad (false);
    // Switched on so that the stored device counts and the question about it would come up. The
    // silent pass then proves that the silent argument suppresses the question even though the
    // silentProjectLoad setting is off.
    appSettings->setValue (SettingsKeys::loadAudioDeviceSettings, true);

    auto section = makeHardwareSection (10, 2);
    section.getChildWithName ("IOdeviceProperties").setProperty ("outputDeviceName", "Gone Card", nullptr);

    juce::ValueTree root (ProjectIDs::velmoraProjectFile);
    root.appendChild (section, nullptr);

    for (auto silent : { true, false })
    {
        SCOPED_TRACE (silent ? "silent load" : "load with messages");
        closeBoxes();
        core().clearVirtualInputs();

        // Declining keeps "system" open, so both passes end on the same device and need the same
        // 10 - 2 = 8 virtual inputs. In the silent pass the prepared answer must remain unused.
        AlertAnswerer answerer ({ "No" });
        bool loaded = false;
        jack.dataModule->getProjectManager().getProject().readFromValueTree (root, silent, [&loaded] { loaded = true; });
        // Loading may wait for an answer and finishes through the callback, so messages are
        // dispatched until it has run, for 20 seconds at most.
        ASSERT_TRUE (velmora::test::dispatchMessagesUntil ([&loaded] { return loaded; }, 20000));

        EXPECT_EQ (answerer.titles, silent ? juce::StringArray() : juce::StringArray (differentDeviceTitle));
        EXPECT_EQ (countBoxes (missingChannelsTitle), silent ? 0 : 1);
        EXPECT_EQ (core().offlineMode, ! silent);
        EXPECT_EQ (core().numVirtualInputs, 8) << "the project's inputs exist either way";
        ASSERT_NE (device(), nullptr);
        EXPECT_EQ (device()->getName(), "system");
    }
}

TEST_F (AudioDeviceSetupFiles, ReadingAgainNeverRemovesVirtualChannelsAndADeviceWithEnoughLeavesOfflineMode)
{
    setSilentProjectLoad (true);
    // One virtual input exists although the section asks for just the 2 the device has. Nothing
    // needs adding, and the surplus one must stay. Offline mode is set by hand to show that
    // reading clears it.
    core().addVirtualInput();
    core().offlineMode = true;

    core().readDeviceProperties (makeHardwareSection (2, 2), false);

    EXPECT_EQ (core().numVirtualInputs, 1);
    EXPECT_FALSE (core().offlineMode);
}

TEST_F (AudioDeviceSetupFiles, OfflineModeSwitchedOnBeforeAnyReadWritesAnEmptySection)
{
    core().offlineMode = true;
    juce::ValueTree written (ProjectIDs::audioMidiHardware);
    core().writeDeviceProperties (written);
    // Offline, writing hands back the section that was last read. Nothing was read here, so
    // nothing may be written, not even the current device.
    EXPECT_EQ (written.getNumChildren(), 0);
}

TEST_F (AudioDeviceSetupFiles, NothingToApplyLeavesTheDeviceRunning)
{
    const auto otherRoot = tempFile ("other.xml");
    otherRoot.replaceWithText ("<SomeOtherSettings><Something RequiredInputs=\"1\"/></SomeOtherSettings>");
    const auto notXml = tempFile ("notes.xml");
    notXml.replaceWithText ("these are not the channels you are looking for");

    struct Case
    {
        const char* name;
        std::function<bool()> apply;    // false: the input was refused
        bool accepted;
    };

    // readDeviceProperties() returns no result, so its two cases report true themselves. They pass
    // true for device changes, which means the device would be open to change if there were
    // something to apply. Well-formed XML with a foreign root counts as accepted; unreadable or
    // missing files are refused.
    const Case cases[] = {
        { "an empty hardware section", [this] { core().readDeviceProperties (juce::ValueTree (ProjectIDs::audioMidiHardware), true); return true; }, true },
        { "an invalid section", [this] { core().readDeviceProperties ({}, true); return true; }, true },
        { "a file of another root without a device setup", [&] { return core().loadAudioChannelsSettings (otherRoot); }, true },
        { "a file that is no XML", [&] { return core().loadAudioChannelsSettings (notXml); }, false },
        { "a missing file", [&] { return core().loadAudioChannelsSettings (tempFile ("missing.xml")); }, false },
    };

    for (const auto& c : cases)
    {
        auto* before = device();
        EXPECT_EQ (c.apply(), c.accepted) << c.name;
        EXPECT_EQ (device(), before) << c.name << " closed or replaced the device";
        // Two null pointers would pass the comparison above, so an open device is demanded
        // separately, and before it is dereferenced.
        ASSERT_NE (device(), nullptr) << c.name;
        EXPECT_TRUE (device()->isPlaying()) << c.name;
        EXPECT_EQ (core().numVirtualInputs, 0) << c.name;
    }
}

TEST_F (AudioDeviceSetupFiles, WithoutDeviceChangesTheStoredChannelSetsAreIgnored)
{
    setSilentProjectLoad (true);
    auto* before = device();

    // Applied, the set { 1 } would switch input 0 off. The false argument forbids that, so both
    // inputs stay active.
    core().readDeviceProperties (makeHardwareSection (2, 2, channels ({ 1 })), false);

    EXPECT_EQ (device(), before);
    EXPECT_TRUE (core().isInputChannelActive (0));
    EXPECT_TRUE (core().isInputChannelActive (1));
}

TEST_F (AudioDeviceSetupFiles, StoredChannelSetsAreAppliedCutToTheDevicesChannels)
{
    setSilentProjectLoad (true);

    // The device has inputs 0 and 1, so { 0, 5, 9 } is cut to { 0 }. As the pass before left { 1 }
    // active, this also shows that a stored set replaces the old one and is not merged with it.
    const std::pair<juce::BigInteger, juce::BigInteger> storedToActive[] = {
        { {}, channels ({ 0, 1 }) },    // none stored: the device's default channels
        { channels ({ 1 }), channels ({ 1 }) },
        { channels ({ 0, 5, 9 }), channels ({ 0 }) },
    };

    for (const auto& [stored, active] : storedToActive)
    {
        // A need of 1 and 1 is met by each of these sets, so no virtual channels join in and the
        // core's input count equals the number of active device inputs.
        core().readDeviceProperties (makeHardwareSection (1, 1, stored), true);
        deliverPendingMessages();

        ASSERT_NE (device(), nullptr) << stored.toString (2);
        EXPECT_EQ (device()->getActiveInputChannels(), active) << stored.toString (2);
        EXPECT_EQ (core().getNumInputChannels(), active.countNumberOfSetBits()) << stored.toString (2);
    }
}

TEST_F (AudioDeviceSetupFiles, AChannelSetupFileIsWrittenInItsFormatAndReadBack)
{
    // Input 0 is switched off so that positions in the saved list differ from channel numbers: the
    // list starts with channel 1, followed by the virtual input.
    core().setInputChannelActive (0, false);
    core().addVirtualInput();
    deliverPendingMessages();
    core().inputLabels = juce::StringArray ({ "zero", "one", "virtual" });
    core().outputLabels = juce::StringArray ({ "left", "" });

    core().saveAudioChannelsSettings (tempFile ("setup.channels"));
    const auto file = tempFile ("setup.xml");
    ASSERT_TRUE (file.existsAsFile()) << "written with the extension xml";

    const auto text = file.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml")) << text;
    EXPECT_TRUE (text.contains ("\r\n"));
    // JUCE writes a binary property to XML as base64 text and marks it with this prefix on the
    // attribute name; ValueTree::fromXml() below removes the prefix and decodes it again.
    EXPECT_TRUE (text.contains ("base64:ActiveInputChannels="));

    auto xml = juce::parseXML (file);
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("AudioChannels"));

    juce::StringArray childTags;
    for (auto* child : xml->getChildIterator())
        childTags.add (child->getTagName());
    EXPECT_EQ (childTags, juce::StringArray ({ "IOdeviceProperties", "AudioInputs", "AudioOutputs", "MidiDevices" }));

    const auto tree = juce::ValueTree::fromXml (*xml);
    const auto properties = tree.getChildWithName ("IOdeviceProperties");
    EXPECT_EQ (properties["audioDeviceType"].toString(), "JACK");
    EXPECT_EQ (properties["outputDeviceName"].toString(), "system");
    EXPECT_EQ ((int) properties["RequiredInputs"], 3) << "both device inputs plus the virtual one";
    EXPECT_EQ ((int) properties["RequiredOutputs"], 2);

    juce::BigInteger savedInputs;
    // getBinaryData() gives null for a value that is not binary, so this must hold before the
    // pointer is dereferenced.
    ASSERT_NE (properties["ActiveInputChannels"].getBinaryData(), nullptr);
    savedInputs.loadFromMemoryBlock (*properties["ActiveInputChannels"].getBinaryData());
    EXPECT_EQ (savedInputs, channels ({ 1 }));

    // Each listed input with the label of its own channel.
    const auto inputs = tree.getChildWithName ("AudioInputs");
    ASSERT_EQ (inputs.getNumChildren(), 2);
    // Labels are stored by channel. Taken by list position instead, the first entry would carry
    // "zero" rather than "one".
    EXPECT_EQ ((int) inputs.getChild (0)["Index"], 1);
    EXPECT_EQ (inputs.getChild (0)["UserLabel"].toString(), "one");
    EXPECT_EQ (inputs.getChild (1)["UserLabel"].toString(), "virtual");
    EXPECT_EQ (tree.getChildWithName ("AudioOutputs").getNumChildren(), 2);

    // Reading it back switches the device's inputs as saved.
    core().setInputChannelActive (0, true);
    deliverPendingMessages();
    ASSERT_TRUE (core().isInputChannelActive (0));

    ChangeCounter changes (core());
    EXPECT_TRUE (core().loadAudioChannelsSettings (file));
    EXPECT_GE (changes.take(), 1);
    EXPECT_FALSE (core().isInputChannelActive (0));
    EXPECT_TRUE (core().isInputChannelActive (1));
    EXPECT_EQ (core().numVirtualInputs, 1) << "kept, never removed by reading";
    EXPECT_TRUE (core().offlineMode) << "the device itself still has fewer inputs than the setup needs";
}

TEST_F (AudioDeviceSetupFiles, AnotherStoredDeviceIsAskedForFirstAndOpenedOnlyOnYesOrElseTheDeviceBeforePlaysOn)
{
    setSilentProjectLoad (false);

    // A second JACK client with audio ports is a device of its own.
    JackTestClient other;
    ASSERT_TRUE (other.open (jack.server.getName(), "tester", { 2, 2, 0, 0 })) << other.getError();
    // The device type lists the names found by its last scan, so the new client is unknown to it
    // until it scans again.
    core().getCurrentDeviceTypeObject()->scanForDevices();

    struct Case
    {
        const char* answer;
        const char* storedDevice;
        const char* deviceAfter;        // nullptr: no device is open
    };

    // The stored device that cannot be opened comes last: after it no device is open, and the project,
    // which needs channels, goes on offline, told only by the box of missing channels.
    const Case cases[] = {
        { "No", "tester", "system" },
        { "Yes", "tester", "tester" },
        { "Yes", "Gone Card", nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.answer) + " to " + c.storedDevice);
        ASSERT_NE (device(), nullptr);
        auto* before = device();

        auto section = makeHardwareSection (2, 2);
        // A ValueTree is a handle to shared data, so setting properties on this copy changes the
        // section itself.
        auto properties = section.getChildWithName ("IOdeviceProperties");
        properties.setProperty ("outputDeviceName", c.storedDevice, nullptr);
        properties.setProperty ("inputDeviceName", c.storedDevice, nullptr);

        bool playedWhileAsked = false;
        // "OK" is there for the box of missing channels, which appears only when the stored device
        // fails to open: with no device, the 2 required channels per side are missing.
        AlertAnswerer answerer ({ c.answer, "OK" });
        answerer.beforeAnswer = [&] (juce::AlertWindow& box)
        {
            // Looked at while the question is still on screen. The comparison comes first, so the
            // old pointer is dereferenced only if it is still the current device.
            if (box.getName() == differentDeviceTitle)
                playedWhileAsked = device() == before && before->isPlaying();
        };
        LogCapture log;
        // Registered just before the read, so stops from earlier cases are not counted. With No
        // the count must stay 0, and with Yes it must rise even if the new device then fails.
        DeviceStopCounter counter (core());

        bool read = false;
        core().readDeviceProperties (section, true, false, [&read] { read = true; });
        ASSERT_TRUE (velmora::test::dispatchMessagesUntil ([&read] { return read; }, 20000));
        deliverPendingMessages();

        const auto failed = c.deviceAfter == nullptr;
        ASSERT_TRUE (answerer.awaitAnswers (failed ? 2 : 1));
        // The titles are taken after a further look at the screen, so that an unexpected extra box
        // would show up in the list too.
        EXPECT_EQ (answerer.titlesAfterNextLook(), failed ? juce::StringArray (differentDeviceTitle, missingChannelsTitle)
                                           : juce::StringArray (differentDeviceTitle));
        EXPECT_TRUE (playedWhileAsked) << "the device was closed before the answer";
        EXPECT_EQ (counter.stops.load() > 0, juce::String (c.answer) == "Yes") << "stopped only on Yes";

        if (failed)
        {
            EXPECT_EQ (device(), nullptr) << "the device before came back";
            EXPECT_TRUE (core().offlineMode);
        }
        else
        {
            ASSERT_NE (device(), nullptr);
            EXPECT_EQ (device()->getName(), c.deviceAfter);
            EXPECT_TRUE (device()->isPlaying());
        }

        const auto lines = log.take().joinIntoString ("\n");
        EXPECT_EQ (lines.contains ("\"Gone Card\" (JACK) could not be opened") && lines.contains ("no audio device is open"), failed) << lines;
    }
}

// A project asking for 2,147,483,647 outputs added one virtual channel per step, each rebuilding the
// router's layout, and never finished loading. Counts are kept to what a side can list, any count
// beyond is told in the log, and the channels come in one step.
TEST_F (AudioDeviceSetupFiles, StoredChannelCountsBeyondWhatASideListsAreCutAndLoggedWhenTheProjectFileIsOpened)
{
    struct LogLines  : public juce::Logger
    {
        void logMessage (const juce::String& message) override  { lines.add (message); }
        juce::StringArray lines;
    };

    constexpr auto maxPerSide = AudioCore::maxChannelsPerSide;

    struct Case { const char* what; juce::var inputs, outputs; int virtualInputs, virtualOutputs; int logged; };
    // One log line is expected for each side that was cut. Exactly maxPerSide is still allowed and
    // not logged, while one more is. The device covers 2 channels, leaving at most maxPerSide - 2
    // virtual ones. Negative numbers and text count as no need at all, without a log line.
    const Case cases[] = {
        { "the largest int",          2, std::numeric_limits<int>::max(),  0, maxPerSide - 2, 1 },
        { "32,768 on both sides",     32768, 32768,                     maxPerSide - 2, maxPerSide - 2, 2 },
        { "one more than a side",     maxPerSide + 1, maxPerSide,       maxPerSide - 2, maxPerSide - 2, 1 },
        { "a huge number as double",  1.0e300, 2,                       maxPerSide - 2, 0, 1 },
        { "negative and not numbers", -5, "lots",                       0, 0, 0 },
    };

    setSilentProjectLoad (true);
    const auto projectFile = tempFile ("channels.rack2");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        core().clearVirtualInputs();
        core().clearVirtualOutputs();

        auto section = makeHardwareSection (0, 0);
        section.getChildWithName ("IOdeviceProperties").setProperty ("RequiredInputs", c.inputs, nullptr)
                                                       .setProperty ("RequiredOutputs", c.outputs, nullptr);
        juce::ValueTree root (ProjectIDs::velmoraProjectFile);
        root.appendChild (section, nullptr);

        {
            juce::FileOutputStream out (projectFile);
            // The same file is used for each case, and a FileOutputStream opens an existing file
            // at its end. Without going back and truncating, the new project would be appended to
            // the old one. The enclosing block closes the stream before the project is opened.
            ASSERT_TRUE (out.openedOk() && out.setPosition (0) && out.truncate().wasOk());
            // The binary form keeps the type of each value, so the double and the text reach the
            // loader as such and not as an int.
            root.writeToStream (out);
        }

        LogLines log;
        juce::Logger::setCurrentLogger (&log);
        bool loaded = false;
        jack.dataModule->getProjectManager().openProject (projectFile, false, [&loaded] (bool) { loaded = true; });
        const auto finished = velmora::test::dispatchMessagesUntil ([&loaded] { return loaded; }, 30000);
        // The logger is held as a plain pointer to a local object, so it is taken out before the
        // assertion on the result, which could leave the test and destroy the object while still
        // registered.
        juce::Logger::setCurrentLogger (nullptr);

        ASSERT_TRUE (finished);
        EXPECT_EQ (core().numVirtualInputs, c.virtualInputs);
        EXPECT_EQ (core().numVirtualOutputs, c.virtualOutputs);
        const auto logged = std::count_if (log.lines.begin(), log.lines.end(),
                                           [] (const juce::String& line) { return line.contains ("channels a side can have"); });
        EXPECT_EQ (logged, c.logged) << log.lines.joinIntoString ("\n");

        // The router takes the added channels with a rebuild of its own, which a busy machine may
        // finish some messages later.
        if (c.virtualOutputs > 0)
        {
            const auto routedOutputs = [this] { return core().getRouter().getHardwareOutput()->getTotalNumInputChannels(); };
            // The result is not checked here; the expectation below then reports the count
            // actually reached if the time runs out.
            velmora::test::dispatchMessagesUntil ([&] { return routedOutputs() == 2 + c.virtualOutputs; }, 20000);
            EXPECT_EQ (routedOutputs(), 2 + c.virtualOutputs);
        }
    }

    // The options page's button adds nothing once a side is full.
    core().addVirtualOutput();
    EXPECT_LE (core().numVirtualOutputs + 2, maxPerSide);
}
