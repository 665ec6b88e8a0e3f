#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Keeps the program's top-level windows whole on their screen's work area (the screen less the
    desktop's panels).

    A window is opened at the size its content gives it, and a screen may be smaller than that (a
    1366 x 768 laptop): the window keeps its size where it fits the work area, is moved in where it
    stands partly outside, and is cut to the work area each way where it is larger. Its title bar and
    every edge of it can then be reached, to move and to resize it. Message thread only.
*/
class WorkAreaFit
{
public:
    /** Fits the window into the work area of the display that holds most of it (the nearest display
        where it is on none). A full-screen or minimised window stays as it is. */
    static void fitOnScreen (juce::ResizableWindow& window);

    /** Makes the dialog of the options, fits it on its screen before it shows and shows it, modal and
        without waiting, as the options' own launchAsync does. */
    static juce::DialogWindow* launchAsync (juce::DialogWindow::LaunchOptions& options);
};
