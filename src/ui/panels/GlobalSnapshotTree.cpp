/*
 * Shows the snapshot list as rows in folders and passes the user's actions on to that list.
 * Adding, removing, clearing and recalling come back as listener calls, and those calls, not the
 * actions themselves, add and delete the snapshot rows. The tree also serves as the list's folder
 * store, writing and reading the folder layout around the snapshots. Rows, menus and prompts hold
 * snapshots weakly, because many of their answers arrive later. The filter dialog is made once and
 * reused, while each trigger editor is made anew in its own call-out box.
 */
#include "ui/panels/GlobalSnapshotTree.h"

#include "app/DataModule.h"
#include "app/SnapshotFilterIDs.h"
#include "app/UserDialogs.h"
#include "processors/GlobalSnapshot.h"
#include "processors/GlobalSnapshotList.h"
#include "ui/look/IconButton.h"
#include "ui/look/WorkAreaFit.h"
#include "ui/panels/GlobalSnapshotFilterDialog.h"
#include "ui/panels/GlobalSnapshotTriggerEditor.h"
#include "ui/panels/PanelIcons.h"
#include "ui/shell/FolderItem.h"

namespace globalsnapshottree
{
    // Together with flashTicks this sets how long a flash lasts, since both the rows and the
    // countdown step once per tick.
    constexpr int flashTickMs = 100;

    /** A square of the category strip: one filter flag, or a group of flags by its name. */
    struct CategorySquare { const juce::Identifier* flag; const char* group; };

    // Each entry sets exactly one of the two members, and squareColour tests the flag first. The
    // order here is the order on screen from left to right, and paintItem counts on there being 12
    // entries.
    const CategorySquare categorySquares[] =
    {
        { &SnapshotFilterIDs::bypassProcessing, nullptr },
        { nullptr, "Routing" },
        { &SnapshotFilterIDs::pluginGain, nullptr },
        { &SnapshotFilterIDs::audioMute, nullptr },
        { &SnapshotFilterIDs::midiMute, nullptr },
        { nullptr, "SignalChains" },
        { nullptr, "MIDI" },
        { &SnapshotFilterIDs::controllerMap, nullptr },
        { &SnapshotFilterIDs::workspace, nullptr },
        { &SnapshotFilterIDs::viewSet, nullptr },
        { &SnapshotFilterIDs::tempoSync, nullptr },
        { &SnapshotFilterIDs::pluginProgramChunk, nullptr },
    };

    /** Each channel halfway to full, the fraction cut off. */
    juce::Colour halfwayToWhite (juce::Colour c)
    {
        // For example 0x37, or 55, becomes 55 + 200 / 2 = 155. The blue channel 0xc0, or 192,
        // becomes 192 + 31 = 223, as half of 63 is cut to 31.
        const auto half = [] (juce::uint8 v) { return (juce::uint8) (v + (255 - v) / 2); };
        return juce::Colour (half (c.getRed()), half (c.getGreen()), half (c.getBlue()), c.getAlpha());
    }

    /** The square's colour, or nothing for a group state outside 0 to 2. */
    std::optional<juce::Colour> squareColour (const SnapshotFilter& filter, const CategorySquare& square, bool selected)
    {
        using Item = GlobalSnapshotTree::GlobalSnapshotTreeItem;
        // Unselected rows show their squares partly transparent, green more so than red, and
        // selected rows show them in full.
        const auto red = juce::Colour (Item::notRecalledColour).withAlpha ((juce::uint8) (selected ? 0xff : 0xe6));
        const auto green = juce::Colour (Item::recalledColour).withAlpha ((juce::uint8) (selected ? 0xff : 0x80));

        // A single flag is either set, meaning not recalled, or clear. Only a group can be mixed.
        if (square.flag != nullptr)
            return filter.isFlagSet (*square.flag) ? red : green;

        switch (filter.getGroupState (square.group))
        {
            case 0:   return green;
            case 1:   return juce::Colour (Item::mixedColour);
            case 2:   return red;
            default:  return {};
        }
    }

