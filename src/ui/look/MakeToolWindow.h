#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Makes the desktop window that holds `component` float above the program's other windows and hide
    while another program is in front. The component (or one of its parents) must already be on the
    desktop: call it right after adding the window to the desktop.
*/
void makeToolWindow (juce::Component& component);
