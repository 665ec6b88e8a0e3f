/*
 * Keeps the list of view sets, decides which one has its windows on the screen, and turns
 * application commands into changes of windows, selection, processor states and snapshots.
 * Commands enter through perform, which maps ids to helpers; those that act on the selection read
 * it through getSelectedUid, where 0 means nothing is selected. Opening, closing and placing
 * windows is left to the current ViewSet. currentViewSet points into the owned viewSets array, so
 * it has to be moved or nulled before the set it names is deleted. A plug-in the user added waits
 * in pendingPluginUid until the timer opens its window, and processorRemoved can cancel that wait.
 */
#include "ui/plugins/PluginWindowManager.h"
#include "app/AppGlobals.h"
#include "app/DataModule.h"
#include "app/ProjectIDs.h"
#include "app/SettingsKeys.h"
#include "processors/ChainManager.h"
#include "processors/PluginContainer.h"
#include "processors/ProcessorChain.h"
#include "processors/ProcessorManager.h"
#include "processors/SnapshotListBase.h"
#include "ui/look/WindowManagerHints.h"
#include "ui/plugins/PluginHeaderWindow.h"
#include "ui/plugins/PluginUIWindow.h"
#include "ui/shell/UiComponent.h"

PluginWindowManager::PluginWindowManager (DataModule& dm)
    : dataModule (dm)
{
    // The processor manager hears of selection changes from here until the destructor takes it off
    // again; the two registrations made here must stay paired with the removals there.
    selection.addListener (&dataModule.getProcessorManager());

    // Plug-ins are announced by the main component's registration; chains come from their manager.
    dataModule.getProcessorManager().getChainManager().addListener (this);

    // Adding and recalling are separate steps here, so the set already has its name when it
    // becomes current. The recall must come before the id is set, because that line dereferences
    // currentViewSet.
    addNewViewSet (false);
    recallViewSet (0);

    // View-set cues and workspaces of a new project name the first set by this id.
    currentViewSet->setId (1);
}

PluginWindowManager::~PluginWindowManager()
{
    // The pending window must not open once the sets are going away, so the timer stops first. The
    // pointer is nulled before the sets are deleted: code reached while their windows close then
    // finds no current set instead of a dying one.
    stopTimer();
    currentViewSet = nullptr;
    viewSets.clear();
    selection.removeListener (&dataModule.getProcessorManager());
    dataModule.getProcessorManager().getChainManager().removeListener (this);
}

//==============================================================================
ViewSet* PluginWindowManager::appendViewSet()
{
    // The array takes ownership; the returned pointer stays valid when sets are reordered, until
    // the set is removed or the list cleared.
    return viewSets.add (new ViewSet (*this));
}

ViewSet* PluginWindowManager::addNewViewSet (bool recallIt)
{
    auto* set = appendViewSet();

    // The new set is the last one, so its index is the count minus one. The recall runs before the
    // set is named.
    if (recallIt)
        recallViewSet (viewSets.indexOf (set));

    // The number is the count after appending, not a running number: with three sets, deleting the
    // first and adding another gives "View Set 3" once more. A name is therefore a label and no
    // key to a set.
    set->setName ("View Set " + juce::String (viewSets.size()));

    sendChangeMessage();
    sendActionMessage (ViewSetActionMessage::viewSetAdded);
    return set;
}

