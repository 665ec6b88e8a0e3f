/*
 * Sets up an OSC controller with a fixed set of buttons and rotaries and reports their values,
 * assigned parameter names and the transport's tempo to the remote side. The constructor builds
 * the controls and subscribes to the graph processor, whose change messages lead to sendTempo().
 * Control and map callbacks send their own messages, each identifying its control by tag.
 */
#include "controllers/CompanionController.h"
#include "controllers/ControllerManager.h"
#include "app/DataModule.h"
#include "engine/AudioCore.h"
#include "engine/GraphProcessor.h"

namespace
{
    GraphProcessor& transportOf (VmController& controller)
    {
        return controller.getDataModule()->getAudioCore().getGraphProcessor();
    }
}

CompanionController::CompanionController (DataModule& dm)
    : OSCcontroller (dm)
{
    setInputPort (companionInputPort);
    setOutputTarget (OscInputSocket::loopbackAddress, companionOutputPort);

    name = "Companion";
    sendChangeMessage();

    const auto addBuiltInControl = [this] (int style, const juce::String& controlName, const juce::String& tag, const juce::String& address)
    {
        // The cast is unchecked: it relies on addControl() creating an OSCcontrol for both styles
        // used below.
        auto* control = static_cast<OSCcontrol*> (addControl (style));
        control->name = controlName;
        control->sendChangeMessage();
        control->setAddress (address);
        control->tag = tag;
        return control;
    };

    // Numbering starts at 1, so the first button has the tag "GenericButton1" and the address
    // "/Companion/GenericButtons/Button1". Only the buttons are set to toggle.
    for (int n = 1; n <= numButtons; ++n)
        addBuiltInControl (VmControl::button, "Generic Button " + juce::String (n), "GenericButton" + juce::String (n),
                           "/Companion/GenericButtons/Button" + juce::String (n))->getTransform().Toggle = true;

    for (int n = 1; n <= numRotaries; ++n)
        addBuiltInControl (VmControl::knob, "Rotary " + juce::String (n), "Rotary" + juce::String (n), "/Companion/Rotary" + juce::String (n));

    transportOf (*this).addChangeListener (this);
}

CompanionController::~CompanionController()
{
    // The graph processor would otherwise keep a pointer to a destroyed listener.
    transportOf (*this).removeChangeListener (this);
}

void CompanionController::registerKind (ControllerManager& manager)
{
    manager.registerControllerKind (typeName, [] (DataModule& dm) { return std::make_unique<CompanionController> (dm); });
}

void CompanionController::restoreFromTree (const juce::ValueTree& tree, bool keepNewId)
{
    // The constructor has already added the built-in controls, so they go before the base class
    // reads the tree.
    removeAllControls();
    OSCcontroller::restoreFromTree (tree, keepNewId);
}

void CompanionController::controlValueTextChanged (VmControl& control, const juce::String& text)
{
    juce::OSCSender::send (juce::OSCMessage ("/Companion/ControllerValues", control.tag, text));
}

void CompanionController::controlAssignmentChanged (VmControl& control)
{
    sendWhenConnected (juce::OSCMessage ("/Companion/ControllerNames", control.tag, control.getAssignedParameterName()));
}

void CompanionController::controllerMapChanged (ControllerMap*)
{
    // The map is not examined; every control's name is sent again.
    for (auto* control : getControls())
        controlAssignmentChanged (*control);
}

void CompanionController::sendRemoteState()
{
    OSCcontroller::sendRemoteState();
    sendTempo();
}

void CompanionController::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // Other sources belong to the base class, which must still receive their changes.
    if (source == &transportOf (*this))
        sendTempo();
    else
        OSCcontroller::changeListenerCallback (source);
}

void CompanionController::sendTempo()
{
    sendWhenConnected (juce::OSCMessage ("/Velmora/TempoChange", (float) transportOf (*this).tempoBpm.load()));
}
