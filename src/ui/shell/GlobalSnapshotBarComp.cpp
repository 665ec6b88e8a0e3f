/*
 * Shows the active snapshot's name by listening to the snapshot list. Callbacks from the list
 * write the label, start the flasher and keep activeId, against which removals and renames are
 * checked. The buttons never touch this state: they trigger application commands, and the display
 * changes when the list calls back.
 */
#include "ui/shell/GlobalSnapshotBarComp.h"

#include "app/AppGlobals.h"
#include "processors/GlobalSnapshot.h"
#include "processors/GlobalSnapshotList.h"
#include "ui/shell/AppBarImages.h"
#include "ui/shell/UiComponent.h"

GlobalSnapshotBarComp::GlobalSnapshotBarComp (GlobalSnapshotList& list)
    : snapshots (list)
{
    // Child order is paint order: the flasher lies over the section and under the name, so a flash
    // does not cover the text.
    addAndMakeVisible (section);
    addAndMakeVisible (flasher);
    addAndMakeVisible (nameLabel);
    addAndMakeVisible (makeButton);
    addAndMakeVisible (updateButton);

    // Only the two buttons react to the mouse.
    section.setInterceptsMouseClicks (false, false);
    nameLabel.setInterceptsMouseClicks (false, false);
    nameLabel.setFont (18.0f);
    nameLabel.getProperties().set ("test-id", "global-snapshot-name");

    flasher.flashColour = juce::Colour (0xff379bc0);
    // Alpha 0, so the section shows through between flashes.
    flasher.baseColour = juce::Colour (0x00000000);

    updateButton.setImages (AppBarImages::create ("Update").get(), nullptr, nullptr);
    makeButton.setImages (AppBarImages::create ("Plus").get(), nullptr, nullptr);

    if (commandManager != nullptr)
    {
        updateButton.setCommandToTrigger (commandManager, UiComponent::updateActiveGlobalSnapshot, true);
        makeButton.setCommandToTrigger (commandManager, UiComponent::addNewGlobalSnapshot, true);
    }

    // The list is held by reference and must outlive this bar, whose destructor unregisters from
    // it.
    snapshots.addGlobalSnapshotListener (this);
}

GlobalSnapshotBarComp::~GlobalSnapshotBarComp()
{
    snapshots.removeGlobalSnapshotListener (this);
}

void GlobalSnapshotBarComp::resized()
{
    const auto w = getWidth();
    // At 300 by 56, c is 40: the make button starts at x 260, the update button at 220, and both
    // end one pixel above the bottom.
    const auto c = getHeight() - 16;

    section.setBounds (getLocalBounds());
    flasher.setBounds (AppBarSection::getBodyArea (w, getHeight()));
    nameLabel.setBounds (flasher.getBounds());
    makeButton.setBounds (w - c, 15, c, c);
    updateButton.setBounds (w - 2 * c, 15, c, c);
}

void GlobalSnapshotBarComp::showName (const juce::String& name)
{
    nameLabel.setText (name, juce::dontSendNotification);
}

void GlobalSnapshotBarComp::globalSnapshotAdded (GlobalSnapshot* snapshot)
{
    if (snapshot != nullptr)
        showName (snapshot->getName());
}

void GlobalSnapshotBarComp::globalSnapshotRemoved (GlobalSnapshot* snapshot)
{
    // Removing a snapshot other than the active one leaves the label alone.
    if (snapshot != nullptr && snapshot->getId() == activeId)
        showName ({});
}

void GlobalSnapshotBarComp::globalSnapshotsCleared()
{
    showName ({});
    activeId = 0;
}

void GlobalSnapshotBarComp::globalSnapshotRecalled (GlobalSnapshot* snapshot, int)
{
    if (snapshot == nullptr)
        return;

    showName (snapshot->getName());
    // Only a recall makes a snapshot active; adding one changes just the name shown.
    activeId = snapshot->getId();
    flasher.flash();
}

void GlobalSnapshotBarComp::globalSnapshotRenamed (int id, int, const juce::String& name)
{
    // The list also renames a snapshot it has just removed; that one is no longer shown.
    if ((juce::uint32) id == activeId && snapshots.findSnapshotById (activeId) != nullptr)
        showName (name);
}

void GlobalSnapshotBarComp::globalSnapshotUpdated (int)
{
    flasher.flash();
}
