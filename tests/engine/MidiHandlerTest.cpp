// The MIDI handler without any MIDI ports: ids, the setup tree and file, change messages and the device
// tables. What needs real ports runs through JACK in MidiDevicesJackTest.cpp.

#include "engine/RouterFixture.h"
#include "engine/MidiDeviceSetupIDs.h"
#include "engine/MidiHandler.h"
#include "app/AppSupportFolder.h"
#include "ui/options/MidiDeviceTableModel.h"
#include "ui/shell/tableEditLabel.h"

using namespace velmora::test;

namespace
{
    // Builds one stored device entry as a setup holds it. The name "No Device" and index -1 ask
    // for no hardware port, so the tests run on a machine without MIDI. ThruDeviceName is left out
    // on purpose: a read has to find the thru output by its id alone.
    juce::ValueTree makeDevice (const juce::Identifier& type, int id, const juce::String& label,
                                bool enabled, int thruId = MidiInputDevice::thruNotConnected)
    {
        juce::ValueTree device (type);
        device.setProperty (MidiDeviceSetupIDs::id, id, nullptr);
        device.setProperty (MidiDeviceSetupIDs::hwName, "No Device", nullptr);
        device.setProperty (MidiDeviceSetupIDs::hwIndex, -1, nullptr);
        device.setProperty (MidiDeviceSetupIDs::userLabel, label, nullptr);
        device.setProperty (MidiDeviceSetupIDs::enabled, enabled, nullptr);

        // Output entries carry no thru id, which matches the written form checked in the
        // round-trip test below.
        if (type == MidiDeviceSetupIDs::inputDevice)
            device.setProperty (MidiDeviceSetupIDs::thruDeviceId, thruId, nullptr);

        return device;
    }

    // Puts the entries under a parent as readDeviceSetup takes them. An empty argument leaves its
    // list out altogether instead of adding an empty one, and tests below depend on that: a setup
    // with no output list leaves the present outputs alone, and one with no input list leaves the
    // inputs. A ValueTree node has one parent at a time, so pass freshly made entries.
    juce::ValueTree makeSetup (std::initializer_list<juce::ValueTree> inputs, std::initializer_list<juce::ValueTree> outputs)
    {
        juce::ValueTree parent ("MidiDevices");

        if (inputs.size() > 0)
        {
            juce::ValueTree list (MidiDeviceSetupIDs::midiInputDevices);
            for (auto& d : inputs)
                list.appendChild (d, nullptr);
            parent.appendChild (list, nullptr);
        }

        if (outputs.size() > 0)
        {
            juce::ValueTree list (MidiDeviceSetupIDs::midiOutputDevices);
            for (auto& d : outputs)
                list.appendChild (d, nullptr);
            parent.appendChild (list, nullptr);
        }

        return parent;
    }

    // Returns the ids in list order, unsorted, so a comparison such as { 12, 10 } checks the order
    // of the devices as well as their ids.
    std::vector<int> idsOf (const MidiDeviceListModel& list)
    {
        std::vector<int> ids;
        for (int i = 0; i < list.getNumDevices(); ++i)
            ids.push_back (list.getDeviceProcessor (i)->getId());
        return ids;
    }
}

// Runs each test on the handler inside the fixture's own audio core, so the devices it makes show
// up as nodes of the same router the tests inspect.
class MidiHandlerTest  : public RouterFixture
{
protected:
    ~MidiHandlerTest() override
    {
        // The file lies in the app support folder and outlives the test object. Left behind, it
        // would be found by later tests that expect no default setup. Doing this in the destructor
        // covers tests that end early at a failed ASSERT too.
        defaultFile().deleteFile();
    }

    static juce::File defaultFile()     { return getAppSupportFile ("DefaultMidiDeviceSetup.xml"); }

    // Initialised while the fixture is being constructed, so dataModule has to be ready once the
    // base class constructor is done; creating it in a SetUp() would be too late.
    MidiHandler& handler { dataModule->getAudioCore().getMidiHandler() };
};