void PluginWindowManager::recallViewSet (int index)
{
    const auto numSets = viewSets.size();

    // One step past either end stays at that end, which lets a caller pass the current index plus
    // or minus one. With three sets, -1 becomes 0 and 3 becomes 2, while -2 and 4 are left for the
    // range check to refuse. An empty list is refused as well, since 0 equals the count and turns
    // into -1.
    if (index == -1)
        index = 0;
    else if (index == numSets)
        index = numSets - 1;

    if (! juce::isPositiveAndBelow (index, numSets))
        return;

    auto* newSet = viewSets.getUnchecked (index);

    // Recalling the current set returns before any message and leaves windowsToggledOff as it is,
    // so windows that were toggled off stay closed.
    if (newSet == currentViewSet)
        return;

    if (auto* oldSet = currentViewSet)
    {
        // The selection is stored in the old set before it is cleared; in the other order the set
        // would have nothing to remember.
        const auto selected = selection.getSelectedItem (0);
        oldSet->setStoredSelection (selected);

        if (selection.getNumSelected() > 0)
            selection.deselectAll();

        // Hand-over comes before closing: a window that both sets show already belongs to the new
        // set's item when closeAllWindows runs, so its editor is not closed and built again.
        handOverWindows (*newSet, *oldSet);
        oldSet->closeAllWindows();
    }

    currentViewSet = newSet;

    // A stored 0 means that the set had nothing selected, and the selection then stays cleared.
    if (const auto stored = newSet->getStoredSelection(); stored != 0)
        selection.selectOnly (stored);

    newSet->showAllWindows();

    sendChangeMessage();
    sendActionMessage (ViewSetActionMessage::viewSetRecalled);
    // The new set's windows have just been shown, so the next toggle has to close them. Both
    // messages above are delivered later from the message loop, and their listeners find the flag
    // already cleared.
    windowsToggledOff = false;
}

void PluginWindowManager::handOverWindows (ViewSet& newSet, ViewSet& oldSet)
{
    // Items are matched by the processor's uid. An item that only the old set has is not visited
    // and keeps its window for closeAllWindows.
    for (int i = 0; i < newSet.getNumItems(); ++i)
    {
        auto* newItem = newSet.getItem (i);

        if (auto* oldItem = oldSet.findItem (newItem->processorUid))
            oldItem->moveWindowTo (*newItem);
    }
}

ViewSet* PluginWindowManager::duplicateViewSet (ViewSet& source)
{
    // Added without a recall, so that the copy is filled first and the recall at the end can hand
    // the source's windows over to its items when the source is current.
    auto* copy = addNewViewSet (false);

    // The copy goes through the set's ValueTree form: what writeToValueTree leaves out is not
    // copied. A new field of a set or its items has to be written and read there to survive
    // duplication.
    juce::ValueTree stored (ProjectIDs::storedViewSet);
    source.writeToValueTree (stored);
    copy->readFromValueTree (stored, false, false);
    // The suffix goes onto the name that the copy has after the read, so this line has to follow
    // it.
    copy->setName (copy->getName() + " Copy");
    sendChangeMessage();

    recallViewSet (viewSets.indexOf (copy));
    return copy;
}

void PluginWindowManager::moveViewSet (ViewSet& set, int newIndex)
{
    const auto index = viewSets.indexOf (&set);
    jassert (index >= 0);

    // Settled before the comparison below, so moving the last set to an index outside the list
    // counts as no move. With three sets, -1 and 7 both become 2.
    if (! juce::isPositiveAndBelow (newIndex, viewSets.size()))
        newIndex = viewSets.size() - 1;

    if (index < 0 || index == newIndex)
        return;

    // The sets in between shift by one place. currentViewSet is a pointer and keeps naming the
    // same set, although its index may change.
    viewSets.move (index, newIndex);
    sendChangeMessage();
}

void PluginWindowManager::removeViewSet (ViewSet& set)
{
    const auto index = viewSets.indexOf (&set);
    jassert (index >= 0);

    // With three sets, removing the current one at 2 recalls 1, and removing the one at 0 recalls
    // 1. With a single set, the 1 equals the count and recallViewSet turns it back into 0, the set
    // that is already current, so nothing changes.
    if (&set == currentViewSet)
        recallViewSet (index == 0 ? 1 : index - 1);

    // The set is still current here only if no neighbour could take over, and then it is kept.
    // Otherwise remove deletes the object, and the caller's reference to it must not be used
    // afterwards.
    if (index >= 0 && viewSets.size() > 1 && &set != currentViewSet)
        viewSets.remove (index);

    sendChangeMessage();
    sendActionMessage (ViewSetActionMessage::viewSetRemoved);
}