    /** Calls the function on every snapshot row under the item, in folders at any depth. */
    template <typename Function>
    void forEachRow (juce::TreeViewItem& item, Function&& function)
    {
        // Anything that is not a snapshot row is searched further, while a row itself is not
        // entered. The function must not add or remove items, as the loop goes by index.
        for (int i = 0; i < item.getNumSubItems(); ++i)
        {
            auto* sub = item.getSubItem (i);

            if (auto* row = dynamic_cast<GlobalSnapshotTree::GlobalSnapshotTreeItem*> (sub))
                function (*row);
            else
                forEachRow (*sub, function);
        }
    }

    // The listener is registered as a plain reference, so it must live as long as the button does.
    // Here the row's content component is both the listener and the owner of its buttons.
    std::unique_ptr<IconButton> makeRowButton (const juce::String& name, const juce::String& componentName,
                                               const juce::String& icon, juce::Button::Listener& listener)
    {
        auto button = std::make_unique<IconButton> (name, juce::String());
        button->setName (componentName);
        button->getProperties().set ("test-id", componentName);
        // The drawable lives only until the end of this statement.
        button->setImages (PanelIcons::create (icon).get(), nullptr, nullptr);
        button->addListener (&listener);
        return button;
    }
}

//==============================================================================
GlobalSnapshotTree::GlobalSnapshotTree (DataModule& dm)
    : dataModule (dm),
      list (dm.getGlobalSnapshotList()),
      rootFolder (std::make_unique<FolderItem> ("root"))
{
    // A missing list is an error in debug builds. In release builds the tree stays empty, and
    // later uses of the list test for null.
    jassert (list != nullptr);
    // A TreeView does not own its root item, so rootFolder keeps it alive and the destructor has
    // to detach it.
    setRootItem (rootFolder.get());
    rootFolder->setOpen (true);

    if (list != nullptr)
    {
        // Registered before the loop below, which sends the snapshots already there through the
        // same method as later ones.
        list->addGlobalSnapshotListener (this);
        list->setFolderStore (this);

        // The snapshots there already, should the tree come after a project.
        for (int i = 0; i < list->getNumSnapshots(); ++i)
            globalSnapshotAdded (list->getSnapshot (i));
    }

    // Hidden until a row's filter button shows it; its editor reads the user's filter presets and the
    // default filter for new snapshots now.
    filterDialog = std::make_unique<GlobalSnapshotFilterDialog> (dataModule);
    filterDialog->getProperties().set ("window-id", filterDialog->getName());
}

GlobalSnapshotTree::~GlobalSnapshotTree()
{
    // The order matters from here on: no tick or list call may reach the tree while its rows are
    // being taken apart.
    stopTimer();

    if (list != nullptr)
    {
        list->removeGlobalSnapshotListener (this);

        // Cleared only if this tree is still the store, so that another one set since then stays
        // in place.
        if (list->getFolderStore() == this)
            list->setFolderStore (nullptr);
    }

    // The view must let go of the root before the root is deleted. Deleting it then deletes the
    // rows, and each row removes itself from its snapshot's listeners.
    setRootItem (nullptr);
    filterDialog.reset();
    rootFolder.reset();
}

GlobalSnapshot* GlobalSnapshotTree::getSnapshotOf (juce::TreeViewItem* item)
{
    // Gives null for a folder, for a null item and for a row whose snapshot has gone, so callers
    // need only one test.
    auto* row = dynamic_cast<GlobalSnapshotTreeItem*> (item);
    return row != nullptr ? row->getSnapshot() : nullptr;
}

juce::TreeViewItem* GlobalSnapshotTree::findRow (const GlobalSnapshot& snapshot) const
{
    // Rows are matched by the snapshot's id as text, which is what getUniqueName returns. A row
    // whose snapshot has gone has an empty name and can't be found this way, so a row has to be
    // looked up while its snapshot still exists.
    return findItemByUniqueName (rootFolder.get(), juce::String (snapshot.getId()));
}

//==============================================================================
void GlobalSnapshotTree::addFolder (const juce::String& folderName)
{
    addNewFolder (rootFolder.get(), folderName);
}

