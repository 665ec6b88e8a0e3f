/*
 * Converts control input into parameter values and back, and stores the settings that govern this.
 * processValue first shapes the input, then either returns it, treats it as a toggle press or
 * turns it into a relative move. Only the relative path changes state, through lastInput, so the
 * order of its calls matters. computeRelativeEncoderValue stands apart: it decodes encoder
 * messages without using a transform object.
 */
#include "controllers/ControllerTransformOptions.h"
#include "app/StoredNumber.h"

#include <cmath>

float ControllerTransformOptions::shape (float input) const noexcept
{
    // Reverse comes before the input limits, so they apply to the mirrored value: 0.9 becomes 0.1
    // and a lower limit of 0.2 then raises it to 0.2.
    const auto x = Reverse ? 1.0f - input : input;
    const auto clamped = juce::jmin (MaxInpValue, juce::jmax (MinInpValue, x));
    const auto inputRange = MaxInpValue - MinInpValue;

    // Equal input limits leave no range to map: read the input as the bottom of the output range.
    const auto position = inputRange != 0.0f ? (clamped - MinInpValue) / inputRange : 0.0f;
    // Output limits may be swapped for a falling response: from 1 down to 0, position 0.25 gives
    // 0.75.
    auto y = (MaxOpValue - MinOpValue) * position + MinOpValue;

    if (expCurve)
        y *= y;

    return y;
}

float ControllerTransformOptions::unshape (float value, bool withReverse) const noexcept
{
    // Undoes the steps of shape in reverse order, so the curve goes first. The floor at 0 keeps a
    // negative value from producing a root that is not a number.
    const auto beforeCurve = expCurve ? std::sqrt (juce::jmax (0.0f, value)) : value;
    const auto outputRange = MaxOpValue - MinOpValue;
    const auto position = outputRange != 0.0f ? juce::jlimit (0.0f, 1.0f, (beforeCurve - MinOpValue) / outputRange) : 0.0f;
    const auto input = position * (MaxInpValue - MinInpValue) + MinInpValue;

    return withReverse && Reverse ? 1.0f - input : input;
}

bool ControllerTransformOptions::isEffectiveToggle() const noexcept
{
    // Either side can switch the setting on, and neither can switch off what the other has set.
    // The link is weak and reads null once the control's transform has gone.
    return Toggle || (link != nullptr && link->Toggle);
}

bool ControllerTransformOptions::isEffectiveRelative() const noexcept
{
    return Relative || (link != nullptr && link->Relative);
}

bool ControllerTransformOptions::isEffectiveReverse() const noexcept
{
    // shape reads only this object's own Reverse; processValue uses the combined setting for
    // toggles alone.
    return Reverse || (link != nullptr && link->Reverse);
}

float ControllerTransformOptions::processValue (float input, float current)
{
    const auto y = shape (input);

    // Toggle wins over relative when both are set, and lastInput then stays as it was.
    if (isEffectiveToggle())
    {
        // A press (the shaped value at its maximum) flips the parameter; any other value restates it.
        auto on = (y == MaxOpValue) ? (current == 0.0f) : (current != 0.0f);

        // Makes up for shape having mirrored the press. With this object's own Reverse and full
        // ranges, a press of 1 shapes to 0 and would only restate the parameter; inverted, it
        // flips 0 to 1. The release shapes to 1 and, inverted, restates that 1.
        if (isEffectiveReverse())
            on = ! on;

        return on ? 1.0f : 0.0f;
    }

    if (! isEffectiveRelative())
        return y;

    // Moves the parameter by the change since the previous input: from 0.5 to 0.6 with current at
    // 0.2 gives 0.3. A new transform measures its first input from 0, and the sum is not limited
    // here.
    const auto result = (y - lastInput) + current;
    lastInput = y;
    return result;
}

