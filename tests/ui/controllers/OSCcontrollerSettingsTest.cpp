/*
 * Works the OSC controller settings panel as a user would, both in the dialog for a new controller
 * and as a panel built for an existing one, and reads the results from the OSCcontroller objects.
 * Values go straight into the panel's public controls. Button clicks are queued, so the message
 * loop has to run before their effect can be checked. The manager is shared by all steps of a
 * test, so controllers added earlier stay in its list. Where sockets matter, ports are looked up
 * at run time rather than fixed, and messages are exchanged over the loopback address.
 */
#include "controllers/ControllerTestKit.h"
#include "controllers/OscTestKit.h"

#include "app/AlertAnswerer.h"
#include "app/DispatchMessages.h"
#include "ui/controllers/OSCcontrollerSettings.h"
#include "ui/controllers/SettingsDialogKit.h"
#include "ui/shell/NamedParts.h"
#include "ui/shell/WidgetWindow.h"

namespace oscsettingstest
{
    using namespace controllertest;

    class OSCcontrollerSettingsTest  : public ControllerFixture
    {
    protected:
        // An ASSERT that fails returns from the test at once and can leave a dialog open. This
        // body runs before the base class destructor, so such dialogs go while the base part of
        // the fixture still exists.
        ~OSCcontrollerSettingsTest() override      { closeDialogs<OSCcontrollerSettings>(); }

        // Launches the dialog and dispatches messages for up to 20 seconds until its panel is
        // found. The result is null if it never appears, so callers assert on it first. The dialog
        // owns the panel, and the pointer is dead once the dialog closes.
        static OSCcontrollerSettings* openNewControllerDialog()
        {
            return openDialog<OSCcontrollerSettings> ([] { OSCcontrollerSettings::userAddNewOSCController (getDataModule()); });
        }

        // Fixes the panel type so that tests pass only the button. The qualified call is needed
        // because this member hides the template of the same name. The wait gives up silently
        // after 20 seconds, so a test must check the outcome itself.
        static void clickAndClose (juce::Button& b)       { controllertest::clickAndClose<OSCcontrollerSettings> (b); }

        // The manager takes ownership through the unique_ptr. The reference is good only until the
        // controller is removed from the manager.
        OSCcontroller& addOscController()
        {
            return *static_cast<OSCcontroller*> (manager().addController (std::make_unique<OSCcontroller> (getDataModule())));
        }
    };

    //==============================================================================
    // The new-controller dialog's panel, part by part: each known by its name (the two port labels share
    // one), the plain labels by none.
    TEST_F (OSCcontrollerSettingsTest, TheDialogNamesEachPart)
    {
        auto* panel = openNewControllerDialog();
        ASSERT_NE (panel, nullptr);
        // The bounds below are relative to this size. The okButtons row, for example, runs from x
        // 170 to 395 and from y 453 to 491, inside the lower right corner of 400 by 500.
        ASSERT_EQ (panel->getLocalBounds(), juce::Rectangle<int> (0, 0, 400, 500));

        using R = juce::Rectangle<int>;
        using T = juce::String;

        widgettest::expectNamedParts (*panel, {
            { "controllerName",     T ("New OSC Controller"),        R (10, 30, 380, 24) },
            { "saveButton",         T ("Save To File"),              R (8, 409, 150, 24) },
            { "labelIp",            T ("IP-Address of controller:"), R (2, 61, 396, 24) },
            { "ipEdit",             T (""),                          R (10, 87, 380, 24) },
            { "labelPort",          T ("Input Port:"),               R (2, 117, 120, 24) },
            { "inputPortEdit",      T ("8000"),                      R (10, 141, 110, 24) },
            { "labelPort",          T ("Output Port:"),              R (128, 117, 120, 24) },
            { "outputPortEdit",     T ("8001"),                      R (135, 141, 110, 24) },
            { "connectButton",      T ("Reconnect"),                 R (256, 141, 118, 24) },
            { "pingEdit",           T (""),                          R (10, 297, 206, 24) },
            { "enablePing",         T ("Enable Ping"),               R (8, 251, 150, 21) },
            { "pingSlider",         {},                              R (232, 298, 152, 24) },
            { "pingLabel",          T ("OSC Ping"),                  R (6, 230, 150, 21) },
            { "pingParameterNone",  T ("None"),                      R (8, 341, 72, 24) },
            { "pingParameterInt",   T ("Int"),                       R (77, 341, 65, 24) },
            { "pingParameterFloat", T ("Float"),                     R (130, 341, 72, 24) },
            { "pingValueSlider",    {},                              R (271, 341, 113, 24) },
            { "okButtons",          {},                              R (170, 453, 225, 38) },
            { "",                   T ("Controller Name:"),          R (2, 6, 396, 24) },
            { "",                   T ("Keep-alive command:"),       R (6, 273, 150, 24) },
            { "",                   T ("Ping interval (ms)"),        R (224, 273, 150, 24) },
            { "",                   T ("Parameter:"),                R (6, 319, 150, 24) },
            { "",                   T ("Parameter value:"),          R (264, 316, 150, 24) },
        });
    }