// Works from the inside out. For a folder with snapshot 1 and a subfolder with snapshot 2,
// snapshot 1 leaves through the list, the subfolder loses snapshot 2 and then itself, and the
// outer folder goes last. The user is asked once at most, because the inner calls pass false.
void GlobalSnapshotTree::deleteFolder (FolderItem* folder, bool askFirst)
{
    if (folder == nullptr)
        return;

    if (askFirst)
    {
        // The folder may be gone or rebuilt by the time the user answers, so the callback looks it
        // up again and does not keep the pointer.
        UserDialogs::getCurrent().askOkCancel (UserDialogs::Icon::question, "Delete folder",
                                               "Do you want to delete the selected folder and all the snapshots inside?",
                                               [tree = SafePointer<GlobalSnapshotTree> (this), findFolder = folder->findAgainLater()] (bool ok)
                                               {
                                                   if (auto* stillThere = findFolder(); ok && tree != nullptr && stillThere != nullptr)
                                                       tree->deleteFolder (stillThere, false);
                                               });
        return;
    }

    // A copy first: each removal deletes its row through globalSnapshotRemoved.
    juce::Array<juce::TreeViewItem*> content;

    for (int i = 0; i < folder->getNumSubItems(); ++i)
        content.add (folder->getSubItem (i));

    // Each step deletes only its own item, so the pointers still to come in the copy stay valid.
    for (auto* item : content)
    {
        if (auto* subFolder = dynamic_cast<FolderItem*> (item))
            deleteFolder (subFolder, false);
        else if (auto* snapshot = getSnapshotOf (item); snapshot != nullptr && list != nullptr)
            list->removeSnapshot (snapshot);
    }

    // The root folder has no parent, so it would be emptied but not removed.
    if (auto* parent = folder->getParentItem())
        parent->removeSubItem (folder->getIndexInParent(), true);
}

// Carries a row's move over to the list. A moved folder changes nothing there, since getSnapshotOf
// gives null for it.
void GlobalSnapshotTree::itemMoved (juce::TreeViewItem* item, int newIndex)
{
    // Restoring the folders puts rows back where they were; the list's order was loaded as saved.
    if (restoringFolders)
        return;

    // The index within the folder is taken as the list position, as the user sees the top level.
    if (auto* snapshot = getSnapshotOf (item); snapshot != nullptr && list != nullptr)
        list->moveSnapshot (snapshot, newIndex);
}

//==============================================================================
void GlobalSnapshotTree::globalSnapshotAdded (GlobalSnapshot* snapshot)
{
    // New rows go to the top level, and the view's item owns them from then on.
    if (snapshot != nullptr)
        rootFolder->addSubItem (new GlobalSnapshotTreeItem (*snapshot, *this));
}

void GlobalSnapshotTree::globalSnapshotRemoved (GlobalSnapshot* snapshot)
{
    if (snapshot == nullptr)
        return;

    // Removing the item from its parent also deletes it, whichever folder it is in.
    if (auto* row = findRow (*snapshot))
        if (auto* parent = row->getParentItem())
            parent->removeSubItem (row->getIndexInParent(), true);
}

void GlobalSnapshotTree::globalSnapshotsChanged()
{
    // No rows are rebuilt: names, active state and filter squares are read from the snapshots
    // while painting.
    repaint();
}

void GlobalSnapshotTree::globalSnapshotsCleared()
{
    // The folders go together with the rows.
    rootFolder->clearSubItems();
}

void GlobalSnapshotTree::globalSnapshotRecalled (GlobalSnapshot* snapshot, int)
{
    // Without the selection, an active row is painted in its plain blue and not in the lighter
    // shade for selected rows.
    clearSelectedItems();

    if (snapshot != nullptr)
        if (auto* row = findRow (*snapshot))
            scrollToKeepItemVisible (row);
}

//==============================================================================
void GlobalSnapshotTree::writeFolders (juce::ValueTree& section)
{
    rootFolder->writeToTree (section);
}

void GlobalSnapshotTree::readFolders (const juce::ValueTree& section)
{
    // While this is set, itemMoved leaves the list alone. The setter puts the old value back on
    // leaving the scope, however that happens.
    const juce::ScopedValueSetter<bool> restoring (restoringFolders, true);
    rootFolder->readFromTree (section, rootFolder.get());
}