void PluginWindowManager::clearViewSets()
{
    // Windows count as toggled off while the list is rebuilt; the recallViewSet call below resets
    // the flag.
    windowsToggledOff = true;

    if (currentViewSet != nullptr)
        currentViewSet->closeAllWindows();

    sendChangeMessage();

    // Nulled before the sets are deleted, and not only for the sake of the pointer: recallViewSet
    // below then finds no old set and skips storing the selection and handing over windows, which
    // would reach into a deleted object.
    currentViewSet = nullptr;
    viewSets.clear();

    addNewViewSet (false);
    recallViewSet (0);

    // Change messages sent before the message loop runs again are merged into one callback, so
    // listeners see the rebuilt list and not the empty one. Action messages are queued one by one.
    sendChangeMessage();
    sendActionMessage (ViewSetActionMessage::viewSetsClear);
}

std::optional<juce::Rectangle<int>> PluginWindowManager::findStoredPosition (juce::uint32 uid) const
{
    // One coordinate other than 0 is enough to count: an item at (0, 40) is returned, while one at
    // (0, 0) is passed over and the search goes on in the next set.
    for (auto* set : viewSets)
        if (auto* item = set->findItem (uid))
            if (item->x != 0 || item->y != 0)
                return juce::Rectangle<int> (item->x, item->y, item->width, item->height);

    return std::nullopt;
}

//==============================================================================
void PluginWindowManager::selectProcessor (juce::uint32 uid)
{
    if (uid != 0)
        selection.selectOnly (uid);
    else
        selection.deselectAll();
}

void PluginWindowManager::showPluginWindow (juce::uint32 uid)
{
    jassert (currentViewSet != nullptr);
    // With a window open again, the next "Toggle Plugin Windows" has to close windows rather than
    // show them.
    windowsToggledOff = false;

    if (currentViewSet != nullptr)
        currentViewSet->setWindowVisible (uid, true);

    sendChangeMessage();
}

void PluginWindowManager::centrePluginWindow (juce::uint32 uid)
{
    if (currentViewSet == nullptr)
        return;

    // The window has to exist before it can be moved, so it is shown first. The item is looked up
    // after that, since showing may be what creates it.
    currentViewSet->setWindowVisible (uid, true);

    if (auto* item = currentViewSet->findItem (uid); item != nullptr && item->hasWindow())
        item->getWindow()->setTopLeftPosition (item->getCentredPosition());
}

void PluginWindowManager::processorRemoved (VmProcessorBase& processor)
{
    const auto uid = processor.getUid();
    const auto isPlugin = dynamic_cast<PluginContainer*> (&processor) != nullptr;

    // The selection only ever names processors that exist: the side-panel editors would otherwise edit
    // a chain that is gone.
    if (! isPlugin)
    {
        // Anything that is no plug-in, such as a chain, matters here only while it is selected.
        if (! selection.isSelected (uid))
            return;

        // This clears the whole selection, also when other processors are selected together with
        // the removed one.
        selection.deselectAll();

        for (auto* set : viewSets)
            if (set->getStoredSelection() == uid)
                set->setStoredSelection (0);

        // Sent synchronously so that listeners have let go of the processor before this call
        // returns; the usual message would reach them only later, from the message loop.
        selection.sendSynchronousChangeMessage();
        return;
    }

    // For a plug-in the selection is cleared in any case, also when another processor is the
    // selected one.
    selection.deselectAll();

    // A window still to open for a plug-in that is gone would open for the next one given its uid (the
    // project loaded next), and change that project. One replaced from its menu opens for its successor,
    // which the user added just as well.
    if (uid == pendingPluginUid && uid != dataModule.getProcessorManager().getUidBeingReplaced())
    {
        stopTimer();
        pendingPluginUid = 0;
    }

    // A replaced plug-in goes as well: its successor is a new plug-in, which gets new places. The
    // windows hold the plug-in's editor, which must go before the plug-in does.
    for (auto* set : viewSets)
    {
        // Stored selections are cleared in the sets that are not current too; otherwise a later
        // recall would select a uid whose plug-in is gone.
        if (set->getStoredSelection() == uid)
            set->setStoredSelection (0);

        set->removeItems (uid);
    }

    selection.sendSynchronousChangeMessage();
}