//==============================================================================
TEST_F (MidiHandlerTest, NewDevicesTakeTheLowestFreeIdOfTheirRangeAndBecomeRouterNodes)
{
    // Leaves a gap at 12. An id of -1 asks for a free one, so the next two requests get 12 (the
    // gap) and then 14 (the first after 13).
    for (auto id : { 10, 11, 13 })
        handler.addInputDevice (-1, id, {}, true);

    EXPECT_EQ (handler.addInputDevice (-1, -1, {}, true)->getId(), 12);
    EXPECT_EQ (handler.addInputDevice (-1, -1, {}, true)->getId(), 14);
    EXPECT_EQ (handler.addOutputDevice (-1, -1, {}, true)->getId(), 64);
    EXPECT_EQ (handler.addOutputDevice (-1, 70, {}, true)->getId(), 70);
    // The explicit 70 before this does not move the search forward: with 64 and 70 taken, the
    // lowest free output id is 65.
    EXPECT_EQ (handler.addOutputDevice (-1, -1, {}, true)->getId(), 65);

    // A device's id is also its node id in the router. Inputs, outputs, chains and the fixed nodes
    // therefore share one number space, which is why the two kinds have separate ranges.
    for (auto id : { 10, 11, 12, 13, 14, 64, 65, 70 })
    {
        auto* node = router.getNodeForId (id);
        ASSERT_NE (node, nullptr) << id;
        auto* device = dynamic_cast<MidiDeviceProcessor*> (node->processor.get());
        ASSERT_NE (device, nullptr) << id;
        EXPECT_EQ (device->getId(), id);
    }

    // In the graph an input is a pure source of MIDI: it takes none from other nodes and has no
    // audio channels on either side.
    auto input = handler.getInputDeviceById (12);
    ASSERT_NE (input, nullptr);
    EXPECT_FALSE (input->acceptsMidi());
    EXPECT_TRUE (input->producesMidi());
    EXPECT_EQ (input->getTotalNumInputChannels() + input->getTotalNumOutputChannels(), 0);
    EXPECT_TRUE (handler.getOutputDeviceById (64)->acceptsMidi());
}

TEST_F (MidiHandlerTest, AStoredIdOutsideItsRangeOrAlreadyTakenGetsAFreshIdAndNoOtherNodeIsTouched)
{
    // Sets up the collisions. The chain holds 100001, and the devices hold the first id of each
    // range, so a refused id falls back to 11 for inputs and 65 for outputs.
    auto chain = addProcessor (100001);
    handler.addInputDevice (-1, 10, {}, true);
    handler.addOutputDevice (-1, 64, {}, true);

    // "wanted" is the id as stored, "expected" the id the device must end up with. An input that
    // wants 64 gets 11, since 64 belongs to the outputs, while 63 and 157 are the last ids of
    // their ranges and are granted.
    struct Case { bool input; int wanted; int expected; };
    const Case cases[] = {
        { true,  0,      11 },  // missing "ID"
        { true,  1,      11 },  // hardware input
        { true,  2,      11 },  // hardware output
        { true,  10,     11 },  // another input's id
        { true,  64,     11 },  // an output's range
        { true,  158,    11 },  // listen bus
        { true,  100001, 11 },  // a chain
        { true,  63,     63 },  // last id of the range
        { false, 2,      65 },
        { false, 10,     65 },
        { false, 64,     65 },
        { false, 158,    65 },
        { false, 159,    65 },
        { false, 160,    65 },
        { false, 100001, 65 },
        { false, 157,    157 },
    };

    for (auto& c : cases)
    {
        // Held by the common base class so that both branches can fill it; the removal below casts
        // back to the concrete type.
        std::shared_ptr<MidiDeviceProcessor> device;

        if (c.input)
            device = handler.addInputDevice (-1, c.wanted, {}, true);
        else
            device = handler.addOutputDevice (-1, c.wanted, {}, true);

        ASSERT_NE (device, nullptr);
        EXPECT_EQ (device->getId(), c.expected) << (c.input ? "input " : "output ") << c.wanted;
        EXPECT_EQ (router.getNodeForId (c.expected)->processor.get(), device.get());

        // Gives the id back so that the next case starts from the same state. Without this the
        // second input case would get 12 instead of 11.
        if (c.input)
            handler.removeInputDevice (std::dynamic_pointer_cast<MidiInputDevice> (device));
        else
            handler.removeOutputDevice (std::dynamic_pointer_cast<MidiOutputDevice> (device));
    }

    EXPECT_EQ (router.getNodeForId (1)->processor, router.getHardwareInput());
    EXPECT_EQ (router.getNodeForId (2)->processor, router.getHardwareOutput());
    EXPECT_EQ (router.getNodeForId (100001)->processor.get(), chain.get());

    // The output range ends at 157. The three nodes directly above it must still exist, since they
    // are dereferenced here, and must not have been replaced by a device.
    for (auto id : { 158, 159, 160 })
        EXPECT_EQ (dynamic_cast<MidiDeviceProcessor*> (router.getNodeForId (id)->processor.get()), nullptr) << id;
}

TEST_F (MidiHandlerTest, AFullRangeMakesNoFurtherDevice)
{
    // Fills the input range from 10 to 63, which makes 64 - 10 = 54 devices.
    for (int i = 10; i < 64; ++i)
        ASSERT_NE (handler.addInputDevice (-1, -1, {}, true), nullptr) << i;

    // A full range is reported by a null result, so callers have to check for it. The count
    // staying at 54 shows that the refused request left no entry behind.
    EXPECT_EQ (handler.addInputDevice (-1, -1, {}, true), nullptr);
    EXPECT_EQ (handler.getInputDevices().getNumDevices(), 54);
    EXPECT_EQ (handler.addOutputDevice (-1, -1, {}, true)->getId(), 64) << "the output range is not touched";

    // With the range full, 40 becomes the one gap, so the next request must return exactly that
    // id.
    handler.removeInputDevice (handler.getInputDeviceById (40));
    EXPECT_EQ (handler.addInputDevice (-1, -1, {}, true)->getId(), 40);
}

