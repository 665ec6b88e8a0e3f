/*
 * Carries MIDI between the devices and the controls of one controller. Input is only queued on the
 * MIDI thread; the timer empties the queue, lets each MIDI control learn or match the message,
 * then counts down the feedback holds. Feedback comes back through sendValueToControl and leaves
 * by sendMidiMessage, either to every output or into the queue of the one device found for the
 * output id. Ids, not devices, are what is saved, so the device is looked up again after a restore
 * or a new setup.
 */
#include "controllers/MidiController.h"

#include "app/DataModule.h"
#include "engine/AudioCore.h"
#include "engine/MidiHandler.h"
#include "engine/MidiOutputDevice.h"

const juce::String MidiController::typeName ("Midi Controller");

static_assert (MidiController::allMidiDevicesId == MidiHandler::allDevicesId, "the handler's every-input id is the controllers'");

namespace
{
    const juce::Identifier midiInputIdKey ("MidiInputId");
    const juce::Identifier midiOutputIdKey ("MidiOutputId");
    const juce::Identifier midiControllerTypeKey ("MidiControllerType");

    // Device ids are stored as unsigned 32-bit numbers, so -1 reads 4294967295 in the file.
    juce::int64 toStoredId (int id)                     { return (juce::int64) (juce::uint32) id; }
    // The 64-bit step holds stored values above 2147483647; narrowing then brings the sign back,
    // so 4294967295 becomes -1 again.
    int fromStoredId (const juce::var& stored)          { return (int) (juce::uint32) (juce::int64) stored; }
}

MidiController::MidiController (DataModule* dm)
    : VmController (dm)
{
    startTimer (timerIntervalMs);
}

MidiController::~MidiController()
{
    // The timer stops before the input and output it works with are given up. The handler was
    // given a pointer to this object, so the listener has to be removed before the object is gone.
    stopTimer();
    leaveInput();
    midiOutputDevice.reset();
}

MidiHandler* MidiController::getMidiHandler() const
{
    if (auto* dm = getDataModule())
        return &dm->getAudioCore().getMidiHandler();

    return nullptr;
}

//==============================================================================
VmControl* MidiController::addControl (int style)
{
    // MackieMCU::addStripControl casts the result to MidiControl without a check, so the object
    // made here has to be one. The style is set at once because learnMessage applies its button
    // rules by it.
    auto control = std::make_unique<MidiControl> (*this);
    control->controlStyle = style;

    if (style == VmControl::fader)
    {
        control->getTransform().expCurve = true;
        control->getTransform().Toggle = false;
    }

    control->sendChangeMessage();

    switch (style)
    {
        case VmControl::knob:   control->name = "Knob";    break;
        case VmControl::fader:  control->name = "Fader";   break;
        case VmControl::button: control->name = "Button";  break;
        default:                control->name = "Control"; break;
    }

    return addControl (std::move (control));
}

//==============================================================================
void MidiController::setMidiInput (int id)
{
    // The old input is left while midiInputId still names it, since leaveInput reads that member.
    // Registration below also runs for an unchanged id: a restored id may equal the member's
    // starting value, for which no listener has been added yet.
    if (id != midiInputId)
    {
        leaveInput();
        midiInputId = id;
    }

    if (auto* handler = getMidiHandler())
        handler->addInputListener (id, this);

    sendChangeMessage();
}

void MidiController::leaveInput()
{
    if (auto* handler = getMidiHandler())
        handler->removeInputListener (midiInputId, this);
}

void MidiController::setMidiOutput (int id)
{
    midiOutputId = id;
    findOutputDevice();
}

void MidiController::findOutputDevice()
{
    midiOutputDevice.reset();

    // The setup count is noted whether or not a device turns up, so a failed search isn't repeated
    // for each message but waits for the next setup. Until then the pointer stays null and
    // messages to a single device are dropped.
    if (auto* handler = getMidiHandler())
        outputSetupsSeen = handler->getNumSetupsMade();

    if (auto* dm = getDataModule())
        if (auto* node = dm->getAudioCore().getRouter().getNodeForId (midiOutputId))
            midiOutputDevice = std::dynamic_pointer_cast<MidiOutputDevice> (node->processor);
}

