/*
 * Keeps one row of the cue tree in step with its cue, through a weak reference and the cue's
 * change messages. Giving a row its cue builds the rows below it recursively, and a later change
 * in a group's member count builds them again. Drops are sorted by source into new cues, which go
 * through insertNewCue(), and existing cues, which go through moveOrCopyCues(). Clicks, the menu
 * and selection changes are passed on to the owning tree, so a row outside a tree ignores them.
 */
#include "ui/cues/CueListUiItem.h"
#include "cues/AudioCue.h"
#include "cues/CueList.h"
#include "cues/GlobalSnapshotCue.h"
#include "cues/PluginSnapshotCue.h"
#include "app/ListRowTexts.h"
#include "processors/PluginSnapshot.h"
#include "ui/cues/CueFactory.h"
#include "ui/cues/CueListToolItem.h"
#include "ui/cues/CueListUi.h"
#include "ui/cues/CueListUiItemContent.h"
#include "ui/cues/GlobalSnapshotDragSource.h"
#include "ui/look/AskForName.h"
#include "ui/plugins/ProcessorSnapshotComp.h"

namespace
{
    const juce::String globalSnapshotRowDescription ("GlobalSnapshotTreeItem");

    bool isAudioFile (const juce::String& path)
    {
        // Judges by the extension alone, ignoring case, so "Intro.WAV" passes; the file is not
        // opened here.
        return juce::File (path).hasFileExtension ("wav;aif;aiff;mp3;flac");
    }

    // Makes a cue for the dragged plug-in snapshot row. The caller owns the result, which comes
    // back without a plug-in or snapshot when the source is some other component.
    Cue* createPluginSnapshotCue (juce::Component* source)
    {
        auto* cue = new PluginSnapshotCue();

        if (auto* row = dynamic_cast<ProcessorSnapshotComp::SnapshotListItem*> (source))
        {
            cue->setPluginId (row->processorId);
            cue->updateDefaultName();
            cue->sendChangeMessage();
            cue->setSnapshot (dynamic_cast<PluginSnapshot*> (row->snapshot.get()));
        }

        return cue;
    }

    Cue* createGlobalSnapshotCue (juce::Component* source)
    {
        auto* cue = new GlobalSnapshotCue();

        // The drag's source component is the whole tree view, so the dragged row has to be found
        // through the selection. With several rows selected, the first one counts.
        if (auto* tree = dynamic_cast<juce::TreeView*> (source))
            if (auto* row = dynamic_cast<GlobalSnapshotDragSource*> (tree->getSelectedItem (0)))
                cue->setGlobalSnapshot (row->getDraggedGlobalSnapshot());

        return cue;
    }
}

CueListUiItem::CueListUiItem() = default;

// The cue may be gone before its row. The weak reference is then null and there is no listener
// left to remove.
CueListUiItem::~CueListUiItem()
{
    if (auto* c = cue.get())
        c->removeChangeListener (this);
}

bool CueListUiItem::isInside (const Cue* cue, const Cue* group)
{
    // The walk starts at the parent, so a cue is not inside itself. Callers that must rule that
    // case out compare the two cues as well.
    for (auto* p = cue->getParent(); p != nullptr; p = p->getParent())
        if (p == group)
            return true;

    return false;
}

Cue* CueListUiItem::getCue() const
{
    return cue.get();
}

CueListUi* CueListUiItem::getTree() const
{
    return dynamic_cast<CueListUi*> (getOwnerView());
}

void CueListUiItem::setCue (Cue* newCue)
{
    // The old cue must lose this listener before the reference is replaced, since afterwards the
    // row can no longer reach it.
    if (auto* old = cue.get())
        old->removeChangeListener (this);

    cue = newCue;

    if (newCue != nullptr)
        newCue->addChangeListener (this);

    repaintRow();
    rebuildSubItems();
}

