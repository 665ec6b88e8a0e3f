#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/*  A document window that floats above the program's other windows and hides while another program
    is in front. It is on the desktop from construction to destruction.
*/
class ToolBoxStyleWindow : public juce::DocumentWindow
{
public:
    ToolBoxStyleWindow (const juce::String& name, juce::Colour backgroundColour, int requiredButtons);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ToolBoxStyleWindow)
};