    TEST_F (OSCcontrollerSettingsTest, CancelInTheNewControllerDialogAddsNothing)
    {
        auto* panel = openNewControllerDialog();
        ASSERT_NE (panel, nullptr);
        // The panel is only the window's content, so the title has to be read from the enclosing
        // DialogWindow.
        EXPECT_EQ (panel->findParentComponentOfClass<juce::DialogWindow>()->getName(), "New OSC Controller");
        // Hidden while the controller does not exist yet. The panel of an existing controller
        // shows the same button.
        EXPECT_FALSE (panel->saveButton.isVisible());

        clickAndClose (panel->okButtons.cancelButton);
        // No controller was added beforehand, so an empty list covers both opening the dialog and
        // cancelling it.
        EXPECT_TRUE (manager().getControllers().isEmpty());
    }

    TEST_F (OSCcontrollerSettingsTest, OkInTheNewControllerDialogAddsAnOscControllerWithTheEnteredSettings)
    {
        // Looked up once before the table, because the second case both types this port and
        // expects it back.
        const auto freePort = osctest::findFreeUdpPort();

        // One pass through the dialog: enter edits the open panel, and the other members are what
        // the added controller must hold after OK.
        struct Case
        {
            std::function<void (OSCcontrollerSettings&)> enter;
            const char* name; const char* host; int inputPort, outputPort;
            bool pinging; int interval, messageType; float value; const char* pingAddress;
        };

        // The first case keeps every default. The second changes every field, and the third gives
        // a port without digits. The message types are 0 for None, 1 for Float and 2 for Int.
        const Case cases[] = {
            { [] (OSCcontrollerSettings&) {}, "New OSC Controller", "", 8000, 8001, false, 1000, 0, 0.0f, "/" },
            { [freePort] (OSCcontrollerSettings& p)
              {
                  p.controllerName.setText ("Pad");
                  p.ipEdit.setText ("127.0.0.1");
                  // Text after the digits is ignored and, in the next line, a space before them
                  // too: " 9001" becomes 9001. The third case's "port" has no digits and becomes
                  // 0.
                  p.inputPortEdit.setText (juce::String (freePort) + "x");
                  p.outputPortEdit.setText (" 9001");
                  // No click is reported for the toggle, so the expected result depends on OK
                  // reading the button's state.
                  p.enablePing.setToggleState (true, juce::dontSendNotification);
                  p.pingSlider.setValue (250.0);
                  p.pingParameterInt.setToggleState (true, juce::dontSendNotification);
                  p.pingValueSlider.setValue (7.0);
                  p.pingEdit.setText ("/alive");
              },
              "Pad", "127.0.0.1", freePort, 9001, true, 250, 2, 7.0f, "/alive" },
            { [] (OSCcontrollerSettings& p)
              {
                  p.inputPortEdit.setText ("port");
                  p.pingParameterFloat.setToggleState (true, juce::dontSendNotification);
              },
              "New OSC Controller", "", 0, 8001, false, 1000, 1, 0.0f, "/" },
        };

        for (const auto& c : cases)
        {
            // Must exist before the dialog opens, so that the change reported on OK cannot be
            // missed.
            velmora::test::ChangeCounter changes (manager());
            auto* panel = openNewControllerDialog();
            ASSERT_NE (panel, nullptr);

            c.enter (*panel);
            clickAndClose (panel->okButtons.okButton);
            // The dialog can be gone before the manager's change has been delivered. After a
            // timeout the count is still 0 and the expectation below fails.
            velmora::test::dispatchMessagesUntil ([&] { return changes.count > 0; }, 20000);

            // Controllers of earlier passes stay in the list, so the newest one is the last. The
            // cast gives null for an empty list or another type, which the next line catches.
            auto* added = dynamic_cast<OSCcontroller*> (manager().getControllers().getLast());
            ASSERT_NE (added, nullptr) << c.name;
            EXPECT_GT (changes.count, 0) << "the manager reports the new controller";
            EXPECT_EQ (added->name, c.name);
            EXPECT_EQ (added->getHostIp(), c.host) << c.name;
            EXPECT_EQ (added->getInputPort(), c.inputPort) << c.name;
            EXPECT_EQ (added->getOutputPort(), c.outputPort) << c.name;

            auto& ping = added->getPingSender();
            EXPECT_EQ (ping.isTimerRunning(), c.pinging) << c.name;
            EXPECT_EQ (ping.PingInterval, c.interval) << c.name;
            EXPECT_EQ (ping.MessageType, c.messageType) << c.name;
            EXPECT_EQ (ping.StartValue, c.value) << c.name;
            // Both sides pass through OSCAddressPattern, so the comparison is between two patterns
            // written out in the same way.
            EXPECT_EQ (added->getPingAddress().toString(), juce::OSCAddressPattern (c.pingAddress).toString()) << c.name;

            // Only the second case pings, which is why the Int type and the value 7 can be written
            // out here. The slider's 7.0 has to arrive as an int32 argument.
            if (c.pinging)
            {
                EXPECT_EQ (ping.getTimerInterval(), c.interval);
                ASSERT_EQ (added->getPingMessage().size(), 1) << "the ping carries the new type and value";
                EXPECT_TRUE (added->getPingMessage()[0].isInt32());
                EXPECT_EQ (added->getPingMessage()[0].getInt32(), 7);
                // Checked for this case alone, since its port was found free beforehand. Whether
                // the default port can be bound depends on the machine.
                EXPECT_TRUE (added->isInputConnected());
            }

            // The dialog's 8000 may be held by another program, which OK tells in a box.
            velmora::test::closeMessageBoxes();
        }

        // Three passes through the dialog, one controller each.
        EXPECT_EQ (manager().getControllers().size(), 3);
    }

