#include "ui/panels/GlobalSnapshotFilterDialog.h"

#include "ui/look/MakeToolWindow.h"

GlobalSnapshotFilterDialog::GlobalSnapshotFilterDialog (DataModule& dataModule)
    : juce::DialogWindow ("Global Snapshot Filter", juce::Colour (backgroundColour), true, true, 1.0f),
      editor (nullptr, dataModule)
{
    setContentNonOwned (&editor, true);
    setResizable (false, false);

    // It floats beside the main window's tree; a plain window would go behind the main window at the
    // next click there.
    makeToolWindow (*this);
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

void GlobalSnapshotFilterDialog::globalFocusChanged (juce::Component* focusedComponent)
{
    if (focusedComponent == nullptr || ! isVisible())
        return;

    if (focusedComponent->getTopLevelComponent() == this)
        hadFocus = true;
    else if (hadFocus)
        setVisible (false);
}

void GlobalSnapshotFilterDialog::activeWindowStatusChanged()
{
    juce::DialogWindow::activeWindowStatusChanged();

    if (isActiveWindow())
        hadFocus = true;
}

void GlobalSnapshotFilterDialog::visibilityChanged()
{
    juce::DialogWindow::visibilityChanged();
    hadFocus = false;
}
