#include "controllers/ControllerTransformOptions.h"

float ControllerTransformOptions::shape (float input) const noexcept
{
    const auto x = Reverse ? 1.0f - input : input;
    const auto clamped = juce::jmin (MaxInpValue, juce::jmax (MinInpValue, x));
    const auto inputRange = MaxInpValue - MinInpValue;

    // Equal input limits leave no range to map: read the input as the bottom of the output range.
    const auto position = inputRange != 0.0f ? (clamped - MinInpValue) / inputRange : 0.0f;
    auto y = (MaxOpValue - MinOpValue) * position + MinOpValue;

    if (expCurve)
        y *= y;

    return y;
}

bool ControllerTransformOptions::isEffectiveToggle() const noexcept
{
    return Toggle || (link != nullptr && link->Toggle);
}

bool ControllerTransformOptions::isEffectiveRelative() const noexcept
{
    return Relative || (link != nullptr && link->Relative);
}

bool ControllerTransformOptions::isEffectiveReverse() const noexcept
{
    return Reverse || (link != nullptr && link->Reverse);
}

float ControllerTransformOptions::processValue (float input, float current)
{
    const auto y = shape (input);

    if (isEffectiveToggle())
    {
        // A press (the shaped value at its maximum) flips the parameter; any other value restates it.
        auto on = (y == MaxOpValue) ? (current == 0.0f) : (current != 0.0f);

        if (isEffectiveReverse())
            on = ! on;

        return on ? 1.0f : 0.0f;
    }

    if (! isEffectiveRelative())
        return y;

    const auto result = (y - lastInput) + current;
    lastInput = y;
    return result;
}
