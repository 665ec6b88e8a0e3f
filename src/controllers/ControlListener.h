#pragma once

#include <juce_core/juce_core.h>

class VmControl;

/**
    Hears the shaped values of a control: its assignments, and the rows of the controller editor that
    show it. Message thread only.
*/
class ControlListener
{
public:
    virtual ~ControlListener() = default;

    /** The control received input; the value is shaped by the control's own transform. */
    virtual void controlValueChanged (VmControl& control, float value) = 0;

    /** The name of the parameter this listener drives, or empty text. */
    virtual juce::String getAssignedParameterName() = 0;

    /** Whether what it does with a value depends on that value alone, so that a later value makes an
        earlier one that has not reached it yet redundant: true for a listener that sets or shows a
        value, false for one that runs a command or toggles on each input. */
    virtual bool takesAbsoluteValues()                      { return true; }
};