TEST_F (MidiHandlerTest, AddingSendsAnAsynchronousChangeUnlessLoadingAndRemovingASynchronousOne)
{
    // "count" shows what has arrived up to now, while take() also lets pending messages arrive,
    // returns the total and starts again from zero. Comparing the two tells synchronous messages
    // from asynchronous ones.
    ChangeCounter changes (handler);

    auto input = handler.addInputDevice (-1, -1, "Keys", true);
    EXPECT_EQ (changes.count, 0) << "not synchronously";
    EXPECT_EQ (changes.take(), 1);

    handler.removeInputDevice (input);
    EXPECT_EQ (changes.count, 1) << "synchronously";
    EXPECT_EQ (router.getNodeForId (10), nullptr);
    changes.take();

    // Removing null is accepted and announces nothing, so the result of a failed lookup can be
    // passed straight in.
    handler.removeInputDevice (nullptr);
    EXPECT_EQ (changes.take(), 0);

    // Reading without notify: only the removals of the devices there before announce themselves.
    handler.addOutputDevice (-1, -1, {}, true);
    handler.addOutputDevice (-1, -1, {}, true);
    changes.take();

    // No input is present at this point, so the two removals are those of the outputs just added.
    handler.readDeviceSetup (makeSetup ({ makeDevice (MidiDeviceSetupIDs::inputDevice, 10, "A", true) },
                                        { makeDevice (MidiDeviceSetupIDs::outputDevice, 64, "B", true) }), false);
    EXPECT_EQ (changes.count, 2);
    // The total is still 2 after pending messages have been let through: devices made during a
    // read queue no asynchronous change of their own.
    EXPECT_EQ (changes.take(), 2);

    // This setup has no output list, so output 64 stays and input 10 is the one device removed.
    // That gives 1 removal + 1 final notification = 2.
    handler.readDeviceSetup (makeSetup ({ makeDevice (MidiDeviceSetupIDs::inputDevice, 10, "A", true) }, {}), true);
    EXPECT_EQ (changes.count, 2) << "one removal and the notification, both synchronous";
    changes.take();
}

TEST_F (MidiHandlerTest, ListenersJoinEveryInputOnceAndLeaveThemAll)
{
    struct Listener : MidiListener { void handleIncomingMidiMessage (MidiInputDevice*, const juce::MidiMessage&) override {} } listener;

    auto first = handler.addInputDevice (-1, -1, {}, true);
    handler.addListenerToAllInputs (&listener);
    auto second = handler.addInputDevice (-1, -1, {}, true);
    // By now the first input has the listener already and the second, added after the first call,
    // does not. The repeated call must reach the second without registering twice with the first,
    // because one removal below has to clear both.
    handler.addListenerToAllInputs (&listener);
    handler.addListenerToAllInputs (nullptr);

    EXPECT_TRUE (first->hasMidiListener (&listener));
    EXPECT_TRUE (second->hasMidiListener (&listener));
    EXPECT_FALSE (second->hasMidiListener (nullptr));

    handler.removeListenerFromAllInputs (&listener);
    EXPECT_FALSE (first->hasMidiListener (&listener));
    EXPECT_FALSE (second->hasMidiListener (&listener));
}