void PluginWindowManager::pluginCreatedByUser (juce::uint32 uid)
{
    // Without settings the window opens, as if the setting were on.
    if (appSettings != nullptr && ! appSettings->getBoolValue (SettingsKeys::openPluginWindowWhenAddingPlugin, SettingsDefaults::openPluginWindowWhenAddingPlugin))
        return;

    pendingPluginUid = uid;
    // Starting a running timer restarts its interval. If a second plug-in follows the first after
    // 300 ms, only the second one's window opens, 800 ms after the first was added.
    startTimer (newPluginWindowDelayMs);
}

void PluginWindowManager::timerCallback()
{
    // A juce::Timer repeats until it is stopped; this makes it fire once per added plug-in.
    stopTimer();
    windowsToggledOff = false;

    if (currentViewSet != nullptr)
        currentViewSet->setWindowVisible (pendingPluginUid, true);

    sendChangeMessage();

    // This comes after the window was shown, because requestThumbnail gives up when there is none.
    // Missing settings mean no picture here, unlike in pluginCreatedByUser, where they mean yes.
    if (appSettings != nullptr && appSettings->getBoolValue (SettingsKeys::createPluginThumnails, SettingsDefaults::createPluginThumnails))
        requestThumbnail (pendingPluginUid, false);
}

void PluginWindowManager::updateThumbnail (juce::uint32 uid)
{
    requestThumbnail (uid, true);
}

void PluginWindowManager::requestThumbnail (juce::uint32 uid, bool force)
{
    auto* item = currentViewSet != nullptr ? currentViewSet->findItem (uid) : nullptr;

    // There is nothing to picture without an open window in the current set; a window is not
    // opened for the purpose.
    if (item == nullptr || ! item->hasWindow())
        return;

    // The picture is of the plug-in's own editor, in the window below its header bar.
    auto* editorWindow = item->getWindow()->getPluginWindow();
    auto plugin = dataModule.getProcessorManager().getPluginById (uid);
    auto* instance = plugin != nullptr ? plugin->getHostedInstance() : nullptr;

    // A plug-in without a hosted instance still gets its request, with an empty description.
    if (editorWindow != nullptr)
        thumbnailGenerator.requestThumbnail (editorWindow, instance != nullptr ? instance->getPluginDescription() : juce::PluginDescription(), force);
}

//==============================================================================
void PluginWindowManager::getAllCommands (juce::Array<juce::CommandID>& commands)
{
    // A new command has to be added in three places: here, in getCommandInfo and in perform.
    commands.addArray ({ showHideSelectedPlugin, toggleSelectedProcessing, toggleSelectedBypass,
                         toggleSelectedAudioMute, toggleSelectedMidiMute, toggleSelectedIsolate,
                         updateActiveSnapshot, createNewPluginSnapshot, renameActiveSnapshot,
                         addNewViewSetCommand, togglePluginWindows, sendAllToBack, sendAllToFront,
                         selectNextChain, selectPreviousChain, selectNextPlugin, selectPreviousPlugin });

    // Only the first and the last of these ten ids have names. The eight values between them
    // belong to view sets 2 to 9 and must not be given to other commands.
    for (int id = recallViewSet1; id <= recallViewSet10; ++id)
        commands.add (id);
}

