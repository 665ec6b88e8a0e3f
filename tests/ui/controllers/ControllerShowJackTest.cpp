// A show's controllers as the hardware hears them, through real MIDI ports and OSC sockets: the program's
// model and main component on a private JACK dummy server, a test client that plays a MIDI fader box
// (its input 10, output 64) and a Mackie Control surface (input 11, output 65), an OSC tablet's inbox
// and the global OSC remote's inbox. Everything sent across a project load and across a mapping made in
// the controller window is recorded and counted.

#include "controllers/MidiControllerJackKit.h"
#include "controllers/OscTestKit.h"

#include "app/ProjectManager.h"
#include "controllers/GlobalOscController.h"
#include "controllers/OSCcontroller.h"
#include "processors/ChainRig.h"
#include "processors/GlobalSnapshotList.h"
#include "ui/controllers/ControllerEditor.h"
#include "ui/controllers/ControllerMapTree.h"
#include "ui/controllers/ControllerMapTreeItem.h"
#include "ui/controllers/ControllerTopWindow.h"
#include "ui/controllers/ControllersView.h"
#include "ui/shell/UiComponent.h"
#include "ui/shell/WidgetWindow.h"

using namespace controllertest;
using juce::MidiMessage;

namespace
{
    constexpr int inputGain = VmProcessorBase::inputGainControl;
    constexpr int outputGain = VmProcessorBase::outputGainControl;
    constexpr int faderBox = 0, surface = 1;    // the test client's MIDI inputs

    bool isDisplayWrite (const Bytes& m)         { return m.size() > 7 && m[0] == 0xf0 && m[5] == 0x12; }
    bool isPitchBend (const Bytes& m)            { return m.size() == 3 && m[0] == 0xe0; }
    bool isController (const Bytes& m, int cc)   { return m.size() == 3 && m[0] == 0xb0 && m[1] == cc; }

    int count (const std::vector<Bytes>& messages, const std::function<bool (const Bytes&)>& kind)
    {
        return (int) std::count_if (messages.begin(), messages.end(), kind);
    }

    int pitchBendValue (const Bytes& m)          { return m[1] + m[2] * 128; }

    class ControllerShowJackTest  : public MidiControllerJackFixture
    {
    protected:
        void SetUp() override
        {
            MidiControllerJackFixture::SetUp();

            if (HasFatalFailure())
                return;

            // As the main window starts: the snapshot list, an empty project, the main component, the
            // engine running again.
            dataModule->setGlobalSnapshotList (std::make_unique<GlobalSnapshotList> (*dataModule));
            dataModule->getProjectManager().resetToEmptyProject();
            main = std::make_unique<UiComponent> (dataModule);
            main->setBounds (100, 100, 1280, 800);
            jack.core().startAudioEngine();
            folder.createDirectory();
            velmora::test::waitForNewGraph (tester);
        }

        void TearDown() override
        {
            if (dataModule != nullptr)
            {
                dataModule->getGlobalOscController().setEnabled (false);
                manager().clear();
                chains().removeAllChains();
            }

            main.reset();
            MidiControllerJackFixture::TearDown();
            folder.deleteRecursively();

            for (auto name : { "RecentProjects.xml", "ProjectLoad.xml" })
                getAppSupportFile (name).deleteFile();
        }

        ChainManager& chains()          { return dataModule->getProcessorManager().getChainManager(); }

        VmProcessorBase& chain (int index)                  { return *chains().getChains()[index]; }

        /** Waits until the surface's start-up has shown the product's name, and after it the names of
            the parameters in all 16 cells, since recording began. */
        void awaitSurfaceStartUp()
        {
            const auto productLine = lcdWrite (56, juce::String ("Velmora").paddedRight (' ', 56));

            ASSERT_TRUE (velmora::test::dispatchMessagesUntil ([&]
            {
                const auto sent = receivedOn (surface);
                std::set<int> cellsWritten;

                for (auto m = std::find (sent.begin(), sent.end(), productLine); m != sent.end(); ++m)
                    if (isDisplayWrite (*m) && m->size() == 5 + 2 + 7 + 1)
                        cellsWritten.insert ((*m)[6]);

                return cellsWritten.size() == 16;
            }, waitMs)) << receivedOn (surface).size();

            settle();
        }