//==============================================================================
namespace
{
    // These texts are the saved format: if one changes, older trees lack the key and the setting
    // silently keeps its present value.
    const juce::Identifier reverseId ("Reverse");
    const juce::Identifier toggleId ("Toggle");
    const juce::Identifier relativeId ("Relative");
    const juce::Identifier expCurveId ("expCurve");
    const juce::Identifier maxOpValueId ("MaxOpValue");
    const juce::Identifier minOpValueId ("MinOpValue");
    const juce::Identifier maxInpValueId ("MaxInpValue");
    const juce::Identifier minInpValueId ("MinInpValue");
    const juce::Identifier selectModeId ("selectMode");
    const juce::Identifier relativeInputModeId ("relativeInputMode");
    const juce::Identifier oldRelativeInputId ("relativeInput");

    // A limit that is no number would hand the parameter a value that is no number.
    float readFloat (const juce::ValueTree& tree, const juce::Identifier& key, float current)
    {
        return (float) StoredNumber::read (tree.getProperty (key, (double) current), current);
    }
}

// lastInput, receivedInput and link are left out, being state of the running session.
void ControllerTransformOptions::writeToTree (juce::ValueTree& tree) const
{
    tree.setProperty (reverseId, Reverse, nullptr);
    tree.setProperty (toggleId, Toggle, nullptr);
    tree.setProperty (relativeId, Relative, nullptr);
    tree.setProperty (expCurveId, expCurve, nullptr);
    tree.setProperty (maxOpValueId, (double) MaxOpValue, nullptr);
    tree.setProperty (minOpValueId, (double) MinOpValue, nullptr);
    tree.setProperty (maxInpValueId, (double) MaxInpValue, nullptr);
    tree.setProperty (minInpValueId, (double) MinInpValue, nullptr);
    tree.setProperty (selectModeId, selectMode, nullptr);
    tree.setProperty (relativeInputModeId, relativeInputMode, nullptr);
}

void ControllerTransformOptions::restoreFromTree (const juce::ValueTree& tree)
{
    if (! tree.isValid())
        return;

    Reverse = tree.getProperty (reverseId, Reverse);
    Toggle = tree.getProperty (toggleId, Toggle);
    Relative = tree.getProperty (relativeId, Relative);
    expCurve = tree.getProperty (expCurveId, expCurve);
    MaxOpValue = readFloat (tree, maxOpValueId, MaxOpValue);
    MinOpValue = readFloat (tree, minOpValueId, MinOpValue);
    MaxInpValue = readFloat (tree, maxInpValueId, MaxInpValue);
    MinInpValue = readFloat (tree, minInpValueId, MinInpValue);
    selectMode = tree.getProperty (selectModeId, selectMode);
    relativeInputMode = tree.getProperty (relativeInputModeId, relativeInputMode);

    // Files from before the encoder modes knew a single relative mode.
    if ((bool) tree.getProperty (oldRelativeInputId, false))
        relativeInputMode = relativeMode1;
}

//==============================================================================
float computeRelativeEncoderValue (int mode, float input, float current) noexcept
{
    constexpr float step = 0.04f;
    // Back to the 7-bit scale: a message value of 65 arrives as 65/127 and becomes about 65.
    const auto v = input * 127.0f;
    const auto down = [current] (float amount) { return juce::jmax (0.0f, current - amount); };
    const auto up = [current] (float amount) { return juce::jmin (1.0f, current + amount); };

    switch (mode)
    {
        // A count of 7 moves a full step of 0.04, so 1 adds about 0.0057 and 127, one below 128,
        // takes the same away.
        case relativeMode1:
            // 121 lies between the two ranges and moves nothing.
            if (v > 121.0f)  return down (step * (128.0f - v) / 7.0f);
            if (v < 121.0f)  return up (step * v / 7.0f);
            return current;

        case relativeMode2:
            // Distance from 64 sets the amount: 65 adds 0.008, 63 takes 0.008 away, and 69 adds
            // the full 0.04.
            if (v < 64.0f)  return down (step * (64.0f - v) / 5.0f);
            if (v > 64.0f)  return up (step * (v - 64.0f) / 5.0f);
            return current;

        case relativeMode3:
            // Counts down from 65 by the distance above 64; values from 8 to 64 move nothing.
            if (v > 64.0f)  return down (step * (v - 64.0f) / 7.0f);
            if (v < 8.0f)   return up (step * v / 7.0f);
            return current;

        default:
            return mode <= relativeNone ? input : current;
    }
}
