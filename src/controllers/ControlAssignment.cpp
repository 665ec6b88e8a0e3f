/*
 * Carries values between one control and one parameter in both directions. Input arrives through
 * controlValueChanged and goes on to the controllable; feedback enters at sendFeedback, is turned
 * into a control position and goes to the control and its controller. join registers the
 * assignment on both sides, connect adds the first feedback to that, and disconnect undoes the
 * registration. Both ends are looked up anew through weak references on each call, so a deleted
 * one ends the call early.
 */
#include "controllers/ControlAssignment.h"

#include "controllers/ControllerManager.h"
#include "controllers/ControllerTreeIDs.h"
#include "controllers/VmController.h"

ControlAssignment::ControlAssignment (juce::WeakReference<VmControl> c, VmControllable* target, int parameter)
    : control (std::move (c)),
      controllable (target),
      parameterId (parameter)
{
    if (auto* ctrl = control.get())
    {
        transform.link = &ctrl->getTransform();

        // takesAbsoluteValues reads this copy too, while controlValueChanged asks the control for
        // its present mode.
        if (ctrl->getTransform().relativeInputMode > relativeNone)
            transform.relativeInputMode = ctrl->getTransform().relativeInputMode;
    }

    // Kept as text so that writeToTree can still store the link after the controllable has been
    // deleted.
    if (controllable != nullptr)
        controllableId = controllable->getControllableId();
}

ControlAssignment::~ControlAssignment()
{
    // Control and controllable were both handed a plain pointer to this object, so it has to leave
    // their lists before its members go.
    disconnect();
    masterReference.clear();
}

//==============================================================================
void ControlAssignment::controlValueChanged (VmControl& source, float value)
{
    auto* target = controllable.get();

    if (target == nullptr)
        return;

    // The control's own encoder mode counts; the assignment's copy is only kept for files.
    const auto mode = source.getTransform().relativeInputMode;

    // An encoder sends a step, not a position, so the new value has to be worked out from the
    // parameter's present one.
    if (mode > relativeNone)
        value = computeRelativeEncoderValue (mode, value, target->getParameterValue (parameterId));

    target->setParameterFromController (parameterId, transform, &source, value);
}

bool ControlAssignment::isHeldBackBySelectMode()
{
    auto* target = controllable.get();
    return transform.selectMode && (target == nullptr || ! target->isSelected());
}

juce::String ControlAssignment::getAssignedParameterName()
{
    if (isHeldBackBySelectMode())
        return {};

    auto* target = controllable.get();
    return target != nullptr ? target->getParameterShortName (parameterId) : juce::String();
}

bool ControlAssignment::takesAbsoluteValues()
{
    auto* target = controllable.get();

    // controlValueChanged does nothing without a target, so skipping an earlier value loses
    // nothing.
    if (target == nullptr)
        return true;

    return target->getControllableType() != ControllerManager::programActionsId
            && ! transform.isEffectiveToggle() && ! transform.isEffectiveRelative() && transform.relativeInputMode <= relativeNone;
}

//==============================================================================
bool ControlAssignment::join()
{
    auto* target = controllable.get();

    if (target != nullptr)
        controllableId = target->getControllableId();

    auto* ctrl = control.get();

    if (ctrl == nullptr)
        return false;

    // Comes before the check of the target: with the controllable gone, join returns false but the
    // assignment still listens to the control until disconnect.
    ctrl->addControlListener (this);

    if (target == nullptr)
        return false;

    target->addAssignment (this);
    return true;
}

void ControlAssignment::connect()
{
    if (! join())
        return;

    // A null source never equals the control, so the echo check in sendFeedback cannot suppress
    // this first value.
    sendCurrentValue (nullptr);

    // A name skipped during a hold is made up for when ControllerManager::showActiveMap tells
    // every controller the map.
    if (auto* ctrl = control.get(); ctrl != nullptr && ! isFeedbackHeld())
        ctrl->getController().controlAssignmentChanged (*ctrl);
}