// A listener joins the device of its id, or every device present, and keeps its id: a setup read (a
// loaded project or default, a new project) gives each device it makes under the id the listener again.
// A device added on its own takes none, and only leaving ends the listening, not that of another id.
TEST_F (MidiHandlerTest, AListenerKeepsItsIdWhenASetupMakesTheDevicesAnewUntilItLeaves)
{
    // The callback does nothing, because these tests ask who is registered and send no MIDI.
    struct Listener : MidiListener { void handleIncomingMidiMessage (MidiInputDevice*, const juce::MidiMessage&) override {} };
    // One listener for id 11, one for all devices and one under both ids. The last shows that the
    // registrations are kept per id and not merged per listener.
    Listener onEleven, onEvery, onBoth;

    handler.addInputDevice (-1, 10, {}, true);
    handler.addInputDevice (-1, 11, {}, true);
    handler.addInputListener (11, &onEleven);
    handler.addListenerToAllInputs (&onEvery);
    handler.addInputListener (11, &onBoth);
    handler.addInputListener (MidiHandler::allDevicesId, &onBoth);

    using Held = std::vector<const Listener*>;
    // Collects the listeners in the fixed order of the list below, so the expected values do not
    // depend on the order of registration. An id without a device gives an empty result as well.
    const auto listenersOf = [&] (int id)
    {
        Held held;

        if (auto device = handler.getInputDeviceById (id))
            for (auto* l : { &onEleven, &onEvery, &onBoth })
                if (device->hasMidiListener (l))
                    held.push_back (l);

        return held;
    };

    EXPECT_EQ (listenersOf (10), (Held { &onEvery, &onBoth }));
    EXPECT_EQ (listenersOf (11), (Held { &onEleven, &onEvery, &onBoth }));

    // Removed and added again on its own, or a new device: no listener joins it.
    handler.removeInputDevice (handler.getInputDeviceById (11));
    handler.addInputDevice (-1, 11, {}, true);
    handler.addInputDevice (-1, 12, {}, true);
    EXPECT_EQ (listenersOf (11), Held {});
    EXPECT_EQ (listenersOf (12), Held {});

    // Every device made anew by a setup read, and by the devices of a new project.
    for (const auto& rebuild : std::vector<std::function<void()>> {
             [&] { handler.readDeviceSetup (makeSetup ({ makeDevice (MidiDeviceSetupIDs::inputDevice, 11, "Keys", true),
                                                         makeDevice (MidiDeviceSetupIDs::inputDevice, 13, "Pads", true) }, {}), false); },
             [&] { ASSERT_TRUE (defaultFile().replaceWithText ("<MidiDeviceSetup><MidiInputDevices>"
                                                               "<InputDevice ID=\"11\" HWname=\"No Device\" HWindex=\"-1\" Enabled=\"1\"/>"
                                                               "<InputDevice ID=\"13\" HWname=\"No Device\" HWindex=\"-1\" Enabled=\"1\"/>"
                                                               "</MidiInputDevices></MidiDeviceSetup>"));
                   // A failed ASSERT_TRUE returns from this lambda alone and skips the reset. The
                   // ASSERT_NE after rebuild() then ends the test, because device 11 is still the
                   // old one.
                   handler.resetToDefaultDevices(); } })
    {
        // Holding the old device keeps its memory in use, so the new one cannot be given the same
        // address and the pointer comparison after the rebuild is reliable.
        const auto oldEleven = handler.getInputDeviceById (11);
        rebuild();
        ASSERT_NE (handler.getInputDeviceById (11), oldEleven);
        EXPECT_EQ (listenersOf (11), (Held { &onEleven, &onEvery, &onBoth }));
        // Device 13 did not exist when the listeners registered. It gets the two that asked for
        // all devices, but not the one that named 11.
        EXPECT_EQ (listenersOf (13), (Held { &onEvery, &onBoth }));
    }

    // Leaving one id keeps what another id of the same listener names.
    handler.removeInputListener (11, &onBoth);
    EXPECT_EQ (listenersOf (11), (Held { &onEleven, &onEvery, &onBoth }));
    handler.removeInputListener (MidiHandler::allDevicesId, &onBoth);
    EXPECT_EQ (listenersOf (11), (Held { &onEleven, &onEvery }));
    EXPECT_EQ (listenersOf (13), (Held { &onEvery }));

    // Once left, no setup brings the listener back.
    handler.removeInputListener (11, &onEleven);
    handler.removeListenerFromAllInputs (&onEvery);
    // The default file written by the second rebuild is still there, so this makes 11 and 13 once
    // more. The empty results below therefore mean devices without listeners, not absent devices.
    handler.resetToDefaultDevices();
    EXPECT_EQ (listenersOf (11), Held {});
    EXPECT_EQ (listenersOf (13), Held {});
}

