/*
 * Shows one cue list as a tree, reports its selection and keeps its rows fresh. The list is held
 * weakly and its rows hang from a root item owned here, while the base tree view has only a plain
 * pointer to that root; it must be detached before it is deleted. Selection changes made by rows
 * are gathered into one asynchronous message, whereas a new list, a change message or a removal
 * reports at once and cancels the one pending. Every item in the tree must be a CueListUiItem, as
 * the walks cast without checking.
 */
#include "ui/cues/CueListUi.h"
#include "cues/CueList.h"
#include "ui/cues/CueListUiItem.h"

namespace
{
    // Searches the row and everything below it, open or closed. The cue must not be null, because
    // a row without a cue would match it.
    bool showsCue (juce::TreeViewItem& item, const Cue* cue)
    {
        if (static_cast<CueListUiItem&> (item).getCue() == cue)
            return true;

        for (int i = 0; i < item.getNumSubItems(); ++i)
            if (showsCue (*item.getSubItem (i), cue))
                return true;

        return false;
    }

    /** Repaints the shown rows whose cues ask for it, asking every row, shown or not. */
    void repaintRowsThatAsk (juce::TreeViewItem& treeItem)
    {
        auto& item = static_cast<CueListUiItem&> (treeItem);
        auto* cue = item.getCue();

        // A row without a cue ends the walk here, so its sub-rows are not asked either.
        if (cue == nullptr)
            return;

        // Asked whether visible or not: a poll uses up one of the cue's owed refreshes.
        if (cue->needsRepaint() && item.areAllParentsOpen())
            if (auto* row = item.getOwnerView()->getItemComponent (&item))
                row->repaint();

        for (int i = 0; i < item.getNumSubItems(); ++i)
            repaintRowsThatAsk (*item.getSubItem (i));
    }
}

CueListUi::CueListUi()
    : juce::TreeView (juce::String())
{
    setRootItemVisible (false);
    setDefaultOpenness (true);
    setMultiSelectEnabled (true);
    setOpenCloseButtonsVisible (false);
    // As its own key listener the tree sees keys before the base class handles them, including
    // those its child components leave unused.
    addKeyListener (this);
}

CueListUi::~CueListUi()
{
    if (auto* list = cueList.get())
        list->removeChangeListener (this);

    // Detached first, since the base class would otherwise keep a pointer to a deleted root. The
    // pending update is cancelled after this, so one posted by departing rows is dropped too.
    setRootItem (nullptr);
    rootItem.reset();
    selectionListeners.clear();
    cancelPendingUpdate();
    stopTimer();
    removeKeyListener (this);
}

void CueListUi::setCueList (CueList* newList)
{
    // The old list may already be gone, in which case there is nothing to deregister from. Passing
    // the same list again leaves one registration and rebuilds the rows.
    if (auto* old = cueList.get())
        old->removeChangeListener (this);

    cueList = newList;

    if (newList != nullptr)
        newList->addChangeListener (this);

    setEnabled (cueList != nullptr);
    updateRoot (true);

    // The rows went with the old list: an inspector still showing one of its cues must follow.
    sendSelectionChanged();
}

CueList* CueListUi::getCueList() const
{
    // The cast holds because cueList is assigned only in setCueList, which takes a CueList.
    return static_cast<CueList*> (cueList.get());
}

void CueListUi::updateRoot (bool rebuild)
{
    // Each call restarts the interval, so the next poll comes 150 ms after the latest call.
    stopTimer();

    if (auto* list = getCueList())
    {
        // With a root in place and no rebuild, which is the case for change messages, the existing
        // rows are left alone here.
        if (rootItem == nullptr)
        {
            rootItem = std::make_unique<CueListUiItem>();
            rootItem->setCue (list);
        }
        else if (rebuild)
        {
            rootItem->clearSubItems();
            rootItem->setCue (list);
        }

        if (getRootItem() != rootItem.get())
            setRootItem (rootItem.get());
    }
    else
    {
        setRootItem (nullptr);
        rootItem.reset();
    }

    startTimer (pollIntervalMs);
}

juce::Array<Cue*> CueListUi::getSelectedCues() const
{
    juce::Array<Cue*> result;

    for (int i = 0; i < getNumSelectedItems(); ++i)
    {
        auto* item = static_cast<CueListUiItem*> (getSelectedItem (i));
        auto* cue = item->getCue();

        if (cue == nullptr)
            continue;

        // A selected group stands for everything inside it.
        if (item->getNumSubItems() > 0)
            result.removeIf ([cue] (Cue* c) { return CueListUiItem::isInside (c, cue); });

        // With a group G holding A, and C beside it, selecting G, A and C adds G, skips A as
        // inside G, and adds C. Removal relies on this: once G is removed, a separate pointer to A
        // could no longer be used.
        if (std::any_of (result.begin(), result.end(), [cue] (Cue* c) { return CueListUiItem::isInside (cue, c); }))
            continue;

        result.add (cue);
    }

    return result;
}