//==============================================================================
void GlobalSnapshotTree::startFlashing()
{
    // A second flash while one is running starts the full count again, so the timer lasts until
    // the latest row has finished. Rows that began earlier are not set back.
    repaintCountdown = GlobalSnapshotTreeItem::flashTicks;
    startTimer (globalsnapshottree::flashTickMs);
}

void GlobalSnapshotTree::timerCallback()
{
    // All rows advance on the one timer, before the repaint, so the new flash value is what gets
    // drawn.
    globalsnapshottree::forEachRow (*rootFolder, [] (GlobalSnapshotTreeItem& row) { row.advanceFlash(); });
    repaint();

    // Compares first and then counts down, so a start value of 3 gives three ticks: 3, 2 and 1,
    // with the stop on the last.
    if (repaintCountdown-- <= 1)
        stopTimer();
}

//==============================================================================
juce::PopupMenu GlobalSnapshotTree::createRowMenu() const
{
    juce::PopupMenu menu;
    menu.addItem (renameRowItem, "Rename Snapshot");
    menu.addItem (copyFilterRowItem, "Copy Snapshot Filter");
    // Greyed out until a filter has been copied, and again once the snapshot it came from is
    // deleted.
    menu.addItem (pasteFilterRowItem, "Paste Snapshot Filter", copiedFilterSource != nullptr);
    menu.addItem (updateRowItem, "Update Snapshot");
    menu.addItem (recallRowItem, "Recall Snapshot");
    menu.addItem (deleteRowItem, "Delete Snapshot");
    return menu;
}

void GlobalSnapshotTree::performRowMenuItem (GlobalSnapshot* snapshot, int itemId)
{
    // Handled before the null tests, as it needs no list. With a null snapshot it clears the
    // earlier choice.
    if (itemId == copyFilterRowItem)
    {
        // Only the source snapshot is remembered, not its filter. Edits made to the source between
        // copying and pasting are therefore pasted too.
        copiedFilterSource = snapshot;
        return;
    }

    if (snapshot == nullptr || list == nullptr)
        return;

    switch (itemId)
    {
        case renameRowItem:
        {
            juce::String name;
            list->renameSnapshot (snapshot, name);
            break;
        }

        case pasteFilterRowItem:
            // The source may have been deleted after the menu was built, in which case nothing is
            // pasted.
            if (auto* source = copiedFilterSource.get())
                snapshot->getFilter().setFilterTree (source->getFilter().getFilterTree());
            break;

        case updateRowItem:
            list->updateSnapshot (snapshot);
            break;

        case recallRowItem:
            list->recallSnapshot (snapshot);
            break;

        case deleteRowItem:
            // The question is answered later, so the list and the snapshot are held weakly and
            // both are tested before the removal. The row then goes through globalSnapshotRemoved.
            UserDialogs::getCurrent().askOkCancel (UserDialogs::Icon::question, "Delete Global Snapshot",
                                                   "Do you want to delete the snapshot " + snapshot->getName() + "?",
                                                   [owner = juce::WeakReference<GlobalSnapshotList> (list),
                                                    deleted = juce::WeakReference<GlobalSnapshot> (snapshot)] (bool ok)
                                                   {
                                                       if (ok && owner != nullptr && deleted != nullptr)
                                                           owner->removeSnapshot (deleted.get());
                                                   });
            break;

        // Also takes the 0 that a menu reports when it is dismissed without a choice.
        default:
            break;
    }
}

void GlobalSnapshotTree::showFilterDialog (juce::WeakReference<GlobalSnapshot> snapshot)
{
    auto& dialog = *filterDialog;
    // Set before the window appears, so it does not come up with the filter of the snapshot edited
    // before. When the window is already open it simply changes over to this snapshot.
    dialog.getEditor().setSnapshot (snapshot);
    dialog.setVisible (true);
    dialog.repaint();

    // Left of the tree, or right of it where the left has no room; kept on the screen, above its foot.
    const auto treeOnScreen = getScreenBounds();
    // With a dialog 450 wide and the tree at x 600, it opens at 150. With the tree at 455 it would
    // open at 5, which is within the limit of 9, so it goes to the tree's right edge.
    auto x = treeOnScreen.getX() - dialog.getWidth();

    if (x <= 9)
        x = treeOnScreen.getRight();

    dialog.setTopLeftPosition (x, treeOnScreen.getY());
    WorkAreaFit::fitOnScreen (dialog);
    // Asks for the keyboard focus as well. The dialog hides itself on losing the focus only after
    // it has once had it.
    dialog.toFront (true);
}

