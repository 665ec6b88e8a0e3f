/*
 * Keeps one controllers view in a window that is hidden on closing, not destroyed. The constructor
 * parks the window at x 0, and showInMode takes that x as the sign to centre it and fit it to the
 * screen before bringing it forward.
 */
#include "ui/controllers/ControllerTopWindow.h"

#include "ui/controllers/ControllerEditor.h"
#include "ui/controllers/ControllersView.h"
#include "ui/look/WorkAreaFit.h"

ControllerTopWindow::ControllerTopWindow (ControllerManager& manager, DataModule& dataModule)
    : juce::DocumentWindow ("Controllers", juce::Colours::black, juce::DocumentWindow::allButtons, true),
      view (new ControllersView (manager, dataModule))
{
    setUsingNativeTitleBar (false);
    view->setSize (900, 800);
    // The view must have its size by now, since the window fits itself to it; from here on the
    // window owns it.
    setContentOwned (view, true);
    setResizable (false, false);
    setTopLeftPosition (0, 0);
    getProperties().set ("window-id", "Controllers");
}

ControllerTopWindow::~ControllerTopWindow() = default;

void ControllerTopWindow::showInMode (bool mapping, juce::Component& centreAround)
{
    view->getEditor().setMappingMode (mapping);
    setVisible (true);

    // Never placed yet: centred once, afterwards it stays where the user put it.
    if (getX() == 0)
    {
        centreAroundComponent (&centreAround, getWidth(), getHeight());
        WorkAreaFit::fitOnScreen (*this);
    }

    toFront (true);
}

void ControllerTopWindow::closeButtonPressed()
{
    setVisible (false);
}