//==============================================================================
TEST_F (MidiHandlerTest, ASetupReadBackGivesTheSameIdsLabelsUseSwitchesAndThruLinks)
{
    // The ids are added out of numeric order, 12 before 10 and 66 before 64, so that the checks
    // can tell list order from sorted order.
    auto keys = handler.addInputDevice (-1, 12, "Keys", true);
    auto pads = handler.addInputDevice (-1, 10, "Pads", false);
    auto synth = handler.addOutputDevice (-1, 66, "Synth", false);
    auto lights = handler.addOutputDevice (-1, 64, "Lights", true);
    keys->setThruDevice (synth);

    juce::ValueTree written ("MidiDevices");
    handler.writeDeviceSetup (written);

    // The child positions matter to the lines that follow: the input list comes first, the output
    // list second.
    ASSERT_EQ (written.getNumChildren(), 2);
    EXPECT_EQ (written.getChild (0).getType(), MidiDeviceSetupIDs::midiInputDevices);
    EXPECT_EQ (written.getChild (1).getType(), MidiDeviceSetupIDs::midiOutputDevices);

    const auto firstInput = written.getChild (0).getChild (0);
    // Without the header and line breaks an entry can be compared as one exact string, which pins
    // down the attribute names, their order and how the values are written.
    const auto oneLine = juce::XmlElement::TextFormat().withoutHeader().singleLine();
    EXPECT_EQ (firstInput.toXmlString (oneLine),
               "<InputDevice ID=\"12\" HWname=\"No Device\" HWindex=\"-1\" UserLabel=\"Keys\" ThruDeviceId=\"66\""
               " ThruDeviceName=\"Synth\" Enabled=\"1\"/>");
    EXPECT_EQ (written.getChild (1).getChild (0).toXmlString (oneLine),
               "<OutputDevice ID=\"66\" HWname=\"No Device\" HWindex=\"-1\" UserLabel=\"Synth\" Enabled=\"0\"/>");

    // Empties both lists first, so what is found after the read can come only from the written
    // tree.
    handler.removeAllInputDevices();
    handler.removeAllOutputDevices();
    handler.readDeviceSetup (written, true);

    EXPECT_EQ (idsOf (handler.getInputDevices()), (std::vector<int> { 12, 10 }));
    EXPECT_EQ (idsOf (handler.getOutputDevices()), (std::vector<int> { 66, 64 }));

    auto readKeys = handler.getInputDeviceById (12);
    auto readPads = handler.getInputDeviceById (10);
    EXPECT_EQ (readKeys->getName(), "Keys");
    EXPECT_TRUE (readKeys->isEnabled());
    EXPECT_FALSE (readPads->isEnabled());
    EXPECT_EQ (readPads->getThruDeviceId(), MidiInputDevice::thruNotConnected);
    EXPECT_EQ (readKeys->getThruDeviceId(), 66);
    // The link must lead to the newly made output 66. The old "synth" is still held by this test,
    // so a link left on the old object would show up here.
    EXPECT_EQ (readKeys->getThruDevice(), handler.getOutputDeviceById (66));
    EXPECT_FALSE (handler.getOutputDeviceById (66)->isEnabled());
    EXPECT_EQ (handler.getOutputDeviceById (64)->getName(), "Lights");

    juce::ValueTree again ("MidiDevices");
    handler.writeDeviceSetup (again);
    // Writing again and comparing whole trees catches a property that got lost on the way and has
    // no check of its own above.
    EXPECT_TRUE (again.isEquivalentTo (written));
}

TEST_F (MidiHandlerTest, AThruTargetWithNoDeviceReadsBackAsMissing)
{
    // This output is replaced by the read below, which names 64 again. The input asks for 65,
    // which that setup does not contain, so it must come back as missing.
    handler.addOutputDevice (-1, 64, "Synth", true);

    // Outputs read in the same setup: only the ids that setup names count.
    handler.readDeviceSetup (makeSetup ({ makeDevice (MidiDeviceSetupIDs::inputDevice, 10, "A", true, 65) },
                                        { makeDevice (MidiDeviceSetupIDs::outputDevice, 64, "Synth", true) }), false);
    auto input = handler.getInputDeviceById (10);
    EXPECT_EQ (input->getThruDeviceId(), MidiInputDevice::thruDeviceMissing);
    EXPECT_EQ (input->getThruDevice(), nullptr);
    EXPECT_EQ (input->getThruDeviceName(), "Device Missing");

    juce::ValueTree written ("MidiDevices");
    handler.writeDeviceSetup (written);
    const auto entry = written.getChild (0).getChild (0);
    // The missing state is written as an id of its own, -2, and not as the 65 that was asked for,
    // so an output that is later given 65 is not picked up by accident.
    EXPECT_EQ ((int) entry[MidiDeviceSetupIDs::thruDeviceId], -2);
    EXPECT_EQ (entry[MidiDeviceSetupIDs::thruDeviceName].toString(), "Device Missing");

    // Inputs alone link to the outputs that are there, and leave them as they are.
    auto synth = handler.getOutputDeviceById (64);
    handler.readDeviceSetup (makeSetup ({ makeDevice (MidiDeviceSetupIDs::inputDevice, 11, "B", true, 64) }, {}), false);
    // Comparing the pointers and not the ids shows that the output was left in place, not removed
    // and made again under the same number.
    EXPECT_EQ (handler.getOutputDeviceById (64), synth);
    EXPECT_EQ (handler.getInputDeviceById (11)->getThruDevice(), synth);
    EXPECT_EQ (handler.getInputDeviceById (10), nullptr);
}

