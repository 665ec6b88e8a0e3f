#pragma once

#include "controllers/ControlListener.h"
#include "controllers/ControllerTransformOptions.h"
#include "controllers/VmControl.h"
#include "controllers/VmControllable.h"

//==============================================================================
/**
    Links one control to one parameter of one controllable. Forward, the control's shaped value goes
    through the assignment's own transform into the controllable; backward, the controllable's
    feedback is mapped back into the control's range and shown by the control and its controller.

    Owned by a controller map. It holds the control and the controllable weakly: either may be deleted
    first, and the assignment then stays inert. Message thread only.
*/
class ControlAssignment  : public ControlListener
{
public:
    /** A new assignment with its transform at the initial values, linked to the control's own transform
        and taking its relative encoder mode. Not connected yet. */
    ControlAssignment (juce::WeakReference<VmControl> control, VmControllable* controllable, int parameterId);
    ~ControlAssignment() override;

    //==============================================================================
    /** Forward path: the control's relative encoder mode, then the controllable. */
    void controlValueChanged (VmControl&, float value) override;

    /** The controllable's name of the parameter; empty while "Only If Selected" holds it back. */
    juce::String getAssignedParameterName() override;

    /** False when it toggles, counts relative steps or drives one of the program's actions. */
    bool takesAbsoluteValues() override;

    //==============================================================================
    /** Listens to the control, joins the controllable's assignments and shows the parameter's present
        value on the control; its controller hears of the new assignment. */
    void connect();

    /** Listens to the control and joins the controllable's assignments, and nothing more; false when the
        control or the controllable has gone. */
    bool join();

    /** The reverse of connect; nothing is sent. */
    void disconnect();

    /** Backward path: maps a parameter value back into the control's range and hands it, with its text,
        to the control and its controller. Other parameter ids are ignored. */
    void sendFeedback (int parameterId, VmControl* source, const juce::String& text, float value);

    /** The parameter's present value and text, through sendFeedback. */
    void sendCurrentValue (VmControl* source);

    //==============================================================================
    /** Writes nothing once the control has gone. */
    void writeToTree (juce::ValueTree&) const;

    /** Reads the child "Transform" of a stored assignment into the transform. */
    void restoreTransform (const juce::ValueTree&);

    //==============================================================================
    VmControl* getControl() const noexcept                      { return control.get(); }
    VmControllable* getControllable() const noexcept            { return controllable.get(); }
    const juce::String& getControllableId() const noexcept      { return controllableId; }
    int getParameterId() const noexcept                         { return parameterId; }
    ControllerTransformOptions& getTransform() noexcept         { return transform; }

private:
    bool isHeldBackBySelectMode();
    bool isFeedbackHeld() const;

    /** Where the control would have to stand to give the parameter this value. */
    float toControlPosition (float value, const ControllerTransformOptions& controlTransform) const;

    juce::WeakReference<VmControl> control;
    juce::WeakReference<VmControllable> controllable;
    juce::String controllableId;
    ControllerTransformOptions transform;
    int parameterId;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ControlAssignment)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ControlAssignment)
};
