/*
 * Puts the window on the desktop first, so that makeToolWindow gets one that already has its
 * native window.
 */
#include "ui/look/ToolBoxStyleWindow.h"

#include "ui/look/MakeToolWindow.h"

ToolBoxStyleWindow::ToolBoxStyleWindow (const juce::String& name, juce::Colour backgroundColour,
                                        int requiredButtons)
    : juce::DocumentWindow (name, backgroundColour, requiredButtons, false)
{
    addToDesktop();
    makeToolWindow (*this);
}