void CueListUi::setShowMode (bool newShowMode)
{
    // Set before treeHasChanged below, which makes the tree ask the rows for their heights again.
    showMode = newShowMode;

    if (auto* root = getRootItem())
        for (int i = 0; i < root->getNumSubItems(); ++i)
            root->getSubItem (i)->setOpen (false);

    // Group rows change height.
    if (auto* root = getRootItem())
        root->treeHasChanged();
}

void CueListUi::addListener (CueSelectionListener* listener)
{
    selectionListeners.add (listener);
}

void CueListUi::removeListener (CueSelectionListener* listener)
{
    selectionListeners.remove (listener);
}

void CueListUi::sendSelectionChanged()
{
    // This message tells the present selection; one still pending would only repeat it.
    cancelPendingUpdate();
    const auto selected = getSelectedCues();
    selectionListeners.call ([&selected] (CueSelectionListener& l) { l.cueSelectionChanged (selected); });
}

void CueListUi::rowSelectionChanged()
{
    // A move of the selection deselects one row, then selects the next: one message for both.
    triggerAsyncUpdate();
}

void CueListUi::handleAsyncUpdate()
{
    sendSelectionChanged();
}

CueListUiItem* CueListUi::findTopLevelItemForCue (const Cue* cue) const
{
    auto* root = rootItem.get();

    if (root == nullptr || cue == nullptr)
        return nullptr;

    if (root->getCue() == cue)
        return root;

    // For a cue in a group that is itself inside top-level group A, the result is A's row, not the
    // cue's own.
    for (int i = 0; i < root->getNumSubItems(); ++i)
        if (showsCue (*root->getSubItem (i), cue))
            return static_cast<CueListUiItem*> (root->getSubItem (i));

    return nullptr;
}

void CueListUi::scrollToCue (const Cue* cue)
{
    if (auto* item = findTopLevelItemForCue (cue))
        scrollToKeepItemVisible (item);
}

void CueListUi::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff282832));
}

void CueListUi::changeListenerCallback (juce::ChangeBroadcaster*)
{
    updateRoot (false);
    sendSelectionChanged();
}

void CueListUi::deleteSelectedCues()
{
    if (rootItem == nullptr || getNumSelectedItems() == 0)
        return;

    // The answer arrives after this method has returned, and the tree may have been deleted by
    // then.
    juce::Component::SafePointer<CueListUi> safeThis (this);

    juce::AlertWindow::showAsync (juce::MessageBoxOptions().withIconType (juce::MessageBoxIconType::QuestionIcon)
                                      .withTitle (deleteQuestion).withMessage (deleteQuestion)
                                      .withButton ("Yes").withButton ("No"),
                                  [safeThis] (int result)
                                  {
                                      // Zero stands for "No" or a dismissed question.
                                      if (result != 0 && safeThis != nullptr)
                                          safeThis->removeSelectedCues();
                                  });
}

void CueListUi::removeSelectedCues()
{
    // Read again: the list may have changed while the question was open.
    const auto cues = getSelectedCues();
    // Deselected while the rows still exist. The update this posts is cancelled by
    // sendSelectionChanged below, so listeners hear once, after the removal.
    clearSelectedItems();

    // A cue without a parent, such as the list itself, is passed over.
    for (auto* cue : cues)
        if (auto* group = cue->getParent())
            group->removeCue (cue, true);

    sendSelectionChanged();
}

void CueListUi::timerCallback()
{
    if (auto* root = getRootItem())
        repaintRowsThatAsk (*root);

    // The flag is taken, so the view moves once per change and the user can scroll freely in
    // between. Without a next cue, scrollToCue finds no row and the view stays.
    if (auto* list = getCueList(); list != nullptr && list->takeChangedFlag())
        scrollToCue (list->getNextCue());
}

bool CueListUi::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    // Backspace needs Cmd on macOS or Ctrl elsewhere; alone it passes on. The delete keys count as
    // handled even with nothing selected, when no question appears.
    if (key.getKeyCode() == juce::KeyPress::deleteKey
         || (key.getKeyCode() == juce::KeyPress::backspaceKey && key.getModifiers().isCommandDown()))
    {
        deleteSelectedCues();
        return true;
    }

    return false;
}
