#include "ui/panels/MainWindow.h"

#include "ui/look/WindowManagerHints.h"

MainWindow::MainWindow (const juce::String& title, juce::Colour backgroundColour, int requiredButtons, bool addToDesktop)
    : juce::DocumentWindow (title, backgroundColour, requiredButtons, addToDesktop)
{
    setTitleBarHeight (23);
    setBackgroundColour (juce::Colour (0xff151515));
}

juce::Rectangle<int> MainWindow::getMenuBarBoundsInTitleBar() const
{
    // A full-screen window has no frame above the title bar, so the bar moves up to the top edge.
    return menuBarBounds.translated (0, isFullScreen() ? 0 : 4);
}

void MainWindow::resized()
{
    juce::DocumentWindow::resized();

    if (auto* menuBar = getMenuBarComponent())
        menuBar->setBounds (getMenuBarBoundsInTitleBar());

    // Also where the framework makes the window full screen itself, as from its stored state: the hint
    // reaches a window that is not shown yet before any window manager has met it.
    WindowManagerHints::setMaximised (*this, isFullScreen());
}

void MainWindow::maximiseButtonPressed()
{
    switchFullScreen (! isFullScreen());
}

void MainWindow::switchFullScreen (bool shouldBeFullScreen)
{
    if (shouldBeFullScreen)
        WindowManagerHints::setMaximised (*this, true);

    setFullScreen (shouldBeFullScreen);
}

juce::BorderSize<int> MainWindow::getContentComponentBorder()
{
    auto border = juce::DocumentWindow::getContentComponentBorder();

    // The menu bar lives in the title bar: the content keeps the row the base class would reserve for it.
    if (getMenuBarComponent() != nullptr)
        border.setTop (border.getTop() - menuBarBounds.getHeight());

    return border;
}

void MainWindow::setMenuBarModel (juce::MenuBarModel* model)
{
    setMenuBar (model, menuBarBounds.getHeight());
}