    TEST_F (OSCcontrollerSettingsTest, AnExistingControllersPanelShowsItsSettingsAndAppliesTheChangedOnes)
    {
        auto& controller = addOscController();
        controller.name = "Tablet";
        controller.setOutputTarget ("127.0.0.1", 9100);
        controller.setInputPort (osctest::findFreeUdpPort());
        auto& ping = controller.getPingSender();
        // Deliberately below the slider's lowest value of 200, so that opening the panel has to
        // raise it.
        ping.PingInterval = 50;
        ping.MessageType = 1;
        ping.StartValue = 3.0f;
        controller.setPingAddress ("/keep");
        ping.start();

        auto component = OSCcontrollerSettings::createSettingsComponent (controller);
        // The component keeps ownership and the panel is just a typed view of it. A cast to a
        // reference throws if the type is wrong, so no null check is needed.
        auto& panel = dynamic_cast<OSCcontrollerSettings&> (*component);
        velmora::test::deliverPendingMessages();

        EXPECT_EQ (panel.controllerName.getText(), "Tablet");
        EXPECT_EQ (panel.ipEdit.getText(), "127.0.0.1");
        EXPECT_EQ (panel.inputPortEdit.getText(), juce::String (controller.getInputPort()));
        EXPECT_EQ (panel.outputPortEdit.getText(), "9100");
        EXPECT_EQ (panel.pingEdit.getText(), "/keep");
        EXPECT_TRUE (panel.enablePing.getToggleState());
        // Type 1 selects Float. The None button must be off at the same time, as the three choices
        // exclude each other.
        EXPECT_TRUE (panel.pingParameterFloat.getToggleState());
        EXPECT_FALSE (panel.pingParameterNone.getToggleState());
        EXPECT_EQ (panel.pingValueSlider.getValue(), 3.0);
        EXPECT_TRUE (panel.saveButton.isVisible());
        EXPECT_EQ (ping.PingInterval, 200) << "the slider keeps the interval in its range and reports it at once";
        // The running timer must follow too: a changed PingInterval alone would leave the pings at
        // the old rate.
        EXPECT_EQ (ping.getTimerInterval(), 200);

        // The interval reaches the controller before OK; the other fields wait for OK.
        panel.pingSlider.setValue (700.0, juce::sendNotificationSync);
        panel.outputPortEdit.setText ("9200");
        EXPECT_EQ (ping.PingInterval, 700);
        EXPECT_EQ (ping.getTimerInterval(), 700);
        EXPECT_EQ (controller.getOutputPort(), 9100);

        // Reconnect uses the stored ports, not the ones being edited.
        panel.connectButton.triggerClick();
        // triggerClick only posts the click. Without this delivery the next checks would look at
        // the state before Reconnect.
        velmora::test::deliverPendingMessages();
        EXPECT_EQ (controller.getOutputPort(), 9100);
        EXPECT_TRUE (controller.isInputConnected());

        panel.controllerName.setText ("Stage Tablet");
        panel.pingParameterNone.setToggleState (true, juce::dontSendNotification);
        // OK applies the name, the output port typed earlier and the ping type together. The panel
        // stands in no dialog here, so it can be used again afterwards.
        panel.okButtons.okButton.triggerClick();
        velmora::test::deliverPendingMessages();

        EXPECT_EQ (controller.name, "Stage Tablet");
        EXPECT_EQ (controller.getOutputPort(), 9200);
        EXPECT_EQ (ping.MessageType, 0);
        EXPECT_EQ (controller.getPingMessage().size(), 0) << "the ping is rebuilt without an argument";

        // A controller removed while its panel is open is left alone.
        manager().removeController (&controller);
        // Slider, Reconnect and OK are the three ways by which the panel reaches its controller.
        // Nothing is expected afterwards except that they run through, and neither the controller
        // nor ping is read again, since the removal may have ended their life.
        panel.pingSlider.setValue (900.0, juce::sendNotificationSync);
        panel.connectButton.triggerClick();
        panel.okButtons.okButton.triggerClick();
        velmora::test::deliverPendingMessages();
    }