TEST_F (MidiHandlerTest, RemovingAnOutputClearsTheThruLinksToItSoNoLaterOutputTakesThemOver)
{
    // Each case is one way for output 64 to disappear. The handler is passed in because the
    // functions capture nothing, and "what" names the case in a failure message.
    struct Case
    {
        const char* what;
        std::function<void (MidiHandler&)> removeSynth;
    };

    const Case cases[] = {
        { "removing the output", [] (MidiHandler& h) { h.removeOutputDevice (h.getOutputDeviceById (64)); } },
        { "removing every output", [] (MidiHandler& h) { h.removeAllOutputDevices(); } },
        { "reading a setup of outputs only", [] (MidiHandler& h)
            {
                // The setup has no input list, so the inputs stay while both outputs are replaced
                // by 66. That drops 64 without any call that names it.
                h.readDeviceSetup (makeSetup ({}, { makeDevice (MidiDeviceSetupIDs::outputDevice, 66, "Other", true) }), false);
            } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The previous case ends with devices read back from a setup, so both lists are cleared to
        // make 64 and 65 free again.
        handler.removeAllInputDevices();
        handler.removeAllOutputDevices();

        auto keys = handler.addInputDevice (-1, -1, "Keys", true);
        auto pads = handler.addInputDevice (-1, -1, "Pads", true);
        auto synth = handler.addOutputDevice (-1, 64, "Synth", true);
        auto lights = handler.addOutputDevice (-1, 65, "Lights", true);
        keys->setThruDevice (synth);
        pads->setThruDevice (lights);

        c.removeSynth (handler);

        EXPECT_EQ (keys->getThruDevice(), nullptr);
        // A link whose output was removed has a state of its own. Its name is empty, unlike "Not
        // Connected" for an input set to no output and "Device Missing" for a stored id that found
        // none.
        EXPECT_EQ (keys->getThruDeviceId(), MidiInputDevice::thruDeviceGone);
        EXPECT_EQ (keys->getThruDeviceName(), "") << "the link is gone";

        // The next output given the removed output's id is not linked, now or after a reload.
        auto newcomer = handler.addOutputDevice (-1, 64, "Newcomer", true);
        // The checks below prove something only if the newcomer really has the id of the removed
        // output, so the test stops here if it does not.
        ASSERT_EQ (newcomer->getId(), 64);
        EXPECT_EQ (keys->getThruDevice(), nullptr);

        juce::ValueTree written ("MidiDevices");
        handler.writeDeviceSetup (written);
        const auto keysEntry = written.getChild (0).getChild (0);
        EXPECT_EQ (keysEntry[MidiDeviceSetupIDs::thruDeviceName].toString(), "");

        handler.readDeviceSetup (written, false);
        auto readKeys = handler.getInputDeviceById (keys->getId());
        EXPECT_EQ (readKeys->getThruDevice(), nullptr);
        // The gone state does not outlast a write and read: it comes back as missing, still
        // without a link, even though an output 64 is part of the same setup.
        EXPECT_EQ (readKeys->getThruDeviceId(), MidiInputDevice::thruDeviceMissing);
    }

    // A link to an output that stays is kept.
    handler.removeAllInputDevices();
    handler.removeAllOutputDevices();
    auto keys = handler.addInputDevice (-1, -1, "Keys", true);
    auto synth = handler.addOutputDevice (-1, -1, "Synth", true);
    keys->setThruDevice (synth);
    // Adds a second output and removes it at once. Synth has 64 and Lights gets 65, so clearing
    // links without comparing the target would break the link checked next.
    handler.removeOutputDevice (handler.addOutputDevice (-1, -1, "Lights", true));
    EXPECT_EQ (keys->getThruDevice(), synth);
}

TEST_F (MidiHandlerTest, AStoredSetupThatNamesFixedNodesKeepsThemAndLinksThruToTheRenumberedOutput)
{
    // A damaged default file or project: ids of the hardware, the listen bus and a chain.
    auto chain = addProcessor (100001);

    // None of the four stored ids can be granted, so the inputs become 10 and 11 and the outputs
    // 64 and 65. The thru ids 2 and 158 refer to the outputs' stored ids, so they have to be
    // translated along with them: 2 leads to 64 ("Out") and 158 to 65 ("Out2").
    handler.readDeviceSetup (makeSetup ({ makeDevice (MidiDeviceSetupIDs::inputDevice, 1, "In", true, 2),
                                          makeDevice (MidiDeviceSetupIDs::inputDevice, 100001, "In2", true, 158) },
                                        { makeDevice (MidiDeviceSetupIDs::outputDevice, 2, "Out", true),
                                          makeDevice (MidiDeviceSetupIDs::outputDevice, 158, "Out2", true) }), false);

    EXPECT_EQ (idsOf (handler.getInputDevices()), (std::vector<int> { 10, 11 }));
    EXPECT_EQ (idsOf (handler.getOutputDevices()), (std::vector<int> { 64, 65 }));
    EXPECT_EQ (handler.getInputDeviceById (10)->getThruDevice()->getName(), "Out");
    EXPECT_EQ (handler.getInputDeviceById (11)->getThruDevice()->getName(), "Out2");

    EXPECT_EQ (router.getNodeForId (1)->processor, router.getHardwareInput());
    EXPECT_EQ (router.getNodeForId (2)->processor, router.getHardwareOutput());
    EXPECT_EQ (router.getNodeForId (158)->processor.get(), &dataModule->getAudioCore().getListenProcessor());
    EXPECT_EQ (router.getNodeForId (100001)->processor.get(), chain.get());
}

TEST_F (MidiHandlerTest, MissingAttributesReadAsZeroEmptyAndOff)
{
    // Bare entries without a single property. A ValueTree returns an empty value for a property it
    // lacks, which converts to 0, an empty string or false.
    handler.readDeviceSetup (makeSetup ({ juce::ValueTree (MidiDeviceSetupIDs::inputDevice) },
                                        { juce::ValueTree (MidiDeviceSetupIDs::outputDevice) }), false);

    auto input = handler.getInputDevices().getDevices().getFirst();
    auto output = handler.getOutputDevices().getDevices().getFirst();
    // The absent id reads as 0, which lies outside both ranges, so each device gets the lowest
    // free id of its kind.
    EXPECT_EQ (input->getId(), 10);
    EXPECT_FALSE (input->isEnabled());
    EXPECT_EQ (input->getHardwareIndex(), -2) << "a port was wanted (index 0) but none has that name";
    EXPECT_EQ (input->getThruDeviceId(), MidiInputDevice::thruDeviceMissing) << "thru id 0 names no output";
    EXPECT_EQ (output->getId(), 64);
    EXPECT_EQ (output->getHardwareIndex(), -2);
    EXPECT_EQ (output->getHardwareName(), "No Device");
}

//==============================================================================
TEST_F (MidiHandlerTest, TheDefaultSetupFileRoundTrips)
{
    EXPECT_FALSE (handler.loadDefaultMidiDeviceSetup()) << "no file yet";

    auto keys = handler.addInputDevice (-1, 11, "Keys", true);
    auto synth = handler.addOutputDevice (-1, 65, "Synth", false);
    keys->setThruDevice (synth);
    ASSERT_TRUE (handler.saveDefaultMidiDeviceSetup());

    const auto text = defaultFile().loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<MidiDeviceSetup>\r\n")) << text;
    // Taking out each CR LF pair leaves a line feed behind only where one stood without its
    // carriage return.
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n')) << "CR LF line ends only";

    for (auto& line : juce::StringArray::fromLines (text))
        EXPECT_LE (line.length(), 60 + 40) << "attributes wrap near 60 characters: " << line;

    handler.removeAllInputDevices();
    handler.removeAllOutputDevices();
    // Gives the load something to replace. "Other" takes id 10, so finding 11 alone afterwards
    // shows that the old list was cleared and not added to.
    handler.addInputDevice (-1, -1, "Other", true);

    ChangeCounter changes (handler);
    ASSERT_TRUE (handler.loadDefaultMidiDeviceSetup());
    EXPECT_EQ (changes.count, 1) << "only the removal of the device there before";

    EXPECT_EQ (idsOf (handler.getInputDevices()), (std::vector<int> { 11 }));
    EXPECT_EQ (handler.getInputDeviceById (11)->getName(), "Keys");
    EXPECT_EQ (handler.getInputDeviceById (11)->getThruDevice(), handler.getOutputDeviceById (65));
    EXPECT_FALSE (handler.getOutputDeviceById (65)->isEnabled());

    // An empty file is read as a missing one and stays where it is; a malformed one is set aside. Neither
    // changes the devices.
    struct Case { const char* text; bool setAside; };

    // Each round writes the file anew, so it does not matter that the malformed case moves it
    // away. The loaded device 11 stays in place throughout and serves as the witness.
    for (const auto& c : { Case { "", false }, Case { " \r\n\t", false }, Case { "not xml", true } })
    {
        SCOPED_TRACE (juce::String (c.text).quoted().toStdString());
        ASSERT_TRUE (defaultFile().replaceWithText (c.text));
        EXPECT_FALSE (handler.loadDefaultMidiDeviceSetup());
        EXPECT_EQ (idsOf (handler.getInputDevices()), (std::vector<int> { 11 })) << "a file without a setup changes nothing";

        // The end of the copy's name varies, hence the wildcard. Setting aside is a move: the copy
        // appears and the default file is gone from its place.
        const auto copies = defaultFile().getParentDirectory().findChildFiles (juce::File::findFiles, false, "DefaultMidiDeviceSetup.xml.damaged-*");
        EXPECT_EQ (copies.size(), c.setAside ? 1 : 0);
        EXPECT_EQ (defaultFile().existsAsFile(), ! c.setAside);

        // The fixture's destructor deletes just the default file, so a copy left here would be
        // counted by the next run of this test.
        for (auto& copy : copies)
            copy.deleteFile();
    }
}

TEST_F (MidiHandlerTest, AnEmptyProjectTakesTheDefaultSetupWhenThereIsOne)
{
    handler.addInputDevice (-1, -1, "Keys", true);
    ASSERT_TRUE (handler.saveDefaultMidiDeviceSetup());
    handler.removeAllInputDevices();
    // Takes id 10 again, the same as the saved device, so the name and not the id shows which of
    // the two is present after the reset.
    handler.addInputDevice (-1, -1, "Old", true);
    handler.addOutputDevice (-1, -1, "Old", true);

    ChangeCounter changes (handler);
    handler.resetToDefaultDevices();

    EXPECT_EQ (handler.getInputDevices().getNumDevices(), 1);
    EXPECT_EQ (handler.getInputDeviceById (10)->getName(), "Keys");
    // The saved setup held no outputs, and the reset does not keep the earlier one, unlike
    // readDeviceSetup with a tree that lacks the output list.
    EXPECT_EQ (handler.getOutputDevices().getNumDevices(), 0);
    EXPECT_EQ (changes.count, 3) << "two removals and the final notification, all synchronous";
}

//==============================================================================
TEST_F (MidiHandlerTest, TheTablesToggleUseRenameAndShowTheThruLink)
{
    auto keys = handler.addInputDevice (-1, -1, "Keys", true);
    auto synth = handler.addOutputDevice (-1, -1, "Synth", true);
    auto& inputs = handler.getInputDevices();
    ChangeCounter changes (handler);

    inputs.toggleUse (0);
    EXPECT_FALSE (keys->isEnabled());
    EXPECT_EQ (changes.take(), 1) << "the list's change reaches the handler's listeners";
    // A row past the end is ignored and sends no change.
    inputs.toggleUse (5);
    EXPECT_EQ (changes.take(), 0);

    // Column 2 of the options page's table edits the name through a label that remembers its cell.
    juce::TableListBox table;
    MidiDeviceTableModel tableModel (inputs, table);
    // The caller owns the component that is returned, as the table normally would, so the
    // unique_ptr frees it.
    std::unique_ptr<juce::Component> cell (tableModel.refreshComponentForCell (0, MidiDeviceTableModel::userLabelColumn, true, nullptr));
    auto* label = dynamic_cast<tableEditLabel*> (cell.get());
    ASSERT_NE (label, nullptr);
    EXPECT_EQ (label->getText(), "Keys");
    EXPECT_EQ (label->findColour (juce::Label::textColourId), juce::Colours::black);
    // The synchronous notification runs the label's edit handling before setText returns, so the
    // device's name can be checked on the next line.
    label->setText ("Keyboard", juce::sendNotificationSync);
    EXPECT_EQ (keys->getName(), "Keyboard");
    EXPECT_EQ (changes.take(), 0) << "renaming sends no change";
    EXPECT_EQ (tableModel.refreshComponentForCell (0, MidiDeviceTableModel::useColumn, false, nullptr), nullptr);

    // The thru column offers the outputs that are in use.
    auto menuIds = [] (const juce::PopupMenu& menu)
    {
        std::vector<int> ids;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            ids.push_back (it.getItem().itemID);
        return ids;
    };

    // The menu's item ids are the output ids themselves, with -1 first for no link. chooseThru
    // takes such an item id as it is.
    EXPECT_EQ (menuIds (inputs.getThruMenu()), (std::vector<int> { -1, synth->getId() }));
    inputs.chooseThru (0, synth->getId());
    EXPECT_EQ (keys->getThruDevice(), synth);
    EXPECT_EQ (keys->getThruDeviceName(), "Synth");
    inputs.chooseThru (0, -1);
    EXPECT_EQ (keys->getThruDevice(), nullptr);
    EXPECT_EQ (keys->getThruDeviceName(), "Not Connected");
    EXPECT_EQ (changes.take(), 0);

    // Switching the output off takes it out of the menu and leaves the entry for no link.
    handler.getOutputDevices().toggleUse (0);
    EXPECT_EQ (menuIds (inputs.getThruMenu()), (std::vector<int> { -1 }));

    // Device choices: only inputs in use, and the all-devices entry when asked.
    auto pads = handler.addInputDevice (-1, -1, "Pads", true);
    juce::ComboBox box;
    // "Keys" has been off since the first toggle, so the box holds the empty choice, "Pads" and
    // the all-devices entry, three in all.
    inputs.fillComboBox (&box, true);
    ASSERT_EQ (box.getNumItems(), 3);
    EXPECT_EQ (box.getItemId (0), -1);
    EXPECT_EQ (box.getItemText (0), "No Device Selected");
    EXPECT_EQ (box.getItemId (1), pads->getId());
    EXPECT_EQ (box.getItemText (1), "Pads");
    EXPECT_EQ (box.getItemId (2), 10001);
    EXPECT_EQ (box.getItemText (2), "All input devices");

    // Filling the same box again gives 2 entries, not 5: the old ones are cleared first.
    inputs.fillComboBox (&box, false);
    EXPECT_EQ (box.getNumItems(), 2);
}
