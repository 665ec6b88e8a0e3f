#include "controllers/ControllerTestKit.h"
#include "controllers/OscTestKit.h"

#include "app/DispatchMessages.h"
#include "ui/controllers/OSCcontrollerSettings.h"
#include "ui/controllers/SettingsDialogKit.h"

namespace
{
    using namespace controllertest;

    struct ChangeCounter  : public juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override   { ++count; }
        int count = 0;
    };

    class OSCcontrollerSettingsTest  : public ControllerFixture
    {
    protected:
        ~OSCcontrollerSettingsTest() override      { closeDialogs<OSCcontrollerSettings>(); }

        static OSCcontrollerSettings* openNewControllerDialog()
        {
            return openDialog<OSCcontrollerSettings> ([] { OSCcontrollerSettings::userAddNewOSCController (getDataModule()); });
        }

        static void clickAndClose (juce::Button& b)       { controllertest::clickAndClose<OSCcontrollerSettings> (b); }

        OSCcontroller& addOscController()
        {
            return *static_cast<OSCcontroller*> (manager().addController (std::make_unique<OSCcontroller> (getDataModule())));
        }
    };

    //==============================================================================
    TEST_F (OSCcontrollerSettingsTest, CancelInTheNewControllerDialogAddsNothing)
    {
        auto* panel = openNewControllerDialog();
        ASSERT_NE (panel, nullptr);
        EXPECT_EQ (panel->findParentComponentOfClass<juce::DialogWindow>()->getName(), "New OSC Controller");
        EXPECT_FALSE (panel->saveButton.isVisible());

        clickAndClose (panel->okButtons.cancelButton);
        EXPECT_TRUE (manager().getControllers().isEmpty());
    }

    TEST_F (OSCcontrollerSettingsTest, OkInTheNewControllerDialogAddsAnOscControllerWithTheEnteredSettings)
    {
        const auto freePort = osctest::findFreeUdpPort();

        struct Case
        {
            std::function<void (OSCcontrollerSettings&)> enter;
            const char* name; const char* host; int inputPort, outputPort;
            bool pinging; int interval, messageType; float value; const char* pingAddress;
        };

        const Case cases[] = {
            { [] (OSCcontrollerSettings&) {}, "New OSC Controller", "", 8000, 8001, false, 1000, 0, 0.0f, "/" },
            { [freePort] (OSCcontrollerSettings& p)
              {
                  p.controllerName.setText ("Pad");
                  p.ipEdit.setText ("127.0.0.1");
                  p.inputPortEdit.setText (juce::String (freePort) + "x");
                  p.outputPortEdit.setText (" 9001");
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
            ChangeCounter changes;
            manager().addChangeListener (&changes);
            auto* panel = openNewControllerDialog();
            ASSERT_NE (panel, nullptr);

            c.enter (*panel);
            clickAndClose (panel->okButtons.okButton);
            velmora::test::dispatchMessagesUntil ([&] { return changes.count > 0; }, 20000);
            manager().removeChangeListener (&changes);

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
            EXPECT_EQ (added->getPingAddress().toString(), juce::OSCAddressPattern (c.pingAddress).toString()) << c.name;

            if (c.pinging)
            {
                EXPECT_EQ (ping.getTimerInterval(), c.interval);
                ASSERT_EQ (added->getPingMessage().size(), 1) << "the ping carries the new type and value";
                EXPECT_TRUE (added->getPingMessage()[0].isInt32());
                EXPECT_EQ (added->getPingMessage()[0].getInt32(), 7);
                EXPECT_TRUE (added->isInputConnected());
            }
        }

        EXPECT_EQ (manager().getControllers().size(), 3);
    }

    TEST_F (OSCcontrollerSettingsTest, AnExistingControllersPanelShowsItsSettingsAndAppliesTheChangedOnes)
    {
        auto& controller = addOscController();
        controller.name = "Tablet";
        controller.setOutputTarget ("127.0.0.1", 9100);
        controller.setInputPort (osctest::findFreeUdpPort());
        auto& ping = controller.getPingSender();
        ping.PingInterval = 50;
        ping.MessageType = 1;
        ping.StartValue = 3.0f;
        controller.setPingAddress ("/keep");
        ping.start();

        auto component = OSCcontrollerSettings::createSettingsComponent (controller);
        auto& panel = dynamic_cast<OSCcontrollerSettings&> (*component);
        velmora::test::deliverPendingMessages();

        EXPECT_EQ (panel.controllerName.getText(), "Tablet");
        EXPECT_EQ (panel.ipEdit.getText(), "127.0.0.1");
        EXPECT_EQ (panel.inputPortEdit.getText(), juce::String (controller.getInputPort()));
        EXPECT_EQ (panel.outputPortEdit.getText(), "9100");
        EXPECT_EQ (panel.pingEdit.getText(), "/keep");
        EXPECT_TRUE (panel.enablePing.getToggleState());
        EXPECT_TRUE (panel.pingParameterFloat.getToggleState());
        EXPECT_FALSE (panel.pingParameterNone.getToggleState());
        EXPECT_EQ (panel.pingValueSlider.getValue(), 3.0);
        EXPECT_TRUE (panel.saveButton.isVisible());
        EXPECT_EQ (ping.PingInterval, 200) << "the slider keeps the interval in its range and reports it at once";
        EXPECT_EQ (ping.getTimerInterval(), 200);

        // The interval reaches the controller before OK; the other fields wait for OK.
        panel.pingSlider.setValue (700.0, juce::sendNotificationSync);
        panel.outputPortEdit.setText ("9200");
        EXPECT_EQ (ping.PingInterval, 700);
        EXPECT_EQ (ping.getTimerInterval(), 700);
        EXPECT_EQ (controller.getOutputPort(), 9100);

        // Reconnect uses the stored ports, not the ones being edited.
        panel.connectButton.triggerClick();
        velmora::test::deliverPendingMessages();
        EXPECT_EQ (controller.getOutputPort(), 9100);
        EXPECT_TRUE (controller.isInputConnected());

        panel.controllerName.setText ("Stage Tablet");
        panel.pingParameterNone.setToggleState (true, juce::dontSendNotification);
        panel.okButtons.okButton.triggerClick();
        velmora::test::deliverPendingMessages();

        EXPECT_EQ (controller.name, "Stage Tablet");
        EXPECT_EQ (controller.getOutputPort(), 9200);
        EXPECT_EQ (ping.MessageType, 0);
        EXPECT_EQ (controller.getPingMessage().size(), 0) << "the ping is rebuilt without an argument";

        // A controller removed while its panel is open is left alone.
        manager().removeController (&controller);
        panel.pingSlider.setValue (900.0, juce::sendNotificationSync);
        panel.connectButton.triggerClick();
        panel.okButtons.okButton.triggerClick();
        velmora::test::deliverPendingMessages();
    }
}