void PluginWindowManager::getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info)
{
    constexpr auto cmd = juce::ModifierKeys::commandModifier;
    const juce::String windowsCategory ("Plugin Windows"), selectedCategory ("Selected Plugin");

    if (id >= recallViewSet1 && id <= recallViewSet10)
    {
        const auto number = juce::String (id - recallViewSet1 + 1);
        info.setInfo ("Recall View Set " + number, "Recall The Settings Of View Set #" + number, "View Sets", 0);
        // The remainder maps the tenth set to the 0 key: number 3 gives '3', and number 10 gives
        // 10 % 10 = 0, hence '0'.
        info.addDefaultKeypress ('0' + (id - recallViewSet1 + 1) % 10, cmd);
        return;
    }

    switch (id)
    {
        case showHideSelectedPlugin:
            info.setInfo ("Show/Hide selected plugin", "Show/Hide selected plugin's editor", windowsCategory, 0);
            info.addDefaultKeypress ('e', cmd);
            break;
        case togglePluginWindows:
            info.setInfo ("Toggle Plugin Windows", "Show or hide all the plugin windows in the current View Set", windowsCategory, 0);
            info.addDefaultKeypress ('t', cmd);
            break;
        case sendAllToBack:
            info.setInfo ("Send all to back", "Make all the plugin windows go behind other windows", windowsCategory, 0);
            break;
        case sendAllToFront:
            info.setInfo ("Send all to front", "Bring all the plugin windows to the foreground", windowsCategory, 0);
            break;
        case addNewViewSetCommand:
            // No key: the one the command list suggests belongs to "Create New Plugin Snapshot".
            info.setInfo ("Add a new ViewSet", "Create a new ViewSet. A ViewSet can save and recall the position and visibility of plugin windows", selectedCategory, 0);
            break;
        case updateActiveSnapshot:
            info.setInfo ("Update Active Snapshot", "Update the active snapshot of the selected plugin", selectedCategory, 0);
            info.addDefaultKeypress ('u', cmd);
            break;
        case renameActiveSnapshot:
            info.setInfo ("Rename Active Snapshot", "Rename the active snapshot of the selected plugin", selectedCategory, 0);
            break;
        case createNewPluginSnapshot:
            info.setInfo ("Create New Plugin Snapshot", "Create a new plugin snapshot with the current settings of the selected plugin", selectedCategory, 0);
            info.addDefaultKeypress ('m', cmd | juce::ModifierKeys::shiftModifier);
            break;
        case selectNextChain:
            info.setInfo ("Select Next Chain", "Select the next chain", windowsCategory, 0);
            info.addDefaultKeypress (juce::KeyPress::downKey, cmd);
            break;
        case selectPreviousChain:
            info.setInfo ("Select Previous Chain", "Select the chain above", windowsCategory, 0);
            info.addDefaultKeypress (juce::KeyPress::upKey, cmd);
            break;
        case selectNextPlugin:
            info.setInfo ("Select Next Plugin", "Select Next Plugin", windowsCategory, 0);
            info.addDefaultKeypress (juce::KeyPress::rightKey, cmd);
            break;
        case selectPreviousPlugin:
            info.setInfo ("Select Previous Plugin", "Select Previous Plugin", windowsCategory, 0);
            info.addDefaultKeypress (juce::KeyPress::leftKey, cmd);
            break;
        case toggleSelectedProcessing:
            info.setInfo ("Enable Processing on selected plugin", "Enable/Disable processing on selected plugin", selectedCategory, 0);
            break;
        case toggleSelectedBypass:
            info.setInfo ("Enable Bypass on selected plugin", "Enable/Disable bypass on selected plugin", selectedCategory, 0);
            break;
        case toggleSelectedAudioMute:
            info.setInfo ("Enable Audio Mute on selected plugin", "Enable/Disable Audio Mute on selected plugin", selectedCategory, 0);
            break;
        case toggleSelectedMidiMute:
            info.setInfo ("Enable MIDI Mute on selected plugin", "Enable/Disable MIDI Mute on selected plugin", selectedCategory, 0);
            break;
        case toggleSelectedIsolate:
            info.setInfo ("Enable ISO-Mode on selected plugin", "Enable/Disable ISO-Mode on selected plugin", selectedCategory, 0);
            break;
        default:
            break;
    }
}