void CueListUiItem::repaintRow()
{
    // A row below a closed parent is not on show, so there is nothing to repaint.
    if (auto* view = getOwnerView(); view != nullptr && areAllParentsOpen())
        if (auto* row = view->getItemComponent (this))
            row->repaint();
}

// Looks at the rows below the item at any depth, but not at the item itself.
bool CueListUiItem::hasSelectedRowInside (const juce::TreeViewItem& item)
{
    for (int i = 0; i < item.getNumSubItems(); ++i)
        if (item.getSubItem (i)->isSelected() || hasSelectedRowInside (*item.getSubItem (i)))
            return true;

    return false;
}

void CueListUiItem::rebuildSubItems()
{
    // Clearing the rows deletes them along with their open and selected state, so that state is
    // taken from the whole view first. It finds its way back to the new rows through
    // getUniqueName().
    std::unique_ptr<juce::XmlElement> openness;

    if (auto* view = getOwnerView())
        openness = view->getOpennessState (false);

    if (auto* group = dynamic_cast<CueGroup*> (cue.get()))
    {
        clearSubItems();

        for (int i = 0; i < group->getNumChildren(); ++i)
        {
            auto* child = new CueListUiItem();
            // The child gets its cue before it joins the tree. It has no owner view yet, so the
            // nested rebuilds skip saving and restoring, and only the outermost call does that
            // work.
            child->setCue (group->getChild (i));
            addSubItem (child);
        }
    }

    // The second argument brings the selection back as well as the open rows.
    if (openness != nullptr)
        getOwnerView()->restoreOpennessState (*openness, true);
}

bool CueListUiItem::mightContainSubItems()
{
    auto* c = cue.get();
    return c != nullptr && c->isGroup();
}

juce::String CueListUiItem::getUniqueName() const
{
    // The cue's uid, unlike its name or position, lets a rebuilt or reopened tree match its saved
    // open rows to the same cues.
    auto* c = cue.get();
    return c != nullptr ? juce::String (c->getUid()) : juce::String ("No Cue");
}

int CueListUiItem::getItemHeight() const
{
    auto* c = cue.get();

    if (c == nullptr)
        return 20;

    if (! c->isGroup())
        return 30;

    // A group row is 63 high in show mode and 35 otherwise, also when it is not in a tree yet.
    // Other cues take 30 in both modes.
    auto* tree = getTree();
    return tree != nullptr && tree->isShowMode() ? 63 : 35;
}

std::unique_ptr<juce::Component> CueListUiItem::createItemComponent()
{
    return std::make_unique<CueListUiItemContent> (*this);
}

void CueListUiItem::itemClicked (const juce::MouseEvent& e)
{
    auto* tree = getTree();

    if (tree == nullptr)
        return;

    // The rows draw their own open/closed mark in the indent.
    if (e.mods.isLeftButtonDown())
    {
        if (e.x < tree->getIndentSize())
            setOpen (! isOpen());
    }
    else if (e.mods.isRightButtonDown() || e.mods.isCtrlDown())
    {
        showMenu();
    }

    tree->sendSelectionChanged();
}

void CueListUiItem::itemSelectionChanged (bool)
{
    if (auto* tree = getTree())
        tree->rowSelectionChanged();
}

