#pragma once

#include "ui/look/DesktopWhileShown.h"

#include <juce_gui_basics/juce_gui_basics.h>

class ControllerManager;
class ControllersView;
class DataModule;

/**
    The floating "Controllers" window: the strip of hardware controllers above the controller editor.
    The main component builds it once, hidden, and shows it for setting controllers up or for mapping
    them; closing only hides it, so everything in it keeps its state. Message thread only.
*/
class ControllerTopWindow  : public juce::DocumentWindow
{
public:
    ControllerTopWindow (ControllerManager&, DataModule&);
    ~ControllerTopWindow() override;

    /** Switches the editor to set-up or mapping mode and shows the window in front with focus; a window
        never placed yet (at x 0) is first centred around the given component. */
    void showInMode (bool mapping, juce::Component& centreAround);

    ControllersView& getView() noexcept     { return *view; }

    void closeButtonPressed() override;

private:
    ControllersView* view;
    DesktopWhileShown desktopWhileShown { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ControllerTopWindow)
};
