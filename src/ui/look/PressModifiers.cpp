/*
 * Listens to the button itself, not its children, from construction until destruction.
 */
#include "ui/look/PressModifiers.h"

PressModifiers::PressModifiers (juce::Component& watchedButton)
    : button (watchedButton)
{
    button.addMouseListener (this, false);
}

PressModifiers::~PressModifiers()
{
    button.removeMouseListener (this);
}
