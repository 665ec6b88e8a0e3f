/*
 * Edits an OSC controller's name, network ports and keep-alive ping, for a new or an existing
 * controller. The widgets hold the pending values, and both cases end in applyToController(),
 * which copies them into the target. A new controller is first created by the callback that
 * confirm() runs; an existing one is reached through a weak reference. Reconnect, Save and the
 * ping interval act on an existing controller at once, without waiting for OK. After applying, a
 * warning appears if the input port could not be opened.
 */
#include "ui/controllers/OSCcontrollerSettings.h"

#include "app/DataModule.h"
#include "app/UserDialogs.h"
#include "controllers/CompanionController.h"
#include "controllers/ControllerManager.h"
#include "ui/options/GlobalOscControlOptions.h"
#include "ui/shell/DialogHelpers.h"


namespace
{
    const char* const pingTooltip = "This is an optional \"Ping\" sent to the controller to keep the connection alive";
}

// Sets up both kinds of panel with the starting values of a new controller;
// createSettingsComponent() then overwrites them from the edited one. Parts with a fixed place get
// their bounds here, while those that depend on the panel's size are placed in resized().
OSCcontrollerSettings::OSCcontrollerSettings (DataModule* dm, bool forExistingController, Callback callback)
    : dataModule (dm),
      onOk (std::move (callback))
{
    // The parts by their component names; both port labels are "labelPort", the other labels have none.
    const std::pair<juce::Component*, const char*> names[] = {
        { &controllerName, "controllerName" }, { &saveButton, "saveButton" }, { &labelIp, "labelIp" }, { &ipEdit, "ipEdit" },
        { &labelPort, "labelPort" }, { &inputPortEdit, "inputPortEdit" }, { &labelOutputPort, "labelPort" },
        { &outputPortEdit, "outputPortEdit" }, { &connectButton, "connectButton" }, { &pingEdit, "pingEdit" },
        { &enablePing, "enablePing" }, { &pingSlider, "pingSlider" }, { &pingLabel, "pingLabel" },
        { &pingParameterNone, "pingParameterNone" }, { &pingParameterInt, "pingParameterInt" },
        { &pingParameterFloat, "pingParameterFloat" }, { &pingValueSlider, "pingValueSlider" },
    };

    for (const auto& [part, name] : names)
        part->setName (name);

    for (auto* label : { &nameLabel, &labelIp, &labelPort, &labelOutputPort, &pingAddressLabel,
                         &pingIntervalLabel, &pingLabel, &parameterLabel, &parameterValueLabel })
    {
        label->setFont (juce::Font (15.0f, juce::Font::plain).withTypefaceStyle ("Regular"));
        label->setJustificationType (juce::Justification::centredLeft);
        label->setEditable (false, false, false);
        addAndMakeVisible (label);
    }

    // Must follow the loop, which gives every label in its list the plain font, this one included.
    pingLabel.setFont (juce::Font (15.0f, juce::Font::bold).withTypefaceStyle ("Bold"));

    controllerName.setText ("New OSC Controller", false);
    // Filled without notification. The ports stay text until applyToController() reads them, so
    // half-typed numbers do no harm to a running connection.
    inputPortEdit.setText ("8000", false);
    outputPortEdit.setText ("8001", false);
    pingEdit.setTooltip (pingTooltip);

    for (auto* editor : { &controllerName, &ipEdit, &inputPortEdit, &outputPortEdit, &pingEdit })
    {
        editor->setMultiLine (false);
        addAndMakeVisible (editor);
    }

    enablePing.setTooltip (pingTooltip);
    enablePing.setBounds (8, 251, 150, 21);

    pingParameterNone.setBounds (8, 341, 72, 24);
    pingParameterInt.setBounds (77, 341, 65, 24);
    pingParameterFloat.setBounds (130, 341, 72, 24);

    // One shared group id makes the three exclusive among the children of this panel: switching
    // one on switches the others off. None is switched on here, a case that applyToController()
    // allows for.
    for (auto* toggle : { &pingParameterNone, &pingParameterInt, &pingParameterFloat })
        toggle->setRadioGroupId (1);

    acceptFromNetwork.setName ("acceptFromNetwork");
    // Takes its value from the component name, so setName() has to come first.
    acceptFromNetwork.getProperties().set ("test-id", acceptFromNetwork.getName());
    acceptFromNetwork.setTooltip ("Listen on every network interface, not only for programs on this computer");
    acceptFromNetwork.setBounds (8, 171, 300, 24);

    connectButton.setTooltip ("Connect to the controller, and start listening");
    connectButton.setBounds (256, 141, 118, 24);
    saveButton.setTooltip ("Save the hardware setup to a file so you can use it again in other projects");
    saveButton.getProperties().set ("test-id", "osc-controller-save");
    controllerName.getProperties().set ("test-id", "osc-controller-name");
    inputPortEdit.getProperties().set ("test-id", "osc-controller-input-port");
    connectButton.getProperties().set ("test-id", "osc-controller-reconnect");

    // The casts give the list a single element type, which the loop needs because the parts are of
    // different button classes.
    for (auto* button : { static_cast<juce::Button*> (&enablePing), static_cast<juce::Button*> (&pingParameterNone),
                          static_cast<juce::Button*> (&pingParameterInt), static_cast<juce::Button*> (&pingParameterFloat),
                          static_cast<juce::Button*> (&connectButton), static_cast<juce::Button*> (&acceptFromNetwork) })
        addAndMakeVisible (button);

    // Added hidden and shown for an existing controller alone, as a new one is not there to be
    // saved yet.
    addChildComponent (saveButton);
    saveButton.setVisible (forExistingController);
    saveButton.addListener (this);
    connectButton.addListener (this);

    pingSlider.setSliderStyle (juce::Slider::IncDecButtons);
    pingSlider.setTextBoxStyle (juce::Slider::TextBoxLeft, false, 80, 20);
    // The slider clamps whatever it is given to 200 to 10000 in whole steps: a stored interval of
    // 50 becomes 200, and 20000 becomes 10000. The range has to be set before the value for this
    // to hold.
    pingSlider.setRange (200.0, 10000.0, 1.0);
    pingSlider.setBounds (232, 298, 152, 24);

    pingValueSlider.setSliderStyle (juce::Slider::IncDecButtons);
    pingValueSlider.setTextBoxStyle (juce::Slider::TextBoxLeft, false, 40, 20);
    pingValueSlider.setRange (0.0, 100000.0, 1.0);
    pingValueSlider.setValue (0.0, juce::dontSendNotification);
    pingValueSlider.setBounds (271, 341, 113, 24);

    for (auto* slider : { &pingSlider, &pingValueSlider })
    {
        slider->addListener (this);
        addAndMakeVisible (slider);
    }

    pingLabel.setBounds (6, 230, 150, 21);
    pingAddressLabel.setBounds (6, 273, 150, 24);
    pingIntervalLabel.setBounds (224, 273, 150, 24);
    parameterLabel.setBounds (6, 319, 150, 24);
    parameterValueLabel.setBounds (264, 316, 150, 24);

    // OK comes to the panel, which applies or hands on the settings; Cancel keeps the pair's own closing.
    okButtons.setName ("okButtons");
    okButtons.okButton.removeListener (&okButtons);
    okButtons.okButton.addListener (this);
    addAndMakeVisible (okButtons);

    // The notification arrives later, from the message loop. By then createSettingsComponent() has
    // put in the stored interval, and sliderValueChanged() reads the slider's current value, so
    // this 1000 does not overwrite an existing controller's interval.
    pingSlider.setValue (1000.0, juce::sendNotificationAsync);
    setSize (400, 500);
}

