#include "ui/panels/PluginNavigatorList.h"

#include "app/DataModule.h"
#include "app/UserDialogs.h"
#include "processors/ProcessorChain.h"
#include "processors/ProcessorManager.h"
#include "ui/panels/PluginNavigatorFolder.h"
#include "ui/panels/PluginNavigatorItem.h"
#include "ui/plugins/PluginWindowManager.h"

namespace
{
    /** Chain rows first, in ascending chain-view order; the other entries after them in any order. */
    struct ChainViewOrderSorter
    {
        static int rank (juce::TreeViewItem* entry)
        {
            if (auto* row = dynamic_cast<PluginNavigatorList::PluginNavigatorItem*> (entry); row != nullptr && row->chain != nullptr)
                return row->chain->getViewOrder();

            return std::numeric_limits<int>::max();
        }

        static int compareElements (juce::TreeViewItem* first, juce::TreeViewItem* second)
        {
            const auto a = rank (first), b = rank (second);
            return a < b ? -1 : (a > b ? 1 : 0);
        }
    };
}

PluginNavigatorList::PluginNavigatorList (PluginWindowManager& windows, DataModule& dm)
    : windowManager (windows), dataModule (dm),
      rootFolder (std::make_unique<PluginNavigatorFolder> ("PluginNavigatorList"))
{
    // A fixed id keeps the root's name, which stored selections start with, the same in every run.
    rootFolder->idInt = 0;
    rootFolder->setLinesDrawnForSubItems (false);
    setRootItem (rootFolder.get());

    windowManager.getSelection().addChangeListener (this);
}

PluginNavigatorList::~PluginNavigatorList()
{
    stopTimer();
    setRootItem (nullptr);
    windowManager.getSelection().removeChangeListener (this);
    pendingOpenness.reset();
    rootFolder.reset();
}

//==============================================================================
void PluginNavigatorList::addProcessor (std::shared_ptr<VmProcessorBase> processor)
{
    if (processor == nullptr)
        return;

    auto* row = new PluginNavigatorItem (processor, windowManager);

    if (processor->isInChain())
    {
        if (auto* chainRow = findItem (rootFolder.get(), processor->getChainId()))
        {
            chainRow->addSubItem (row);
            chainRow->setOpen (true);
            return;
        }
    }

    rootFolder->addSubItem (row);
}

void PluginNavigatorList::removeProcessor (const VmProcessorBase& processor)
{
    if (auto* row = findItem (rootFolder.get(), processor.getUid()))
        if (auto* parent = row->getParentItem())
            parent->removeSubItem (row->getIndexInParent(), true);
}

PluginNavigatorList::PluginNavigatorItem* PluginNavigatorList::findItem (juce::TreeViewItem* start, juce::uint32 uid)
{
    if (start == nullptr)
        return nullptr;

    for (int i = 0; i < start->getNumSubItems(); ++i)
    {
        auto* entry = start->getSubItem (i);

        if (auto* row = dynamic_cast<PluginNavigatorItem*> (entry))
        {
            if (row->getUid() == uid)
                return row;

            if (! row->isChainRow())
                continue;
        }

        if (auto* found = findItem (entry, uid))
            return found;
    }

    return nullptr;
}

void PluginNavigatorList::sortTopLevel()
{
    ChainViewOrderSorter sorter;
    rootFolder->sortSubItems (sorter);
    rootFolder->treeHasChanged();
}

//==============================================================================
juce::String PluginNavigatorList::getOpennessText() const
{
    if (auto state = getOpennessState (true))
        return state->toString();

    return {};
}

void PluginNavigatorList::restoreOpennessLater (const juce::String& opennessText)
{
    // Stored in a project file: text that is not a stored openness restores nothing.
    auto state = juce::parseXML (opennessText);

    if (state == nullptr)
        return;

    pendingOpenness = std::move (state);
    startTimer (restoreDelayMs);
}

void PluginNavigatorList::timerCallback()
{
    stopTimer();

    if (pendingOpenness != nullptr)
        restoreOpennessState (*pendingOpenness, true);

    pendingOpenness.reset();
}

//==============================================================================
void PluginNavigatorList::mouseDown (const juce::MouseEvent& e)
{
    if (! e.mods.isRightButtonDown())
        return;

    juce::PopupMenu menu;
    menu.addItem (addNewChainItem, "Add New Chain");
    menu.addItem (addNewPluginItem, "Add New Plugin");

    // Where the list is as the menu opens: the plug-in menu opens beside it.
    const auto area = getScreenBounds();

    menu.showMenuAsync ({}, [safeThis = juce::Component::SafePointer<PluginNavigatorList> (this), area] (int chosen)
    {
        if (safeThis == nullptr)
            return;

        auto& processors = safeThis->dataModule.getProcessorManager();

        switch (chosen)
        {
            case addNewChainItem:   processors.getChainManager().userAddNewChain(); break;
            case addNewPluginItem:  processors.loadPluginFromMenu (area); break;
            default:                break;
        }
    });
}

void PluginNavigatorList::addFolder (const juce::String& folderName)
{
    addNewFolder (rootFolder.get(), folderName);
}

void PluginNavigatorList::deleteFolder (FolderItem* folder, bool askFirst)
{
    if (folder == nullptr)
        return;

    if (askFirst)
    {
        // The folder, and the list with it, may be gone when the answer comes: both are found again.
        auto onAnswer = [safeThis = juce::Component::SafePointer<PluginNavigatorList> (this), findFolder = folder->findAgainLater()] (bool ok)
        {
            if (auto* stillThere = findFolder(); ok && stillThere != nullptr && safeThis != nullptr)
                safeThis->deleteFolder (stillThere, false);
        };

        UserDialogs::getCurrent().askOkCancel (UserDialogs::Icon::question, "Delete Folder",
                                               "Do you want to remove the selected folder and all the plugins inside it?",
                                               std::move (onAnswer), "OK", "Cancel");
        return;
    }

    // Each entry is visited once: removing a plug-in may leave its row in place (a uid that names no
    // plug-in, a plug-in being replaced), and such a row is deleted here instead.
    juce::Array<juce::TreeViewItem*> folders;
    juce::Array<juce::uint32> uids;

    for (int i = 0; i < folder->getNumSubItems(); ++i)
    {
        auto* entry = folder->getSubItem (i);

        if (auto* row = dynamic_cast<PluginNavigatorItem*> (entry))
            uids.add (row->getUid());
        else
            folders.add (entry);
    }

    for (auto* subFolder : folders)
        deleteFolder (dynamic_cast<FolderItem*> (subFolder), false);

    auto& processors = dataModule.getProcessorManager();

    for (auto uid : uids)
    {
        processors.removePluginById (uid);

        for (int i = folder->getNumSubItems(); --i >= 0;)
            if (auto* row = dynamic_cast<PluginNavigatorItem*> (folder->getSubItem (i)); row != nullptr && row->getUid() == uid)
                folder->removeSubItem (i, true);
    }

    if (auto* parent = folder->getParentItem())
        parent->removeSubItem (folder->getIndexInParent(), true);
}

void PluginNavigatorList::changeListenerCallback (juce::ChangeBroadcaster*)
{
    clearSelectedItems();

    if (auto* row = findItem (rootFolder.get(), windowManager.getSelection().getSelectedItem (0)))
        row->setSelected (true, false, juce::dontSendNotification);
}