void CueListUiItem::showMenu()
{
    juce::PopupMenu menu;
    menu.addItem (setNextItem, "Set as next cue");
    menu.addItem (renameItem, "Rename Cue");
    menu.addItem (removeItem, "Remove Cue");
    menu.addItem (expandAllItem, "Expand all cues");
    menu.addItem (contractAllItem, "Contract all cues");

    // The menu returns at once and answers later. A rebuild may have deleted this row by then, so
    // the callback checks a weak reference before it touches anything.
    juce::WeakReference<CueListUiItem> safeThis (this);

    menu.showMenuAsync (juce::PopupMenu::Options().withMousePosition(), [safeThis] (int result)
    {
        auto* item = safeThis.get();

        if (item == nullptr || item->getTree() == nullptr)
            return;

        // Kept apart from the item, because removing cues can take this row away too; after the
        // switch only the tree is used.
        auto* tree = item->getTree();

        switch (result)
        {
            case setNextItem:
                if (auto* list = tree->getCueList(); list != nullptr && item->getCue() != nullptr)
                {
                    list->setNextCue (item->getCue());
                    tree->scrollToCue (item->getCue());
                }
                break;

            case renameItem:      item->renameCue(); break;
            // Acts on the tree's whole selection, not just on the row that was clicked.
            case removeItem:      tree->deleteSelectedCues(); break;
            case expandAllItem:   item->setTopLevelOpenness (true); break;
            case contractAllItem: item->setTopLevelOpenness (false); break;
            // Closing the menu without a choice gives 0, which ends here without a selection
            // message.
            default:              return;
        }

        tree->sendSelectionChanged();
    });
}

void CueListUiItem::renameCue()
{
    auto* c = cue.get();

    if (c == nullptr)
        return;

    // The name box holds the cue weakly and not the row, so renaming still works when the rows are
    // rebuilt meanwhile and does nothing when the cue is deleted.
    juce::WeakReference<Cue> target (c);

    askForNameAsync ("Rename Cue", "New name:", c->getDisplayName(), [target] (const juce::String& name)
    {
        // An empty name shows the default name again.
        if (auto* renamed = target.get())
            renamed->setCueName (name);
    });
}

void CueListUiItem::setTopLevelOpenness (bool open)
{
    // Reaches the rows directly below the root, whichever row the menu was opened on. Groups
    // nested deeper keep their own state.
    if (auto* root = getOwnerView()->getRootItem())
        for (int i = 0; i < root->getNumSubItems(); ++i)
            root->getSubItem (i)->setOpen (open);
}

void CueListUiItem::itemDoubleClicked (const juce::MouseEvent&)
{
    if (auto* tree = getTree())
        if (auto* list = tree->getCueList(); list != nullptr && cue != nullptr)
            list->fireCue (cue.get(), true);
}

bool CueListUiItem::isInterestedInDragSource (const juce::DragAndDropTarget::SourceDetails& details)
{
    const auto description = details.description.toString();

    if (description == CueListToolItem::dragDescription || description == dragDescription)
    {
        // New cue types and dragged rows need a group, or a cue that says it takes cues. Snapshots
        // are accepted on any row, and insertNewCue() then finds the place.
        auto* c = cue.get();
        return c != nullptr && (c->isGroup() || c->acceptsDroppedCues());
    }

    return description == ListRowTexts::pluginSnapshotListItem || description == globalSnapshotRowDescription;
}

void CueListUiItem::itemDropped (const juce::DragAndDropTarget::SourceDetails& details, int insertIndex)
{
    // Onto the middle of a group row: to the end of its members.
    if (insertIndex == 0 && details.localPosition.y > getItemHeight())
        insertIndex = getNumSubItems();

    auto* source = details.sourceComponent.get();
    const auto description = details.description.toString();

    // A factory is known by its type, before any description is compared.
    if (auto* factory = dynamic_cast<CueFactory*> (source))
    {
        insertNewCue (factory->createCue(), insertIndex);
        return;
    }

    if (description == ListRowTexts::pluginSnapshotListItem)
    {
        insertNewCue (createPluginSnapshotCue (source), insertIndex);
        return;
    }

    if (description == globalSnapshotRowDescription)
    {
        insertNewCue (createGlobalSnapshotCue (source), insertIndex);
        return;
    }

    if (description != dragDescription)
        return;

    auto* sourceTree = dynamic_cast<CueListUi*> (source);

    if (sourceTree == nullptr)
        return;

    // The keys are read at the moment of the drop, so what is held on release decides between move
    // and copy.
    const auto mods = juce::ModifierKeys::currentModifiers;
    moveOrCopyCues (sourceTree->getSelectedCues(), cue.get(), insertIndex, mods.isCommandDown() || mods.isCtrlDown());

    // A move within one group changes no member count, so no group message rebuilds the rows.
    if (sourceTree == getOwnerView())
        rebuildSubItems();
}