bool PluginWindowManager::perform (const InvocationInfo& invocation)
{
    const auto id = invocation.commandID;

    if (id >= recallViewSet1 && id <= recallViewSet10)
    {
        // The check is needed although recallViewSet has its own, because that one takes an index
        // equal to the count as the last set. With three sets, the command for set 4 passes 3 and
        // would recall set 3.
        if (id - recallViewSet1 < viewSets.size())
            recallViewSet (id - recallViewSet1);

        return true;
    }

    switch (id)
    {
        case showHideSelectedPlugin:    toggleSelectedWindow(); return true;
        case togglePluginWindows:       toggleAllWindows(); return true;
        case sendAllToBack:             setHeaderWindowsOnTop (false); return true;
        case sendAllToFront:            setHeaderWindowsOnTop (true); return true;
        case addNewViewSetCommand:      addNewViewSet (true); return true;

        case toggleSelectedProcessing:  toggleSelectedState (VmProcessorBase::enableProcessingControl); return true;
        case toggleSelectedBypass:      toggleSelectedState (VmProcessorBase::bypassProcessingControl); return true;
        case toggleSelectedAudioMute:   toggleSelectedState (VmProcessorBase::audioMuteControl); return true;
        case toggleSelectedMidiMute:    toggleSelectedState (VmProcessorBase::midiMuteControl); return true;
        case toggleSelectedIsolate:     toggleSelectedState (VmProcessorBase::isolateControl); return true;

        case updateActiveSnapshot:
        case createNewPluginSnapshot:
        case renameActiveSnapshot:      performSnapshotCommand (id); return true;

        case selectNextChain:
        case selectPreviousChain:
        case selectNextPlugin:
        case selectPreviousPlugin:      selectNeighbour (id); return true;

        default:                        return false;
    }
}

//==============================================================================
juce::uint32 PluginWindowManager::getSelectedUid() const
{
    // When several processors are selected, the commands act on the first one only.
    return selection.getNumSelected() > 0 ? selection.getSelectedItem (0) : 0;
}

void PluginWindowManager::toggleSelectedWindow()
{
    const auto uid = getSelectedUid();

    if (uid != 0)
        togglePluginWindow (uid);
}

void PluginWindowManager::toggleAllWindows()
{
    if (currentViewSet == nullptr)
        return;

    // The flag alone decides, not which windows are open. After the user has closed them one by
    // one it is still false, so the first toggle closes nothing and the second shows the set's
    // windows.
    windowsToggledOff = ! windowsToggledOff;

    if (windowsToggledOff)
        currentViewSet->closeAllWindows();
    else
        currentViewSet->showAllWindows();

    sendChangeMessage();
}

void PluginWindowManager::setHeaderWindowsOnTop (bool onTop)
{
    if (currentViewSet == nullptr)
        return;

    // Only the header windows: changing the state recreates the native window on X11, which the
    // plug-in's embedded editor would not survive.
    for (int i = 0; i < currentViewSet->getNumItems(); ++i)
    {
        // Items whose window is closed have none to change, and the state is not remembered for
        // them here.
        if (auto* window = currentViewSet->getItem (i)->getWindow())
        {
            window->setAlwaysOnTop (onTop);

            // Raising follows the state change, since on X11 that change creates a new native
            // window, and it is the new one that has to come up.
            if (onTop)
                WindowManagerHints::raise (*window);
        }
    }

    // Taking the windows out of the always-on-top layer need not put them behind anything, so the
    // main window is brought to the front, with the keyboard focus.
    if (! onTop)
        if (auto* main = UiComponent::of (dataModule))
            if (auto* mainWindow = main->getTopLevelComponent())
                mainWindow->toFront (true);
}

void PluginWindowManager::toggleSelectedState (int controlId)
{
    // The lookup covers every kind of processor, so a selected chain is toggled just as a plug-in
    // is.
    if (auto processor = dataModule.getProcessorManager().getProcessorById (getSelectedUid()))
        processor->toggleState (controlId);
}

void PluginWindowManager::performSnapshotCommand (juce::CommandID id)
{
    auto plugin = dataModule.getProcessorManager().getPluginById (getSelectedUid());

    if (plugin == nullptr)
        return;

    auto& snapshots = plugin->getSnapshotList();

    // Creating comes before the lookup of the active snapshot, because it works without one;
    // updating and renaming do nothing when none is active.
    if (id == createNewPluginSnapshot)
    {
        juce::String name;
        snapshots.addNewSnapshot (name);
        return;
    }

    auto* active = snapshots.getActiveSnapshot();

    if (active == nullptr)
        return;

    // Renaming and updating take the position in the list, while setActiveSnapshot takes the
    // snapshot itself, so both are kept at hand.
    const auto index = snapshots.getSnapshots().indexOf (active);

    if (id == renameActiveSnapshot)
    {
        snapshots.renameSnapshot (index);
        return;
    }

    snapshots.updateSnapshot (index, true);
    snapshots.setActiveSnapshot (active);

    // The list announces no update itself; its panel shows the snapshot as the plug-in's sound again.
    snapshots.sendChangeMessage();
}