    TEST_F (OSCcontrollerSettingsTest, OnlyAFreePortFrom1To65535IsListenedOnAndOnlyOnLoopbackUnlessOpened)
    {
        // A controller of the program that holds a port: no other receiver of the program takes it.
        auto& holder = addOscController();
        holder.setInputPort (osctest::findFreeUdpPort());
        ASSERT_TRUE (holder.isInputConnected());
        // A control on the holder, used at the end to show that datagrams still reach it.
        auto* held = static_cast<OSCcontrol*> (holder.addControl (VmControl::knob));

        auto& controller = addOscController();
        auto component = OSCcontrollerSettings::createSettingsComponent (controller);
        auto& panel = dynamic_cast<OSCcontrollerSettings&> (*component);
        EXPECT_FALSE (panel.acceptFromNetwork.getToggleState());
        EXPECT_EQ (panel.acceptFromNetwork.getBounds(), juce::Rectangle<int> (8, 171, 300, 24));
        EXPECT_EQ (panel.getWidth(), 400);
        EXPECT_EQ (panel.getHeight(), 500);
        // Both points lie clear of the controls: the check box ends at x 308 and y 195, so (350,
        // 210) shows bare panel.
        EXPECT_EQ (widgettest::pixelAt (panel, { 350, 210 }), juce::Colour (0xff2d2a2a)) << "the panel";
        EXPECT_EQ (widgettest::pixelAt (panel, { 300, 240 }), juce::Colour (0xff3c3c3c)) << "the ping panel";

        // Looked up while the holder has its own port bound, so the two ports differ.
        const auto freePort = osctest::findFreeUdpPort();

        const auto free = juce::String (freePort), taken = juce::String (holder.getInputPort());

        // No label of the panel tells how a connection went.
        const auto shownResults = [&panel]
        {
            // Gathers every matching text instead of stopping at the first, so that a failed
            // comparison prints them all.
            juce::StringArray texts;

            for (auto* child : panel.getChildren())
                if (auto* label = dynamic_cast<juce::Label*> (child); label != nullptr && label->isVisible()
                        && (label->getText().containsIgnoreCase ("connected") || label->getText().containsIgnoreCase ("listening")))
                    texts.add (label->getText());

            return texts;
        };

        // Only a port that could not be bound is told, in a box.
        struct Case { juce::String text; bool network; bool listening; const char* boundTo; bool told; };
        // The rows run in order on one controller, so each starts from what the last one left. The
        // taken port comes right after the free one and must end that connection, and the last row
        // binds the free port again from "+" and its digits. 70000 lies above 65535, while -5 and
        // 0 lie below 1. The row with network on shows that the setting is stored even when the
        // port is refused.
        const Case cases[] = {
            { "port",  false, false, "",          false },
            { "0",     false, false, "",          false },
            { "70000", false, false, "",          false },
            { "-5",    false, false, "",          false },
            { free,    false, true,  "127.0.0.1", false },
            { taken,   false, false, "",          true },
            { "0",     true,  false, "",          false },
            { "+" + free, false, true, "127.0.0.1", false },
        };

        EXPECT_EQ (shownResults(), juce::StringArray()) << "as it opened";

        for (const auto& c : cases)
        {
            panel.inputPortEdit.setText (c.text);
            panel.acceptFromNetwork.setToggleState (c.network, juce::dontSendNotification);
            panel.okButtons.okButton.triggerClick();
            // Delivers the click, and with it the reconnection and any message box, before the
            // results are read.
            velmora::test::deliverPendingMessages();

            const auto what = c.text + (c.network ? " from the network" : "");
            EXPECT_EQ (controller.isInputConnected(), c.listening) << what;
            EXPECT_EQ (controller.getBoundInputPort() > 0, c.listening) << what;
            EXPECT_EQ (controller.acceptsFromNetwork(), c.network) << what;

            // Without a listening socket there is no bind address to look up, so boundTo counts
            // only in the listening rows.
            if (c.listening)
                EXPECT_EQ (osctest::udpBindAddress (controller.getInputPort()), c.boundTo) << what;

            EXPECT_EQ (shownResults(), juce::StringArray()) << what;
            // Closing the boxes also returns their titles. Doing it in every row keeps one row's
            // box from being counted in the next.
            EXPECT_EQ (velmora::test::closeMessageBoxes(), c.told ? juce::StringArray ({ "OSC input not connected" }) : juce::StringArray()) << what;
        }

        // The holder keeps its port and its datagrams.
        EXPECT_TRUE (holder.isInputConnected());
        // The attempt on the taken port must not have moved or closed the holder's socket.
        EXPECT_EQ (osctest::udpBindAddress (holder.getInputPort()), "127.0.0.1");
        // A learning control takes the address of the message that arrives and then ends its
        // learning, so the flag going false tells that the datagram came through.
        held->learning = true;
        osctest::OscClient client (holder.getInputPort());
        client.send ("/held", 1.0f);
        EXPECT_TRUE (velmora::test::dispatchMessagesUntil ([&] { return ! held->learning; }, 20000));
        EXPECT_EQ (held->address.toString(), "/held");

        // Opened to the network, a controller listens on every interface (not bound here: tests stay
        // on the loopback address); the setting is kept with the controller.
        struct Listener  : public OSCcontroller
        {
            using OSCcontroller::OSCcontroller;
            using OSCcontroller::getListenAddress;
        };

        // Never given a port or handed to the manager, so only the address it would use is
        // examined. The using declaration in Listener makes that method callable from here.
        Listener opened (getDataModule());
        EXPECT_EQ (opened.getListenAddress(), "127.0.0.1");
        opened.setAcceptFromNetwork (true);
        EXPECT_EQ (opened.getListenAddress(), "");

        juce::ValueTree tree ("VMController");
        opened.writeToTree (tree);
        // A round trip through the tree: the setting has to be both written and read back, as the
        // restored controller starts with it off otherwise.
        auto* restored = dynamic_cast<OSCcontroller*> (manager().createControllerFromTree (tree, true));
        ASSERT_NE (restored, nullptr);
        EXPECT_TRUE (restored->acceptsFromNetwork());
    }