void GlobalSnapshotTree::showTriggerEditor (juce::WeakReference<GlobalSnapshot> snapshot, juce::Rectangle<int> screenArea)
{
    // The box takes over the editor and deletes itself when dismissed. As it has no parent
    // component, the area must be in screen coordinates.
    auto& box = juce::CallOutBox::launchAsynchronously (std::make_unique<GlobalSnapshotTriggerEditor> (snapshot, dataModule), screenArea, nullptr);
    box.getProperties().set ("window-id", GlobalSnapshotTriggerEditor::windowId);
}

//==============================================================================
GlobalSnapshotTree::GlobalSnapshotTreeItem::GlobalSnapshotTreeItem (GlobalSnapshot& s, GlobalSnapshotTree& owner)
    : snapshot (&s), tree (owner)
{
    // The row listens to its snapshot directly, apart from the tree's listening to the list, and
    // changeListenerCallback turns the message into a flash.
    s.addChangeListener (this);
}

GlobalSnapshotTree::GlobalSnapshotTreeItem::~GlobalSnapshotTreeItem()
{
    // When the snapshot went first there is nothing to unregister from.
    if (auto* s = snapshot.get())
        s->removeChangeListener (this);
}

juce::String GlobalSnapshotTree::GlobalSnapshotTreeItem::getUniqueName() const
{
    auto* s = snapshot.get();
    return s != nullptr ? juce::String (s->getId()) : juce::String();
}

std::unique_ptr<juce::Component> GlobalSnapshotTree::GlobalSnapshotTreeItem::createItemComponent()
{
    // The view may create and delete this component as rows scroll in and out, so it gets only
    // references and holds no state of the row.
    return std::make_unique<GlobalSnapItemContent> (snapshot, tree);
}

void GlobalSnapshotTree::GlobalSnapshotTreeItem::itemDoubleClicked (const juce::MouseEvent&)
{
    if (auto* s = snapshot.get(); s != nullptr && tree.getList() != nullptr)
        tree.getList()->recallSnapshot (s);
}

juce::var GlobalSnapshotTree::GlobalSnapshotTreeItem::getDragSourceDescription()
{
    // The same text for each row: it tells a drop target the kind of item, not which snapshot it
    // is.
    return "GlobalSnapshotTreeItem";
}

void GlobalSnapshotTree::GlobalSnapshotTreeItem::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // The snapshot captured the present state.
    flash = flashTicks;
    tree.repaint();
    // Setting the row's own counter is not enough, as only the tree's timer counts it down.
    tree.startFlashing();
}

