/*
 * Carries one input through the control's transform to its listeners, then to quick assign if the
 * controller has a data module. The listeners also answer for the control: its assigned name is
 * the first non-empty one they give, and a single listener that refuses absolute values decides
 * for the whole control. The settings and the transform are saved to a tree and restored from it.
 */
#include "controllers/VmControl.h"

#include "app/DataModule.h"
#include "controllers/ControllerManager.h"
#include "controllers/ControllerTreeIDs.h"
#include "controllers/VmController.h"

VmControl::VmControl (VmController& controller)
    : owner (controller),
      id (createId())
{
}

VmControl::~VmControl()
{
    // The listeners are not told: assignments find the control gone through their weak reference.
    masterReference.clear();
}

juce::uint32 VmControl::createId()
{
    auto sum = juce::Time::getMillisecondCounter() + (juce::uint32) juce::Random::getSystemRandom().nextInt (300000);

    if ((sum & 0x80000000u) != 0)
        sum >>= 1;

    return sum;
}

void VmControl::setFeedbackValue (float&)
{
}

//==============================================================================
void VmControl::setValueFromInput (float input)
{
    const auto value = transform.shape (input);

    // A listener may remove itself or others while it is told.
    for (int i = listeners.size(); --i >= 0;)
    {
        // If five listeners shrink to two during the call for index 4, the loop comes back with 3
        // and the clamp brings it to 1; with none left it becomes -1 and the loop ends.
        i = juce::jmin (i, listeners.size() - 1);

        if (i < 0)
            break;

        listeners.getUnchecked (i)->controlValueChanged (*this, value);
    }

    if (auto* dm = owner.getDataModule())
        dm->getControllerManager().offerQuickAssignControl (*this);

    transform.receivedInput = true;
}

void VmControl::addControlListener (ControlListener* listener)
{
    if (listener != nullptr)
        listeners.addIfNotAlreadyThere (listener);

    sendChangeMessage();
}

void VmControl::removeControlListener (ControlListener* listener)
{
    listeners.removeAllInstancesOf (listener);
    sendChangeMessage();
}

bool VmControl::takesAbsoluteValues()
{
    if (transform.isEffectiveToggle() || transform.isEffectiveRelative() || transform.relativeInputMode > relativeNone)
        return false;

    for (auto* listener : listeners)
        if (! listener->takesAbsoluteValues())
            return false;

    return true;
}

juce::String VmControl::getAssignedParameterName()
{
    for (auto* listener : listeners)
    {
        const auto parameterName = listener->getAssignedParameterName();

        if (parameterName.isNotEmpty())
            return parameterName;
    }

    return {};
}

//==============================================================================
void VmControl::writeToTree (juce::ValueTree& tree)
{
    using namespace ControllerTreeIDs;

    tree.setProperty (nameId, name, nullptr);
    // Stored as int64 because a juce::var has no unsigned 32-bit type, and an id of 0x80000000 or
    // more would turn negative as an int.
    tree.setProperty (idId, (juce::int64) id, nullptr);
    tree.setProperty (controlStyleId, controlStyle, nullptr);
    tree.setProperty (tagId, tag, nullptr);
    tree.setProperty (noFeedbackOnInputId, noFeedbackOnInput, nullptr);

    juce::ValueTree transformTree (controlTransformType);
    transform.writeToTree (transformTree);
    // This adds a child and replaces none, so the tree should arrive without a transform node;
    // restoring reads the first one.
    tree.appendChild (transformTree, nullptr);
}

void VmControl::restoreFromTree (const juce::ValueTree& tree)
{
    using namespace ControllerTreeIDs;

    // Name, id and style keep their current values when the key is absent, while tag and
    // noFeedbackOnInput fall back to empty and false.
    name = tree.getProperty (nameId, name).toString();
    id = (juce::uint32) (juce::int64) tree.getProperty (idId, (juce::int64) id);
    controlStyle = tree.getProperty (controlStyleId, controlStyle);
    tag = tree.getProperty (tagId, juce::String()).toString();
    noFeedbackOnInput = tree.getProperty (noFeedbackOnInputId, false);

    // An invalid child leaves the transform as it is.
    transform.restoreFromTree (tree.getChildWithName (controlTransformType));
}