        /** Lets the program run for the time the surface's value display lasts and a little more, so that
            what comes late comes; a bounded wait that sees whether more arrives. */
        void runFor (int ms)
        {
            const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) ms;
            velmora::test::dispatchMessagesUntil ([&] { return juce::Time::getMillisecondCounter() >= end; }, ms + 5000);
            settle();
        }

        std::unique_ptr<UiComponent> main;
        juce::File folder { juce::File::createTempFile ("velmora-show") };
    };

    //==============================================================================
    /** A show: two chains, the fader box, the surface and an OSC tablet, a second map, and the global
        OSC remote on, saved and opened again as the user opens a project. */
    class ReopenedShowOnJack  : public ControllerShowJackTest
    {
    protected:
        void SetUp() override
        {
            ControllerShowJackTest::SetUp();

            if (HasFatalFailure())
                return;

            auto one = processortest::addStereoChain (chains(), "Chain 1");
            auto two = processortest::addStereoChain (chains(), "Chain 2");
            two->setOutputGain (1.5f, false);

            auto& box = addController<MidiController> (10, 64);
            auto& fader = addLearned (box, VmControl::fader, MidiMessage::controllerEvent (1, 8, 0));
            auto& knob = addLearned (box, VmControl::knob, MidiMessage::controllerEvent (1, 9, 0));
            auto& mackie = addController<MackieMCU> (11, 65);

            auto& tablet = *static_cast<OSCcontroller*> (manager().addController (std::make_unique<OSCcontroller> (*dataModule)));
            tablet.setInputPort (osctest::findFreeUdpPort());
            tablet.setOutputTarget ("127.0.0.1", tabletInbox.getPort());
            auto& oscFader = *static_cast<OSCcontrol*> (tablet.addControl (VmControl::fader));
            oscFader.setAddress ("/gain");

            auto& remote = dataModule->getGlobalOscController();
            remote.setInputPort (osctest::findFreeUdpPort());
            remote.setOutputTarget ("127.0.0.1", remoteInbox.getPort());
            remote.setEnabled (true);

            // Mapped before any of them moved.
            auto& show = *manager().getActiveMap();
            auto& limited = show.addAssignment (&fader, one->getControllableId(), outputGain)->getTransform();
            limited.Reverse = true;
            limited.MaxOpValue = 0.5f;
            show.addAssignment (&knob, one->getControllableId(), outputGain);
            show.addAssignment (mackie.getControls()[0], two->getControllableId(), outputGain);      // Fader 1
            show.addAssignment (mackie.getControls()[48], two->getControllableId(), inputGain);      // Encoder 1
            show.addAssignment (&oscFader, one->getControllableId(), outputGain);

            auto& encore = *manager().addMap();
            encore.setName ("Encore");
            encore.addAssignment (&fader, two->getControllableId(), outputGain);
            encore.addAssignment (mackie.getControls()[0], one->getControllableId(), inputGain);

            const auto file = folder.getChildFile ("Show.rack2");
            ASSERT_TRUE (dataModule->getProjectManager().writeProjectFile (file, true, false, true));
            awaitSurfaceStartUp();

            tester.startRecording();
            tabletInbox.take();
            remoteInbox.take();

            auto opened = std::make_shared<std::optional<bool>>();
            dataModule->getProjectManager().openProject (file, false, [opened] (bool done) { *opened = done; });
            ASSERT_TRUE (velmora::test::dispatchMessagesUntil ([opened] { return opened->has_value(); }, waitMs));
            ASSERT_TRUE (**opened);
            ASSERT_EQ (chains().getChains().size(), 2);
        }

        osctest::OscInbox tabletInbox, remoteInbox;
    };

    // A load shows every control of the active map its parameter's value once, after the load, and no
    // control of the other map; the surface is greeted once and shown its names once; no OSC client is
    // told of a recall that did not happen.
    TEST_F (ReopenedShowOnJack, ALoadShowsEachControlItsValueOnce)
    {
        // The surface: the greeting, fader 1's and encoder 1's values with their (empty) texts, the rings of
        // the free encoders dark, the product's name and version, and the names. (The closed project's
        // surface said goodbye into an engine stopped for the load, whose devices were made anew.)
        constexpr int values = 2 + 3, freeRings = 7, productLines = 2, names = 16;
        awaitSurfaceStartUp();
        runFor (300);

        const auto toSurface = receivedOn (surface);
        EXPECT_EQ (toSurface.size(), (size_t) (4 + values + freeRings + productLines + names));

        for (const auto& message : mackieGreeting)
            EXPECT_EQ (std::count (toSurface.begin(), toSurface.end(), message), 1);

        EXPECT_EQ (count (toSurface, isDisplayWrite), 2 + productLines + names);
        EXPECT_EQ (count (toSurface, isPitchBend), 1) << "fader 1's position, once";
        EXPECT_EQ (count (toSurface, [] (auto& m) { return isController (m, 0x10); }), 1) << "encoder 1's value, once";
        EXPECT_EQ (std::count (toSurface.begin(), toSurface.end(), Bytes { 0xb0, 0x30, 2 }), 1) << "its ring at a quarter";

        for (int strip = 1; strip < 8; ++strip)
            EXPECT_EQ (std::count (toSurface.begin(), toSurface.end(), Bytes { 0xb0, 0x30 + strip, 0 }), 1) << "free ring " << strip;

        // Fader 1 shows chain 2's gain 1.5 (0.375 of the control range) through its curve.
        if (const auto bends = count (toSurface, isPitchBend); bends == 1)
        {
            const auto bend = *std::find_if (toSurface.begin(), toSurface.end(), isPitchBend);
            EXPECT_NEAR (pitchBendValue (bend), std::sqrt (0.375f) * 16383.0f, 2.0f);
        }

        // The fader box: CC 8 and CC 9 once each, at chain 1's gain (1.0, a quarter of the range): CC 8
        // through its curve, Reverse and the limit, CC 9 plainly. Nothing from the map that is not active.
        EXPECT_EQ (receivedOn (faderBox), (std::vector<Bytes> { { 0xb0, 8, 90 }, { 0xb0, 9, 32 } }));

        // The tablet: its fader once, through its curve; nobody hears of a recall.
        int gainMessages = 0;

        for (const auto& m : tabletInbox.messages)
        {
            if (m.getAddressPattern().toString() != "/gain")
                continue;

            ++gainMessages;
            ASSERT_TRUE (m.size() == 1 && m[0].isFloat32()) << osctest::describe (m);
            EXPECT_NEAR (m[0].getFloat32(), 0.5f, 1.0e-5f);
        }

        EXPECT_EQ (gainMessages, 1) << osctest::describe (tabletInbox.messages).joinIntoString ("\n");

        for (auto* inbox : { &tabletInbox, &remoteInbox })
            EXPECT_FALSE (inbox->addresses().contains ("/GlobalSnapshots/Recalled")) << inbox->addresses().joinIntoString ("\n");
    }

    // Controls mapped to a chain's gain before they moved, saved and opened again: the moved control is
    // sent its own position back and every other control on the gain follows, on the fader box, the
    // surface and the tablet alike.
    TEST_F (ReopenedShowOnJack, AGainMovedAfterTheLoadIsShownOnEveryControlOnIt)
    {
        awaitSurfaceStartUp();
        tester.startRecording();
        tabletInbox.take();

        ASSERT_TRUE (tester.sendMidi (0, MidiMessage::controllerEvent (1, 8, 100)));
        ASSERT_TRUE (waitForReceived (faderBox, 2)) << "nothing came back";
        tabletInbox.waitForAddress ("/gain");
        settle();

        // CC 8 at 100: its curve, reversed, into 0 to 0.5 of the control range.
        const auto position = 100.0f / 127.0f;
        const auto share = (1.0f - position * position) * 0.5f;
        EXPECT_NEAR (chain (0).getOutputGain(), share * 4.0f, 1.0e-4f);

        auto toBox = receivedOn (faderBox);
        std::sort (toBox.begin(), toBox.end());
        EXPECT_EQ (toBox, (std::vector<Bytes> { { 0xb0, 8, 100 }, { 0xb0, 9, juce::roundToInt (share * 127.0f) } }));

        const auto& toTablet = tabletInbox.messages;
        ASSERT_EQ (std::count_if (toTablet.begin(), toTablet.end(), [] (auto& m) { return m.getAddressPattern().toString() == "/gain"; }), 1)
            << osctest::describe (toTablet).joinIntoString ("\n");
        EXPECT_NEAR (tabletInbox.waitForAddress ("/gain")[0].getFloat32(), std::sqrt (share), 1.0e-5f);

        // The surface's fader 1 at its middle: chain 2's gain follows, and the fader is sent its position.
        tester.startRecording();
        ASSERT_TRUE (tester.sendMidi (1, MidiMessage::pitchWheel (1, 8192)));
        ASSERT_TRUE (velmora::test::dispatchMessagesUntil ([&] { return count (receivedOn (surface), isPitchBend) > 0; }, waitMs))
            << "the fader was sent nothing";
        settle();

        EXPECT_NEAR (chain (1).getOutputGain(), std::pow (8192.0f / 16383.0f, 2.0f) * 4.0f, 1.0e-3f);
        const auto toSurface = receivedOn (surface);
        ASSERT_EQ (count (toSurface, isPitchBend), 1);
        EXPECT_NEAR (pitchBendValue (*std::find_if (toSurface.begin(), toSurface.end(), isPitchBend)), 8192, 2);
    }

    //==============================================================================
    /** The controller window in mapping mode, as its command opens it. */
    class MappingInTheWindowOnJack  : public ControllerShowJackTest
    {
    protected:
        ControllerEditor& editor()      { return main->getControllerWindow().getView().getEditor(); }
        ControllerMapTree& tree()       { return editor().getControlMapEditor().getTree(); }

        void openMapping()
        {
            main->viewControllerMapping();
            ASSERT_TRUE (velmora::test::dispatchMessagesUntil ([this] { return main->getControllerWindow().isShowing(); }, waitMs));
        }

        /** Chooses the controller, then presses the row of its control in the window's control list. */
        void chooseControl (VmController& controller, VmControl& control)
        {
            editor().setController (&controller);
            settle();

            auto& list = editor().getList();
            const auto row = controller.getControls().indexOf (&control);
            list.scrollToEnsureRowIsOnscreen (row);
            settle();

            auto* rowComponent = list.getComponentForRowNumber (row);
            ASSERT_NE (rowComponent, nullptr);
            widgettest::x11Click (*rowComponent, { 20, 10 }, juce::ModifierKeys::leftButtonModifier);
            ASSERT_EQ (editor().getControlMapEditor().getTitle(), "Mapping For " + control.name);
        }

        static ControllerMapTreeItem* findRow (juce::TreeViewItem& parent, const juce::String& controllableId, int parameterId)
        {
            for (int i = 0; i < parent.getNumSubItems(); ++i)
            {
                auto* item = static_cast<ControllerMapTreeItem*> (parent.getSubItem (i));

                if (item->getControllableId() == controllableId && item->getParameterId() == parameterId && item->isParameter())
                    return item;

                if (auto* found = findRow (*item, controllableId, parameterId))
                    return found;
            }

            return nullptr;
        }

        /** Presses the "Map" badge of the parameter's row, opened and scrolled to, for the control. */
        void pressBadge (VmControl& control, VmControllable& controllable, int parameterId)
        {
            ASSERT_TRUE (velmora::test::dispatchMessagesUntil ([this] { return ! tree().isRebuildPending(); }, waitMs));
            const auto id = controllable.getControllableId();
            auto* row = findRow (*tree().getRootItem(), id, parameterId);
            ASSERT_NE (row, nullptr);

            for (auto* parent = row->getParentItem(); parent != nullptr; parent = parent->getParentItem())
                parent->setOpen (true);

            tree().scrollToKeepItemVisible (row);
            settle();

            row = findRow (*tree().getRootItem(), id, parameterId);
            ASSERT_NE (row, nullptr);
            widgettest::x11Click (tree(), row->getItemPosition (true).getPosition() + juce::Point<int> (20, 12),
                                  juce::ModifierKeys::leftButtonModifier);
            ASSERT_TRUE (manager().getActiveMap()->hasAssignment (&control, id, parameterId));
        }
    };

    // A mapping made with the badge shows the control its value once and the surface its names once, and
    // nothing more comes when the value's display time is up; a fader box control is sent its value once.
    TEST_F (MappingInTheWindowOnJack, AMappingShowsTheControlAndTheNamesOnce)
    {
        auto one = processortest::addStereoChain (chains(), "Chain 1");
        auto& box = addController<MidiController> (10, 64);
        auto& fader = addLearned (box, VmControl::fader, MidiMessage::controllerEvent (1, 8, 0));
        auto& mackie = addController<MackieMCU> (11, 65);
        awaitSurfaceStartUp();
        openMapping();
        ASSERT_FALSE (HasFatalFailure());

        auto& encoder = *mackie.getControls()[49];    // Encoder 2
        chooseControl (mackie, encoder);
        ASSERT_FALSE (HasFatalFailure());
        tester.startRecording();

        pressBadge (encoder, *one, outputGain);
        ASSERT_FALSE (HasFatalFailure());
        ASSERT_TRUE (velmora::test::dispatchMessagesUntil ([&] { return count (receivedOn (surface), isDisplayWrite) >= 17; }, waitMs));
        runFor (2500);

        // Encoder 2's value (chain 1's gain 1.0: a quarter) and ring once; its cell shows the value's
        // (empty) text and then, with the others, the names: each cell once, its own twice.
        const auto toSurface = receivedOn (surface);
        EXPECT_EQ (std::count (toSurface.begin(), toSurface.end(), Bytes { 0xb0, 0x11, 32 }), 1);
        EXPECT_EQ (std::count (toSurface.begin(), toSurface.end(), Bytes { 0xb0, 0x31, 2 }), 1);
        EXPECT_EQ (count (toSurface, isPitchBend), 0);

        std::map<int, int> writesPerOffset;

        for (const auto& m : toSurface)
            if (isDisplayWrite (m))
                ++writesPerOffset[m[6]];

        for (int line = 0; line < 2; ++line)
            for (int cell = 0; cell < 8; ++cell)
                EXPECT_EQ (writesPerOffset[line * 56 + cell * 7], line == 1 && cell == 1 ? 2 : 1) << "line " << line << ", cell " << cell;

        EXPECT_EQ (writesPerOffset.size(), 16u);

        for (int strip = 0; strip < 8; ++strip)
            EXPECT_LE (count (toSurface, [strip] (auto& m) { return isController (m, 0x30 + strip); }), 1) << "ring " << strip;

        EXPECT_TRUE (receivedOn (faderBox).empty());

        // The fader box's CC 8 mapped to the chain's input gain: its value, once.
        chooseControl (box, fader);
        ASSERT_FALSE (HasFatalFailure());
        tester.startRecording();
        pressBadge (fader, *one, inputGain);
        ASSERT_FALSE (HasFatalFailure());
        ASSERT_TRUE (waitForReceived (faderBox, 1));
        runFor (300);

        EXPECT_EQ (receivedOn (faderBox), (std::vector<Bytes> { { 0xb0, 8, 64 } })) << "a quarter, through the fader's curve";
        EXPECT_TRUE (receivedOn (surface).empty());
    }
}