void GlobalSnapshotTree::GlobalSnapshotTreeItem::paintItem (juce::Graphics& g, int width, int height)
{
    const auto* s = snapshot.get();

    if (s == nullptr)
        return;

    const auto selected = isSelected();
    // Three layers of choice follow, each replacing the one before: selection, then the active
    // state, then a running flash.
    auto colour = juce::Colour (selected ? 0xffa9b3c2 : 0xff282828);

    if (s->isActive())
        colour = selected ? globalsnapshottree::halfwayToWhite (juce::Colour (0xff379bc0)) : juce::Colour (0xff379bc0);

    if (flash > 0)
    {
        // Full for the first ticks, then fading out over the last three.
        const auto alpha = flash >= 4 ? 255 : juce::roundToInt (flash * 0.25 * 255.0);
        colour = juce::Colour (recalledColour).withAlpha ((juce::uint8) alpha);
    }

    g.fillAll (colour);

    // Leaves room on the right for the three buttons. A row 200 wide and 30 high gives (200 - 37.5
    // - 12) / 12, cut to 12, so the last square ends at 144 and the filter button starts at 146.
    const auto pitch = (int) ((width - 1.25 * height - 12) / 12);
    juce::Colour outline (0xff000000);

    for (int k = 0; k < 12; ++k)
    {
        // Two pixels less than the pitch, which leaves a gap between neighbours. The strip takes
        // the foot of the row, below the name.
        const juce::Rectangle<int> square (k * pitch + 2, height - 7, pitch - 2, 6);

        // For an unknown group state there is no fill, and the square shows just its outline over
        // the row's colour.
        if (const auto fill = globalsnapshottree::squareColour (s->getFilter(), globalsnapshottree::categorySquares[k], selected))
        {
            g.setColour (*fill);
            g.fillRect (square);
        }

        g.setColour (outline);
        g.drawRect (square, 1);
    }

    g.setColour (selected ? juce::Colours::black : juce::Colours::white);
    // The lower limit keeps the font height above zero even for a row without height.
    g.setFont (juce::jlimit (0.1f, 10000.0f, (float) height * 0.5f));
    g.drawText (s->getName(), 5, 1, width, height / 2, juce::Justification::centredLeft, true);
}

//==============================================================================
GlobalSnapshotTree::GlobalSnapshotTreeItem::GlobalSnapItemContent::GlobalSnapItemContent (juce::WeakReference<GlobalSnapshot> s,
                                                                                          GlobalSnapshotTree& owner)
    : filterButton (globalsnapshottree::makeRowButton ("filter", "filterButton", "FunnelGreen", *this)),
      optionsButton (globalsnapshottree::makeRowButton ("options", "options", "Cogwheel", *this)),
      midiButton (globalsnapshottree::makeRowButton ("MIDI", "Midi", "MidiBlue", *this)),
      snapshot (s),
      tree (&owner)
{
    // The row outside the buttons belongs to the tree: selection, drags and double clicks.
    setInterceptsMouseClicks (false, true);

    for (auto* button : { filterButton.get(), optionsButton.get(), midiButton.get() })
        addAndMakeVisible (button);
}

GlobalSnapshotTree::GlobalSnapshotTreeItem::GlobalSnapItemContent::~GlobalSnapItemContent() = default;

void GlobalSnapshotTree::GlobalSnapshotTreeItem::GlobalSnapItemContent::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    // A row 30 high gives 30 / 2.2 + 4, cut to 17. At a width of 200 the buttons then start at
    // 146, 164 and 182, in the order filter, MIDI, options. The strip in paintItem has to stay
    // clear of the first.
    const auto b = (int) (h / 2.2 + 4);

    filterButton->setBounds (w - 3 * b - 3, 1, b, h - 2);
    midiButton->setBounds (w - 2 * b - 2, 1, b, h - 2);
    optionsButton->setBounds (w - b - 1, 1, b, h - 2);
}

void GlobalSnapshotTree::GlobalSnapshotTreeItem::GlobalSnapItemContent::buttonClicked (juce::Button* button)
{
    if (tree == nullptr)
        return;

    if (button == filterButton.get())
    {
        tree->showFilterDialog (snapshot);
    }
    else if (button == midiButton.get())
    {
        // The area is as wide as the whole tree but only as high as the row's buttons, so the box
        // points at the row and opens outside the tree where there is room. The options button can
        // stand in for the MIDI button, as resized gives both the same top and height.
        const auto treeArea = tree->getScreenBounds();
        const auto buttonArea = optionsButton->getScreenBounds();
        tree->showTriggerEditor (snapshot, { treeArea.getX(), buttonArea.getY(), treeArea.getWidth(), buttonArea.getHeight() });
    }
    else if (button == optionsButton.get())
    {
        // The callback takes the tree and the snapshot reference but not this component, which may
        // be gone when the choice comes. A snapshot deleted meanwhile arrives as null, which
        // performRowMenuItem accepts.
        tree->createRowMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (optionsButton.get()),
                                             [owner = tree, chosen = snapshot] (int itemId)
                                             {
                                                 if (owner != nullptr)
                                                     owner->performRowMenuItem (chosen.get(), itemId);
                                             });
    }
}
