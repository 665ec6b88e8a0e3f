#pragma once

#include <juce_core/juce_core.h>

//==============================================================================
/**
    The value transform of a control or of an assignment: reverse, input and output ranges, curve,
    toggle and relative handling.

    An assignment's transform links (weakly) to its control's own transform, whose Toggle, Relative and
    Reverse settings then act on every parameter the control drives. Message thread only.
*/
class ControllerTransformOptions
{
public:
    ControllerTransformOptions() = default;

    bool Reverse = false;
    bool Toggle = false;
    bool Relative = false;
    bool expCurve = false;
    float MaxOpValue = 1.0f;
    float MinOpValue = 0.0f;
    float MaxInpValue = 1.0f;
    float MinInpValue = 0.0f;

    /** The previous shaped input, kept by relative mode. */
    float lastInput = 0.0f;

    /** "Only If Selected": the assignment acts only while the controllable is selected. */
    bool selectMode = false;

    int relativeInputMode = 0;

    /** On a control's own transform: the control has received input. An assignment's transform keeps
        a copy taken when it was made; processors then echo gains they set from that control.
    */
    bool receivedInput = false;

    /** The control's own transform, for an assignment's transform; none for a control's. */
    juce::WeakReference<ControllerTransformOptions> link;

    //==============================================================================
    /** Shapes the input (reverse, range, curve) and applies toggle or relative handling against the
        parameter's current value; returns the value to give the parameter.
    */
    float processValue (float input, float current);

    /** Reverse, ranges and curve only. */
    float shape (float input) const noexcept;

    bool isEffectiveToggle() const noexcept;
    bool isEffectiveRelative() const noexcept;
    bool isEffectiveReverse() const noexcept;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (ControllerTransformOptions)
};