// Moves the selection in one of four ways, depending on what is selected: nothing, a chain, a
// plug-in inside a chain, or a plug-in outside of chains. Each branch gives the four commands its
// own meaning.
void PluginWindowManager::selectNeighbour (juce::CommandID id)
{
    auto& processors = dataModule.getProcessorManager();
    const auto selected = getSelectedUid();

    // With nothing selected, all four commands pick the first processor, so the arrow keys have a
    // place to start from.
    if (selected == 0)
    {
        if (! processors.getProcessors().isEmpty())
            selectProcessor (processors.getProcessors().getFirst()->getUid());

        return;
    }

    auto processor = processors.getProcessorById (selected);

    if (processor == nullptr)
        return;

    auto& chainManager = processors.getChainManager();
    const auto& chains = chainManager.getChains();

    if (auto* chain = dynamic_cast<ProcessorChain*> (processor.get()))
    {
        if (id == selectNextChain)
        {
            selectProcessor (chainManager.getNextChainId (selected));
        }
        else if (id == selectPreviousChain)
        {
            if (chains.size() < 2)
            {
                selectProcessor (selected);
                return;
            }

            // Starting from the last entry of the list makes the step wrap round. With view orders
            // 0, 1 and 2, the chain at 2 finds the one at 1, while the chain at 0 looks for -1,
            // matches nothing and keeps the last entry.
            auto previous = chains.getLast();

            for (auto& other : chains)
                if (auto* c = dynamic_cast<ProcessorChain*> (other.get()); c != nullptr && c->getViewOrder() == chain->getViewOrder() - 1)
                    previous = other;

            selectProcessor (previous->getUid());
        }
        else
        {
            // Both plug-in commands step into the chain at its first plug-in. For an empty chain
            // the 0 clears the selection.
            const auto& plugins = chain->getProcessors();
            selectProcessor (plugins.isEmpty() ? 0 : plugins.getFirst()->getUid());
        }

        return;
    }

    auto* plugin = dynamic_cast<PluginContainer*> (processor.get());

    if (plugin == nullptr)
        return;

    // Inside a chain, either chain command selects the plug-in's own chain, and a second press
    // moves on to a neighbouring one. Going back from the first plug-in also ends at the chain,
    // because a previous id of 0 means that none comes before it.
    if (auto* chain = plugin->isInChain() ? plugin->getParentChain() : nullptr)
    {
        if (id == selectNextChain || id == selectPreviousChain)
            selectProcessor (chain->getUid());
        else if (id == selectNextPlugin)
            selectProcessor (chain->getNextProcessorId (selected));
        else if (const auto previous = chain->getPreviousProcessorId (selected); previous != 0)
            selectProcessor (previous);
        else
            selectProcessor (chain->getUid());

        return;
    }

    // Outside of chains the two chain commands match neither branch and leave the selection alone.
    if (id == selectNextPlugin)
    {
        selectProcessor (processors.getNextProcessorId (selected));
    }
    else if (id == selectPreviousPlugin)
    {
        const auto& plugins = processors.getPlugins();
        juce::uint32 previous = 0;

        // previous trails the loop by one entry: for uids 5, 8, 9 with 9 selected, it holds 8 when
        // the loop breaks. For the first plug-in it is still 0, which clears the selection.
        for (auto& p : plugins)
        {
            if (p->getUid() == selected)
                break;

            previous = p->getUid();
        }

        selectProcessor (previous);
    }
}

void PluginWindowManager::togglePluginWindow (juce::uint32 uid)
{
    if (currentViewSet == nullptr)
        return;

    // A plug-in without an item in this set counts as closed, so the call opens its window.
    // windowsToggledOff is not touched, unlike in showPluginWindow.
    const auto* item = currentViewSet->findItem (uid);
    currentViewSet->setWindowVisible (uid, item == nullptr || ! item->hasWindow());

    sendChangeMessage();
}