OSCcontrollerSettings::~OSCcontrollerSettings()
{
    // The panel leaves the list while the button, a member, still exists.
    okButtons.okButton.removeListener (this);
}

void OSCcontrollerSettings::userAddNewOSCController (DataModule& dataModule)
{
    // The manager lives as long as the data module, which the dialog keeps.
    auto onOk = [dm = DataModule::Ptr (&dataModule)] (OSCcontrollerSettings& panel)
    {
        // The callback takes the panel itself rather than a copy of the values, so it must run
        // while the panel is alive; confirm() calls it before closing the window. The controller
        // is added to the manager first and configured afterwards.
        auto& manager = dm->getControllerManager();
        auto* created = static_cast<OSCcontroller*> (manager.addController (std::make_unique<OSCcontroller> (*dm)));
        panel.applyToController (created);
        warnWhenInputNotConnected (*created);
    };

    launchDialogAsync ("New OSC Controller", std::make_unique<OSCcontrollerSettings> (&dataModule, false, std::move (onOk)), false);
}

std::unique_ptr<juce::Component> OSCcontrollerSettings::createSettingsComponent (OSCcontroller& edited)
{
    // No callback is needed: confirm() finds the controller through the weak reference set below.
    auto panel = std::make_unique<OSCcontrollerSettings> (edited.getDataModule(), true, nullptr);
    panel->controllerName.setText (edited.name, false);
    panel->ipEdit.setText (edited.getHostIp(), false);
    panel->inputPortEdit.setText (juce::String (edited.getInputPort()), false);
    panel->outputPortEdit.setText (juce::String (edited.getOutputPort()), false);
    panel->acceptFromNetwork.setToggleState (edited.acceptsFromNetwork(), juce::dontSendNotification);
    // Set before control returns to the message loop, so the pending slider notifications find the
    // controller and can write the clamped interval to it.
    panel->controller = &edited;
    panel->closer = std::make_unique<EditorCloser> (*panel, edited);

    // Companion listens on the loopback address whatever is set.
    panel->acceptFromNetwork.setVisible (dynamic_cast<CompanionController*> (&edited) == nullptr);

    const auto& ping = edited.getPingSender();

    // The slider keeps the interval in its range and reports it, so an odd stored interval is mended.
    panel->pingSlider.setValue (ping.PingInterval, juce::sendNotificationAsync);
    panel->pingEdit.setText (edited.getPingAddress().toString(), false);
    // There is no separate "enabled" flag here: a running timer is what counts as ping switched
    // on.
    panel->enablePing.setToggleState (ping.isTimerRunning(), juce::dontSendNotification);
    // The message types are 0 for none, 1 for float and 2 for int, and applyToController() must
    // use the same numbers. The buttons stand in another order, with int before float.
    panel->pingParameterNone.setToggleState (ping.MessageType == 0, juce::dontSendNotification);
    panel->pingParameterFloat.setToggleState (ping.MessageType == 1, juce::dontSendNotification);
    panel->pingParameterInt.setToggleState (ping.MessageType == 2, juce::dontSendNotification);
    panel->pingValueSlider.setValue (ping.StartValue, juce::sendNotificationAsync);
    return panel;
}

