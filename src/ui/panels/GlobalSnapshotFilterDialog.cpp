#include "ui/panels/GlobalSnapshotFilterDialog.h"

#include "ui/look/WindowManagerHints.h"

GlobalSnapshotFilterDialog::GlobalSnapshotFilterDialog (DataModule& dataModule)
    : juce::DialogWindow ("Global Snapshot Filter", juce::Colour (backgroundColour), true, false, 1.0f),
      editor (nullptr, dataModule)
{
    setContentNonOwned (&editor, true);
    setResizable (false, false);

    // It floats beside the main window's tree; a plain window would go behind the main window at the
    // next click there. Unlike the program's other floating windows it is not hidden and shown again
    // around another program's turn in front: that turn hides it for good, as any other window does.
    setAlwaysOnTop (true);
    WindowManagerHints::keepAboveWhenShown (*this);
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

GlobalSnapshotFilterDialog::~GlobalSnapshotFilterDialog()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    clearContentComponent();
}

void GlobalSnapshotFilterDialog::closeButtonPressed()
{
    setVisible (false);
}

void GlobalSnapshotFilterDialog::setVisible (bool shouldBeVisible)
{
    if (shouldBeVisible && ! isOnDesktop())
        addToDesktop();

    juce::DialogWindow::setVisible (shouldBeVisible);
}

void GlobalSnapshotFilterDialog::hideUnlessFocusedHere()
{
    stopTimer();

    if (! isVisible() || ! hadFocus || isActiveWindow())
        return;

    // The framework notes the focus a moment after the X server moved it.
    if (auto* peer = getPeer(); peer != nullptr && peer->isFocused())
        return;

    if (auto* focused = juce::Component::getCurrentlyFocusedComponent(); focused != nullptr && isParentOf (focused))
        return;

    if (! WindowManagerHints::isFocusInProgram().has_value())
    {
        startTimer (focusPollMs);
        return;
    }

    setVisible (false);
}

void GlobalSnapshotFilterDialog::globalFocusChanged (juce::Component* focusedComponent)
{
    if (! isVisible())
        return;

    if (focusedComponent != nullptr && focusedComponent->getTopLevelComponent() == this)
        hadFocus = true;
    else
        hideUnlessFocusedHere();
}

void GlobalSnapshotFilterDialog::activeWindowStatusChanged()
{
    juce::DialogWindow::activeWindowStatusChanged();

    if (isActiveWindow())
        hadFocus = true;
    else
        hideUnlessFocusedHere();
}

void GlobalSnapshotFilterDialog::visibilityChanged()
{
    juce::DialogWindow::visibilityChanged();
    hadFocus = false;
    stopTimer();
}

void GlobalSnapshotFilterDialog::timerCallback()
{
    hideUnlessFocusedHere();
}
