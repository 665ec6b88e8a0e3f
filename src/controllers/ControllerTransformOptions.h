#pragma once

#include <juce_data_structures/juce_data_structures.h>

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

    /** On a control's own transform: the control has received input, so the values it sets may be
        echoed to it. An assignment's transform keeps a copy taken when it was made.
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

    /** The inverse of shape: the input that shapes to the value, taken back through the curve, the
        output range, the input range and (when asked) Reverse. A value outside the output range gives
        the end of the input range it lies beyond; equal output limits give the bottom of the input
        range. The Reverse of a toggle has no place in the position of a press, so it can be left out.
    */
    float unshape (float value, bool withReverse = true) const noexcept;

    bool isEffectiveToggle() const noexcept;
    bool isEffectiveRelative() const noexcept;
    bool isEffectiveReverse() const noexcept;

    //==============================================================================
    /** The saved settings ("Reverse" to "relativeInputMode") into the tree. */
    void writeToTree (juce::ValueTree&) const;

    /** Reads what writeToTree wrote; a missing key keeps the present value, an invalid tree changes
        nothing. The older key "relativeInput" stands for mode 1.
    */
    void restoreFromTree (const juce::ValueTree&);

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (ControllerTransformOptions)
};

//==============================================================================
/** The encodings of relative encoders, as the MIDI input editor lists them. */
enum RelativeInputMode
{
    relativeNone = 0,   ///< absolute: the value passes unchanged
    relativeMode1,      ///< "Mode 1 (1/127)": small values count up, values near 127 count down
    relativeMode2,      ///< "Mode 2 (65/63)": above 64 counts up, below 64 counts down
    relativeMode3       ///< "Mode 3 (1/65)": 1 to 7 count up, above 64 counts down
};

/** The new parameter value after one message of a relative encoder (input 0 to 1 for the 7-bit value)
    moved it from current; stays within 0 to 1. Mode 0 and below pass the input on; unknown modes keep
    the current value.
*/
float computeRelativeEncoderValue (int mode, float input, float current) noexcept;
