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

        if (ctrl->getTransform().relativeInputMode > relativeNone)
            transform.relativeInputMode = ctrl->getTransform().relativeInputMode;
    }

    if (controllable != nullptr)
        controllableId = controllable->getControllableId();
}

ControlAssignment::~ControlAssignment()
{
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

    if (target == nullptr)
        return true;

    return target->getControllableType() != ControllerManager::programActionsId
            && ! transform.isEffectiveToggle() && ! transform.isEffectiveRelative() && transform.relativeInputMode <= relativeNone;
}

//==============================================================================
void ControlAssignment::connect()
{
    auto* target = controllable.get();

    if (target != nullptr)
        controllableId = target->getControllableId();

    auto* ctrl = control.get();

    if (ctrl == nullptr)
        return;

    ctrl->addControlListener (this);

    if (target == nullptr)
        return;

    target->addAssignment (this);
    sendCurrentValue (nullptr);
    ctrl->getController().controlAssignmentChanged (*ctrl);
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
    if (parameter != parameterId || isHeldBackBySelectMode())
        return;

    auto* ctrl = control.get();

    if (ctrl == nullptr)
        return;

    auto& own = ctrl->getTransform();

    // No echo to a control that has never sent input.
    if (ctrl == source && ! own.receivedInput)
        return;

    const auto* link = transform.link.get();
    auto v = transform.isEffectiveReverse() ? 1.0f - value : value;

    const auto outLow  = link != nullptr ? juce::jmax (transform.MinOpValue, link->MinOpValue) : transform.MinOpValue;
    const auto outHigh = link != nullptr ? juce::jmin (transform.MaxOpValue, link->MaxOpValue) : transform.MaxOpValue;
    const auto inLow   = link != nullptr ? juce::jmax (transform.MinInpValue, link->MinInpValue) : transform.MinInpValue;
    const auto inHigh  = link != nullptr ? juce::jmin (transform.MaxInpValue, link->MaxInpValue) : transform.MaxInpValue;

    // Output limits that leave no range (equal, or ranges that do not overlap) show the bottom of the
    // input range rather than dividing by nothing.
    const auto outRange = outHigh - outLow;
    const auto position = outRange > 0.0f ? (v - outLow) / outRange : 0.0f;
    auto w = juce::jlimit (0.0f, 1.0f, position * (inHigh - inLow) + inLow);

    if ((transform.expCurve || (link != nullptr && link->expCurve)) && w > 0.0f)
        w = std::sqrt (w);

    ctrl->setFeedbackValue (w);
    ctrl->getController().controlValueTextChanged (*ctrl, text);
}

//==============================================================================
void ControlAssignment::writeToTree (juce::ValueTree& tree) const
{
    auto* ctrl = control.get();

    if (ctrl == nullptr)
        return;

    using namespace ControllerTreeIDs;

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
    if (tree.isValid())
        transform.restoreFromTree (tree.getChildWithName (ControllerTreeIDs::transformType));
}