//==============================================================================
void MidiController::handleIncomingMidiMessage (MidiInputDevice*, const juce::MidiMessage& message)
{
    // The MIDI thread: no lock, no call into the controls; a full queue drops this message.
    incomingMessages.push (message);
}

void MidiController::timerCallback()
{
    juce::MidiMessage message;

    while (incomingMessages.getNumWaiting() > 0 && incomingMessages.pop (message))
        handleQueuedMessage (message);

    // This runs after the queue is emptied, so a hold started by a message in this tick already
    // loses one count here.
    releaseHeldFeedback();
}

void MidiController::handleQueuedMessage (const juce::MidiMessage& message)
{
    handleMidiMessage (message);

    const auto& controls = getControls();

    // A control's listeners may change the controller's list; the index is checked on every step.
    for (int i = 0; i < controls.size(); ++i)
    {
        auto* control = dynamic_cast<MidiControl*> (controls.getUnchecked (i));

        if (control == nullptr)
            continue;

        // A message just learned goes on to the match below, so the touch that teaches the control
        // can also move it.
        if (control->learning)
            control->learnMessage (message);

        float value = 0.0f;

        if (! control->matches (message) || ! control->getInputValue (message, value))
            continue;

        // The hold starts before the value is applied, so that any feedback arriving during
        // setValueFromInput already finds it in force.
        if (control->noFeedbackOnInput)
            control->feedbackHoldTicks = feedbackHoldTicksAfterInput;

        control->setValueFromInput (value);
    }
}

void MidiController::releaseHeldFeedback()
{
    for (auto* control : getControls())
    {
        if (! control->noFeedbackOnInput || control->feedbackHoldTicks == 0)
            continue;

        // The latest value goes out, held during the hold or given before it.
        if (control->feedbackHoldTicks == 1 && control->hasFeedbackValue)
        {
            // A copy is passed because setFeedbackValue takes a changeable reference and writes
            // heldFeedbackValue itself. The count drops only afterwards: from 3 it goes to 2, then
            // 1, and the tick that finds 1 sends the value and ends at 0.
            auto held = control->heldFeedbackValue;
            control->setFeedbackValue (held);
        }

        --control->feedbackHoldTicks;
    }
}

//==============================================================================
void MidiController::sendValueToControl (VmControl& control, float& value)
{
    auto* midiControl = dynamic_cast<MidiControl*> (&control);

    if (midiControl == nullptr)
        return;

    sendMidiMessage (midiControl->createFeedbackMessage (value));
}

void MidiController::sendMidiMessage (const juce::MidiMessage& message)
{
    if (midiOutputId == allMidiDevicesId)
    {
        if (auto* handler = getMidiHandler())
            handler->sendToAllOutputDevices (message);
    }
    else
    {
        // A new project or a loaded setup made the devices anew: the feedback follows the id to the
        // device made under it, as the input does, rather than going to the old device's closed port.
        if (auto* handler = getMidiHandler(); handler != nullptr && handler->getNumSetupsMade() != outputSetupsSeen)
            findOutputDevice();

        // Sent with the device's next block; a full queue drops the message.
        if (midiOutputDevice != nullptr)
            midiOutputDevice->getAuxMidiFifo().push (message);
    }
}

//==============================================================================
void MidiController::writeToTree (juce::ValueTree& tree)
{
    VmController::writeToTree (tree);

    tree.setProperty (midiInputIdKey, toStoredId (midiInputId), nullptr);
    tree.setProperty (midiOutputIdKey, toStoredId (midiOutputId), nullptr);
    tree.setProperty (midiControllerTypeKey, midiControllerType, nullptr);
}

void MidiController::restoreFromTree (const juce::ValueTree& tree, bool keepNewId)
{
    VmController::restoreFromTree (tree, keepNewId);

    // A tree without this key keeps the present type, such as the 1 set by MackieMCU's
    // constructor.
    midiControllerType = tree.getProperty (midiControllerTypeKey, midiControllerType);

    const auto inputId = fromStoredId (tree.getProperty (midiInputIdKey, 0));
    const auto outputId = fromStoredId (tree.getProperty (midiOutputIdKey, 0));

    // The setters are used instead of plain assignments because they register the listener and
    // find the device. setMidiOutput is virtual, so a MackieMCU also greets its surface here,
    // before its own restoreFromTree has refilled the strip lists.
    setMidiInput (inputId);
    setMidiOutput (outputId);
}