// Null for a new controller's panel, and again once the edited controller has been deleted, so
// callers test it at each use.
OSCcontroller* OSCcontrollerSettings::getEditedController() const
{
    return dynamic_cast<OSCcontroller*> (controller.get());
}

void OSCcontrollerSettings::warnWhenInputNotConnected (const OSCcontroller& edited)
{
    // Silent when the input is listening, and also for an unusable port, where the advice about
    // another program holding the port would not fit. It reads the controller's state, so it has
    // to run after the settings are applied.
    if (edited.isInputConnected() || ! OSCcontroller::isUsablePort (edited.getInputPort()))
        return;

    UserDialogs::getCurrent().showMessage (UserDialogs::Icon::warning, "OSC input not connected",
                                           "\"" + edited.name + "\" cannot listen on port " + juce::String (edited.getInputPort())
                                               + ": another program may be using it. Choose another input port in the "
                                                 "controller's settings, or press \"Reconnect\" there once the port is free.");
}

//==============================================================================
void OSCcontrollerSettings::applyToController (OSCcontroller* target)
{
    // Both the callback for a new controller and confirm() for an existing one come through here.
    if (target == nullptr)
        return;

    target->name = controllerName.getText();
    target->sendChangeMessage();

    // The sender is connected again only when the host or the output port changed.
    target->setOutputTarget (ipEdit.getText(), target->getOutputPort());
    target->setAcceptFromNetwork (acceptFromNetwork.getToggleState());
    target->setInputPort (GlobalOscControlOptions::readPort (inputPortEdit.getText()));
    // The first call above set the host with the old output port; this one keeps the stored host
    // and brings in the new port. If just the port goes from 8001 to 9001, the first call changes
    // nothing and this one reconnects; if neither changed, both leave the sender alone.
    target->setOutputTarget (target->getHostIp(), GlobalOscControlOptions::readPort (outputPortEdit.getText()));

    auto& ping = target->getPingSender();
    // Stored before start(), which takes no interval of its own.
    ping.PingInterval = juce::roundToInt (pingSlider.getValue());

    if (enablePing.getToggleState())
        ping.start();
    else
        ping.stopTimer();

    // With no button on, the chain matches nothing and the controller keeps the type it has. That
    // is the case for a new controller when the user picks none.
    if (pingParameterNone.getToggleState())
        ping.MessageType = 0;
    else if (pingParameterInt.getToggleState())
        ping.MessageType = 2;
    else if (pingParameterFloat.getToggleState())
        ping.MessageType = 1;

    ping.StartValue = (float) pingValueSlider.getValue();
    target->setPingAddress (pingEdit.getText());
}