    TEST_F (OSCcontrollerSettingsTest, CancelKeepsAnIntervalAlreadyAppliedAndTheNewControllerPingsAt250MsWithItsInt)
    {
        auto& controller = addOscController();
        // A known start value different from the 4321 set below, so that the check after Cancel
        // cannot pass by chance.
        controller.getPingSender().PingInterval = 1000;
        // Allocated without an owner because the modal state deletes the window when it is
        // dismissed. The window in turn owns the panel released into it.
        auto* window = new juce::DialogWindow ("Settings", juce::Colours::grey, true);
        window->setContentOwned (OSCcontrollerSettings::createSettingsComponent (controller).release(), true);
        window->enterModalState (true, nullptr, true);
        auto* panel = dynamic_cast<OSCcontrollerSettings*> (window->getContentComponent());
        ASSERT_NE (panel, nullptr);

        // Sent synchronously, so the interval has reached the controller before Cancel is clicked.
        // The name typed next is only held in its field.
        panel->pingSlider.setValue (4321.0, juce::sendNotificationSync);
        panel->controllerName.setText ("Not taken");
        clickAndClose (panel->okButtons.cancelButton);
        // The panel has been deleted with its window by now, so the controller itself is asked.
        EXPECT_EQ (controller.getPingSender().PingInterval, 4321);
        EXPECT_NE (controller.name, "Not taken");

        // A new controller pinging its host on 127.0.0.1 every 250 ms with an Int.
        osctest::OscInbox inbox;
        auto* newPanel = openNewControllerDialog();
        ASSERT_NE (newPanel, nullptr);
        newPanel->ipEdit.setText ("127.0.0.1");
        newPanel->inputPortEdit.setText (juce::String (osctest::findFreeUdpPort()));
        // The inbox was created first so that its port is known here, and the pings go to this
        // test.
        newPanel->outputPortEdit.setText (juce::String (inbox.getPort()));
        newPanel->pingEdit.setText ("/alive");
        newPanel->enablePing.setToggleState (true, juce::dontSendNotification);
        newPanel->pingParameterInt.setToggleState (true, juce::dontSendNotification);
        newPanel->pingValueSlider.setValue (7.0);
        newPanel->pingSlider.setValue (250.0);
        clickAndClose (newPanel->okButtons.okButton);

        // Waits for the first ping and empties the inbox, so that start-up time and early pings
        // stay out of the measurement.
        inbox.waitForAddress ("/alive");
        inbox.take();
        const auto start = juce::Time::getMillisecondCounterHiRes();
        ASSERT_TRUE (inbox.waitFor (4, 20000));
        const auto elapsed = juce::Time::getMillisecondCounterHiRes() - start;

        for (auto& ping : inbox.messages)
            EXPECT_EQ (osctest::describe (ping), "/alive i7");

        // The first of the four may come right after the clock starts, which leaves three full
        // intervals: 3 * 250 = 750 ms, less 50 ms for timer jitter, gives 700 ms. The upper bound
        // is loose so that a busy machine does not fail the test.
        EXPECT_GE (elapsed, 3 * 250.0 - 50.0) << "four pings take at least three intervals";
        EXPECT_LT (elapsed, 20000.0);
    }
}
