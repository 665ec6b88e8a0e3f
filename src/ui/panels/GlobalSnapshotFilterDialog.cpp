#include "ui/panels/GlobalSnapshotFilterDialog.h"

GlobalSnapshotFilterDialog::GlobalSnapshotFilterDialog (DataModule& dataModule)
    : juce::DialogWindow ("Global Snapshot Filter", juce::Colour (backgroundColour), true, true, 1.0f),
      editor (nullptr, dataModule)
{
    setContentNonOwned (&editor, true);
    setResizable (false, false);
}

GlobalSnapshotFilterDialog::~GlobalSnapshotFilterDialog()
{
    clearContentComponent();
}

void GlobalSnapshotFilterDialog::closeButtonPressed()
{
    setVisible (false);
}

void GlobalSnapshotFilterDialog::activeWindowStatusChanged()
{
    juce::DialogWindow::activeWindowStatusChanged();

    if (! isActiveWindow())
        setVisible (false);
}