//==============================================================================
void OSCcontrollerSettings::buttonClicked (juce::Button* button)
{
    // Reconnect uses the host and ports the controller already has, and Save writes it as it
    // stands; text typed in the panel counts for neither until OK. Both do nothing when there is
    // no edited controller.
    if (button == &okButtons.okButton)
    {
        confirm();
    }
    else if (button == &connectButton)
    {
        if (auto* edited = getEditedController())
            edited->reconnect();
    }
    else if (button == &saveButton)
    {
        if (auto* edited = controller.get())
            edited->userSaveToFile();
    }
}

void OSCcontrollerSettings::confirm()
{
    // If the edited controller was removed meanwhile, this is null and so is the callback of such
    // a panel, so OK simply closes the window.
    if (auto* edited = getEditedController())
    {
        applyToController (edited);
        warnWhenInputNotConnected (*edited);
    }
    else if (onOk != nullptr)
        onOk (*this);

    // The dialog window or call-out box that holds the panel closes and deletes it.
    if (auto* top = getTopLevelComponent(); top != this)
        top->exitModalState (1);
}

void OSCcontrollerSettings::sliderValueChanged (juce::Slider* slider)
{
    // Both sliders report here, but the ping value waits for OK; the interval alone is passed on
    // at once.
    if (slider != &pingSlider)
        return;

    if (auto* edited = getEditedController())
    {
        auto& ping = edited->getPingSender();
        ping.PingInterval = juce::roundToInt (pingSlider.getValue());

        // Restarting applies the new interval to a running ping. A stopped one stays stopped, so
        // moving the slider does not switch it on.
        if (ping.isTimerRunning())
            ping.start();
    }
}

//==============================================================================
void OSCcontrollerSettings::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff2d2a2a));

    // The box behind the ping settings runs from y 225 to 383 and must enclose the fixed bounds
    // set in the constructor, from the heading at 230 to the value slider's end at 365. Moving
    // those parts means changing these numbers too.
    const auto pingPanel = juce::Rectangle<float> (4.0f, 225.0f, (float) getWidth() - 8.0f, 158.0f);
    g.setColour (juce::Colour (0xff3c3c3c));
    g.fillRoundedRectangle (pingPanel, 10.0f);
    g.setColour (juce::Colours::black);
    g.drawRoundedRectangle (pingPanel, 10.0f, 0.6f);
}

void OSCcontrollerSettings::resized()
{
    // The bottom row follows the height: at 500 the save button takes y 409 to 433 and the OK pair
    // 453 to 491, below the ping box.
    const auto width = getWidth(), height = getHeight();
    nameLabel.setBounds (2, 6, width - 4, 24);
    controllerName.setBounds (10, 30, width - 20, 24);
    okButtons.setBounds (width - 230, height - 47, 225, 38);
    saveButton.setBounds (8, height - 91, 150, 24);
    labelIp.setBounds (2, 61, width - 4, 24);
    ipEdit.setBounds (10, 87, width - 20, 24);
    labelPort.setBounds (2, 117, 120, 24);
    labelOutputPort.setBounds (128, 117, 120, 24);
    inputPortEdit.setBounds (10, 141, width - 290, 24);
    outputPortEdit.setBounds (135, 141, width - 290, 24);
    // At width 400 the field is 206 wide and ends at 216, just left of the interval slider, which
    // is fixed at x 232.
    pingEdit.setBounds (10, 297, width - 194, 24);
}
