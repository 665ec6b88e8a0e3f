/*
 * Builds the snapshot tree with a bar of buttons below it and turns clicks into calls on the data
 * module's snapshot list. Five of the six buttons report to buttonClicked, which works on the
 * active snapshot or on the tree's selection; the sixth triggers an application command when there
 * is a command manager. The list is fetched again for each use and is checked for null before a
 * click is acted on. A deletion can finish after a dialog is answered, so it holds weak references
 * and nothing of the panel.
 */
#include "ui/panels/GlobalSnapshotsPanel.h"

#include "app/AppGlobals.h"
#include "app/DataModule.h"
#include "app/SettingsFile.h"
#include "app/SettingsKeys.h"
#include "app/UserDialogs.h"
#include "processors/GlobalSnapshotList.h"
#include "ui/look/IconButton.h"
#include "ui/panels/GlobalSnapshotTree.h"
#include "ui/panels/PanelIcons.h"
#include "ui/shell/FolderItem.h"
#include "ui/shell/LiquidButtonBar.h"
#include "ui/shell/UiComponent.h"

namespace globalsnapshotspanel
{
    // Nothing in the program writes the key; a user may.
    constexpr bool updatesActiveSnapshotByDefault = true;

    std::unique_ptr<IconButton> makeButton (const char* name, const char* tooltip, const char* image)
    {
        auto button = std::make_unique<IconButton> (name, tooltip);
        button->getProperties().set ("test-id", name);
        button->setImages (PanelIcons::create (image).get(), nullptr, nullptr);
        return button;
    }
}

GlobalSnapshotsPanel::GlobalSnapshotsPanel (DataModule& dm)
    : PropertiesPanelBase (dm)
{
    using globalsnapshotspanel::makeButton;

    createButton = makeButton ("createbutton", "", "AddGreen");
    updateButton = makeButton ("updateButton", "Update the active snapshot. \nThis will update the snapshot that was last recalled", "UpdateBlue");
    recallButton = makeButton ("recallButton", "Recall the snapshot selected in the list", "RecallGreen");
    renameButton = makeButton ("renameButton", "Rename the selected snapshot", "Lettering");
    deleteButton = makeButton ("deleteButton", "Delete the selected snapshot", "TrashPink");
    folderButton = makeButton ("folderButton", "Add folder", "FolderGreen");

    tree = std::make_unique<GlobalSnapshotTree> (dataModule);
    tree->setName ("snapshotTree");
    tree->getProperties().set ("test-id", "snapshotTree");
    addAndMakeVisible (*tree);

    buttonBar = std::make_unique<LiquidButtonBar>();
    buttonBar->setName ("buttonBar");
    buttonBar->getProperties().set ("test-id", "buttonBar");
    addAndMakeVisible (*buttonBar);

    for (auto* button : { createButton.get(), updateButton.get(), recallButton.get(), renameButton.get(), deleteButton.get(), folderButton.get() })
    {
        buttonBar->addAndMakeVisible (button);

        // The create button runs its command instead, and buttonClicked has no branch for it.
        if (button != createButton.get())
            button->addListener (this);
    }

    // The tooltip follows the command's description and key.
    if (commandManager != nullptr)
        createButton->setCommandToTrigger (commandManager, UiComponent::addNewGlobalSnapshot, true);

    setSize (200, 200);
}

GlobalSnapshotsPanel::~GlobalSnapshotsPanel()
{
    // The tree and the bar go while the buttons still exist. The bar only shows the buttons; the
    // panel owns them and deletes them afterwards as members.
    tree.reset();
    buttonBar.reset();
}

void GlobalSnapshotsPanel::resized()
{
    const auto w = getWidth(), h = getHeight();
    // At 200 by 200 the tree covers y 2 to 168 and the bar y 169 to 198, which leaves a gap of one
    // pixel between them and a margin of two around both.
    tree->setBounds (2, 2, w - 4, h - 34);
    buttonBar->setBounds (2, h - 31, w - 4, 29);
}

GlobalSnapshot* GlobalSnapshotsPanel::getFirstSelectedSnapshot() const
{
    // With nothing selected, TreeView::getSelectedItem returns null, and that null goes straight
    // on to getSnapshotOf.
    return GlobalSnapshotTree::getSnapshotOf (tree->getSelectedItem (0));
}

void GlobalSnapshotsPanel::buttonClicked (juce::Button* button)
{
    auto* list = dataModule.getGlobalSnapshotList();

    // This check also covers updateSnapshot, which fetches the list again and uses it unchecked.
    if (list == nullptr)
        return;

    if (button == updateButton.get())
    {
        updateSnapshot();
    }
    else if (button == recallButton.get())
    {
        list->recallSnapshot (getFirstSelectedSnapshot());
    }
    else if (button == renameButton.get())
    {
        juce::String name;
        list->renameSnapshot (getFirstSelectedSnapshot(), name);
    }
    else if (button == deleteButton.get())
    {
        deleteSelectedSnapshots();
    }
    else if (button == folderButton.get())
    {
        tree->addFolder ({});
    }
}

void GlobalSnapshotsPanel::updateSnapshot()
{
    auto* list = dataModule.getGlobalSnapshotList();
    // Without settings, or with the key absent, the active snapshot is updated whatever the tree
    // has selected. Only a stored false turns the update to the first selected snapshot.
    const auto activeOne = appSettings == nullptr
                            || appSettings->getBoolValue (SettingsKeys::updateButtonUpdatesActiveSnapshot,
                                                          globalsnapshotspanel::updatesActiveSnapshotByDefault);

    list->updateSnapshot (activeOne ? list->getActiveSnapshot() : getFirstSelectedSnapshot());
}

void GlobalSnapshotsPanel::deleteSelectedSnapshots()
{
    if (tree->getNumSelectedItems() == 0)
        return;

    // Taken before the first removal, which deletes its row; by reference, for an answer that comes later.
    juce::Array<juce::WeakReference<GlobalSnapshot>> selected;

    // Rows without a snapshot are passed over: a folder and two snapshots selected give two
    // references.
    for (int i = 0; i < tree->getNumSelectedItems(); ++i)
        if (auto* snapshot = GlobalSnapshotTree::getSnapshotOf (tree->getSelectedItem (i)))
            selected.add (snapshot);

    // The lambda captures the list and the references by value and not the panel, so it can still
    // run when the panel has gone. Both are tested before each removal, since the list or a
    // snapshot may have been deleted in the meantime.
    const auto removeAll = [list = juce::WeakReference<GlobalSnapshotList> (dataModule.getGlobalSnapshotList()), selected]
    {
        for (auto& snapshot : selected)
            if (list != nullptr && snapshot != nullptr)
                list->removeSnapshot (snapshot.get());
    };

    // A folder first removes the snapshots without asking.
    if (getFirstSelectedSnapshot() == nullptr)
    {
        // When only folders are selected the array is empty, so this removes nothing and the
        // folders stay.
        removeAll();
        return;
    }

    UserDialogs::getCurrent().askOkCancel (UserDialogs::Icon::question, "Delete Global Snapshot",
                                           "Do you want to delete the selected snapshots?",
                                           [removeAll] (bool ok)
                                           {
                                               if (ok)
                                                   removeAll();
                                           });
}