bool CueListUiItem::insertNewCue (Cue* newCue, int index)
{
    // Holds the cue through every early return, so a false result means it has been deleted. Each
    // successful path releases it to the group that takes it.
    std::unique_ptr<Cue> owned (newCue);
    auto* c = cue.get();

    if (owned == nullptr || c == nullptr)
        return false;

    auto* group = dynamic_cast<CueGroup*> (c);

    // The cast of a null group gives a null list, so a plain cue falls through to the parent
    // lookup below.
    if (auto* list = dynamic_cast<CueList*> (group); list != nullptr && ! list->acceptsActions() && ! owned->isGroup())
    {
        // An action dropped onto the list itself gets a group of its own, one place below the index,
        // numbered by the list for that place. Each step sends its change message.
        auto* wrapper = new CueGroup();
        wrapper->setCueNumber (juce::String (index));
        list->insertCue (wrapper, index + 1, true);
        // For an action dropped at index 2, the new group goes in at 3 and is called "Cue 3".
        wrapper->setCueName ("Cue " + juce::String (index + 1));
        wrapper->insertCue (owned.release(), index, true);
        return true;
    }

    // A cue that is no group cannot hold the new one, so its parent group takes it. Without a
    // parent there is no place.
    if (group == nullptr)
        group = c->getParent();

    if (group == nullptr)
        return false;

    group->insertCue (owned.release(), index, true);
    return true;
}

void CueListUiItem::moveOrCopyCues (const juce::Array<Cue*>& cues, Cue* target, int index, bool copy)
{
    auto* group = dynamic_cast<CueGroup*> (target);

    if (group == nullptr)
        return;

    // Last first, each at the same index, so they arrive in their order.
    for (int i = cues.size(); --i >= 0;)
    {
        auto* c = cues.getUnchecked (i);

        // A cue without a parent has no group to leave. A cue that is the target, or holds the
        // target somewhere below it, would end up inside itself and close the parent chain into a
        // loop.
        if (c->getParent() == nullptr || c == target || isInside (target, c))
            continue;

        if (copy)
        {
            auto* placed = c->clone();
            group->insertCue (placed, index, true);
            placed->sendChangeMessage();
        }
        else
        {
            group->moveCueHere (c, index);
        }
    }
}

void CueListUiItem::filesDropped (const juce::StringArray& files, int insertIndex)
{
    for (const auto& path : files)
    {
        if (! isAudioFile (path))
            continue;

        auto* audioCue = new AudioCue();

        // On failure the cue has already been deleted, so the pointer must not be used again.
        if (! insertNewCue (audioCue, insertIndex))
            continue;

        // The data module comes from the list, which the cue can name only once it has been
        // inserted. That is why the file is set last.
        if (auto* list = audioCue->findList())
            audioCue->setAudioFile (list->getDataModule(), path);
    }
}

void CueListUiItem::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // Comparing counts keeps frequent messages cheap: a group with 3 rows and 4 members is
    // rebuilt, while a new name or state only repaints the row.
    if (auto* c = cue.get(); c != nullptr && c->isGroup() && c->getNumChildren() != getNumSubItems())
    {
        // Has to be asked before the rebuild, which deletes the rows that knew whether they were
        // selected.
        const auto hadSelectedRow = hasSelectedRowInside (*this);
        rebuildSubItems();

        // A member removed elsewhere (another view of the same list) may be the cue inspected, whose
        // pages would go on pointing into it: the inspector follows the rows, whose selection went.
        if (auto* tree = getTree(); tree != nullptr && hadSelectedRow)
            tree->rowSelectionChanged();
    }

    repaintRow();
}
