#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "controllers/OSCcontroller.h"
#include "ui/shell/EditorCloser.h"
#include "ui/shell/OkCancelButtons.h"

class DataModule;

/**
    The settings of an OSC controller: its name, host, input and output port and its keep-alive ping.
    For a new controller, OK hands the panel to the callback (which creates the controller and applies
    the panel to it); for an existing one OK applies the panel to the controller, "Reconnect" connects it
    again with its stored ports and host, and "Save To File" saves it. The controller listens on the
    loopback address unless "Accept OSC from the network" is on. An OK that leaves a controller unable
    to bind its input port (another program holds it) says so in a box: such a controller would
    otherwise listen nowhere without a word. The ping interval of an existing controller follows the
    slider at once. OK and Cancel end the modal state of the window that holds the panel (1 and 0).
    Message thread only.
*/
class OSCcontrollerSettings  : public juce::Component,
                               public juce::Button::Listener,
                               public juce::Slider::Listener
{
public:
    using Callback = std::function<void (OSCcontrollerSettings&)>;

    OSCcontrollerSettings (DataModule* dataModule, bool forExistingController, Callback onOk);
    ~OSCcontrollerSettings() override;

    /** Opens the "New OSC Controller" dialog; its OK appends an OSC controller with the entered name,
        host, ports and ping to the controller manager, and sends the manager's change message. */
    static void userAddNewOSCController (DataModule&);

    /** The settings panel of the controller, filled from it; OK applies the name, host, ports and ping
        to it. */
    static std::unique_ptr<juce::Component> createSettingsComponent (OSCcontroller&);

    /** Copies the fields into the controller: name, host, ports, the ping settings and last the ping
        address, so that the rebuilt ping message carries the new type and value. */
    void applyToController (OSCcontroller*);

    /** Tells the user when the controller's input port is a port but could not be bound: an OK that
        closes without a word would report a failure as success, and the controller would listen
        nowhere while the user takes it for ready. */
    static void warnWhenInputNotConnected (const OSCcontroller&);

    void buttonClicked (juce::Button*) override;
    void sliderValueChanged (juce::Slider*) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    /** The controller being edited; weak, so that a controller removed meanwhile is left alone. */
    juce::WeakReference<VmController> controller;

    juce::TextEditor controllerName, ipEdit, inputPortEdit, outputPortEdit, pingEdit;
    juce::ToggleButton enablePing { "Enable Ping" }, acceptFromNetwork { "Accept OSC from the network" };
    juce::ToggleButton pingParameterNone { "None" }, pingParameterInt { "Int" }, pingParameterFloat { "Float" };
    juce::Slider pingSlider, pingValueSlider;
    juce::TextButton connectButton { "Reconnect" }, saveButton { "Save To File" };
    OkCancelButtons okButtons { nullptr };

private:
    OSCcontroller* getEditedController() const;
    void confirm();

    DataModule* dataModule;
    Callback onOk;

    juce::Label nameLabel { {}, "Controller Name:" }, labelIp { {}, "IP-Address of controller:" },
                labelPort { {}, "Input Port:" }, labelOutputPort { {}, "Output Port:" },
                pingAddressLabel { {}, "Keep-alive command:" }, pingIntervalLabel { {}, "Ping interval (ms)" },
                pingLabel { {}, "OSC Ping" }, parameterLabel { {}, "Parameter:" },
                parameterValueLabel { {}, "Parameter value:" };

    // Only the panel of an existing controller, in its call-out, closes with it.
    std::unique_ptr<EditorCloser> closer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OSCcontrollerSettings)
};