bool ControlAssignment::isFeedbackHeld() const
{
    auto* target = controllable.get();
    auto* manager = target != nullptr ? target->getControllerManager() : nullptr;
    return manager != nullptr && manager->isHoldingFeedback();
}

void ControlAssignment::disconnect()
{
    if (auto* ctrl = control.get())
        ctrl->removeControlListener (this);

    if (auto* target = controllable.get())
        target->removeAssignment (this);
}

void ControlAssignment::sendCurrentValue (VmControl* source)
{
    auto* target = controllable.get();

    if (target == nullptr)
        return;

    const auto value = target->getParameterValue (parameterId);
    sendFeedback (parameterId, source, target->getParameterText (parameterId, value), value);
}

void ControlAssignment::sendFeedback (int parameter, VmControl* source, const juce::String& text, float value)
{
    // Feedback stopped here is dropped, not queued; after a hold the manager asks for the present
    // values again through sendCurrentValue.
    if (parameter != parameterId || isHeldBackBySelectMode() || isFeedbackHeld())
        return;

    auto* ctrl = control.get();

    if (ctrl == nullptr)
        return;

    auto& own = ctrl->getTransform();

    // No echo to a control that has never sent input.
    if (ctrl == source && ! own.receivedInput)
        return;

    auto w = toControlPosition (value, own);
    ctrl->setFeedbackValue (w);
    ctrl->getController().controlValueTextChanged (*ctrl, text);
}

float ControlAssignment::toControlPosition (float value, const ControllerTransformOptions& own) const
{
    // Feedback takes the parameter's value back the way the control's input came: through the
    // assignment's shaping and then the control's own, so that a control given back its last value
    // stays where the hand left it.
    if (transform.isEffectiveToggle())
    {
        // A toggle shows its state at the position that flips it: the top of the control's range, or
        // the bottom where the reverses make the release flip it.
        const auto top = own.unshape (transform.MaxInpValue, false);
        const auto bottom = own.unshape (transform.MinInpValue, false);
        // With neither Reverse set and isEffectiveReverse() false, this is (false) == false, so
        // true: a value of 1 shows the top and 0 the bottom. Were isEffectiveReverse() true with
        // equal Reverse flags, the two positions would swap.
        const auto flipsAtTop = (transform.Reverse != own.Reverse) == transform.isEffectiveReverse();
        const auto on = value != 0.0f;

        return juce::jlimit (0.0f, 1.0f, on == flipsAtTop ? top : bottom);
    }

    auto position = transform.unshape (value);

    // An encoder's own shaping acts on its steps, not on a position.
    if (own.relativeInputMode <= relativeNone)
        position = own.unshape (position);

    // Keeps the position in 0 to 1 whatever the unshaping gives: 1.2 becomes 1.
    return juce::jlimit (0.0f, 1.0f, position);
}

//==============================================================================
void ControlAssignment::writeToTree (juce::ValueTree& tree) const
{
    auto* ctrl = control.get();

    if (ctrl == nullptr)
        return;

    using namespace ControllerTreeIDs;

    // Widened to 64 bits so that an unsigned id above 2147483647 is not stored as a negative
    // number; ControllerManager::findStoredControl narrows it again.
    tree.setProperty (parentControllerId, (juce::int64) ctrl->getController().getUid(), nullptr);
    tree.setProperty (controllerId, (juce::int64) ctrl->getId(), nullptr);
    tree.setProperty (ControllerTreeIDs::controllableId, controllableId, nullptr);
    tree.setProperty (ControllerTreeIDs::parameterId, parameterId, nullptr);
    tree.setProperty (selectModeId, transform.selectMode, nullptr);

    juce::ValueTree transformTree (transformType);
    transform.writeToTree (transformTree);
    tree.appendChild (transformTree, nullptr);
}

void ControlAssignment::restoreTransform (const juce::ValueTree& tree)
{
    // An invalid tree leaves the transform as it is.
    if (tree.isValid())
        transform.restoreFromTree (tree.getChildWithName (ControllerTreeIDs::transformType));
}
