#pragma once

#include <juce_events/juce_events.h>

#include "processors/ProcessorAddRemoveListener.h"
#include "ui/library/PluginThumbnailGenerator.h"
#include "ui/plugins/ProcessorSelectionSet.h"
#include "ui/plugins/ViewSet.h"
#include "ui/plugins/ViewSetActionMessage.h"

#include <optional>

class DataModule;
class PluginNavigator;

/**
    Owns every floating plug-in window: the ordered list of view sets with the current one, whose
    windows are on the screen, the user's processor selection and the thumbnail generator that makes
    the plug-in menu's pictures of the plug-ins' editors.

    A change message follows every change of windows or view sets; the action messages of
    ViewSetActionMessage say what happened to the view sets. Built by the main component, which keeps it
    for the whole run and registers it with the processor manager, so that a removed plug-in loses its
    windows; while it lives it is the installed processor selector. Once built there is always a
    current view set. Message thread only.
*/
class PluginWindowManager  : public juce::ActionBroadcaster,
                             public juce::ChangeBroadcaster,
                             public ProcessorAddRemoveListener,
                             public juce::ApplicationCommandTarget,
                             private juce::Timer
{
public:
    /** The application commands it answers; their names and categories also form OSC addresses and
        controllers' program actions, so they never change. */
    enum CommandIDs
    {
        showHideSelectedPlugin     = 0x100600,
        toggleSelectedProcessing   = 0x100807,
        toggleSelectedBypass       = 0x100808,
        toggleSelectedAudioMute    = 0x100809,
        toggleSelectedMidiMute     = 0x10080a,
        toggleSelectedIsolate      = 0x10080b,
        updateActiveSnapshot       = 0x100800,
        createNewPluginSnapshot    = 0x100802,
        renameActiveSnapshot       = 0x100801,
        addNewViewSetCommand       = 0x1001650,
        togglePluginWindows        = 0x100660,
        sendAllToBack              = 0x100661,
        sendAllToFront             = 0x100662,
        selectNextChain            = 0x100803,
        selectPreviousChain        = 0x100804,
        selectNextPlugin           = 0x100805,
        selectPreviousPlugin       = 0x100806,
        recallViewSet1             = 0x100651,
        recallViewSet10            = 0x10065a
    };

    /** How long after the user created a plug-in its window opens. */
    static constexpr int newPluginWindowDelayMs = 500;

    /** Adds and recalls a first view set, which gets the id 1. */
    explicit PluginWindowManager (DataModule&);
    ~PluginWindowManager() override;

    DataModule& getDataModule() const noexcept              { return dataModule; }
    ProcessorSelectionSet& getSelection() noexcept          { return selection; }

    //==============================================================================
    int getNumViewSets() const noexcept                     { return viewSets.size(); }
    ViewSet* getViewSet (int index) const noexcept          { return viewSets[index]; }
    ViewSet* getCurrentViewSet() const noexcept             { return currentViewSet; }

    /** The current set's position in the list, -1 when there is none. */
    int getCurrentViewSetIndex() const noexcept             { return viewSets.indexOf (currentViewSet); }

    /** Appends a set named "View Set " and the new number of sets, with a new id, and recalls it when
        asked; then a change message and "ViewSetAdded" (after "ViewSetRecalled"). */
    ViewSet* addNewViewSet (bool recallIt);

    /** Appends a set without a name, with a new id and no items, and says nothing: for a project being
        read, which fills it and then sends one change message for all its sets. */
    ViewSet* appendViewSet();

    /** Makes the set at the index current: windows that both sets show are handed over as they are,
        the old set's others are closed and the new set's shown, and each set keeps its own selected
        processor. -1 means the first set and the count the last; other indexes outside the list and
        the current set do nothing. Ends with a change message and "ViewSetRecalled". */
    void recallViewSet (int index);

    /** Appends a copy of the set's items, positions and hidden flags named as it with " Copy", with a
        new id ("ViewSetAdded"), and recalls it. */
    ViewSet* duplicateViewSet (ViewSet& source);

    /** Moves the set to the index, renumbering the sets; an index outside the list moves it to the
        end. A change message, no action message. */
    void moveViewSet (ViewSet& set, int newIndex);

    /** Deletes the set with its items and windows, recalling its neighbour first when it is current
        (the next set for the first one, else the one before). The last set is never deleted. Sends a
        change message and "ViewSetRemoved" in any case. */
    void removeViewSet (ViewSet& set);

    /** Back to one empty set for a new project: closes the windows, deletes every set, adds a new one
        and recalls it; then a change message and "ViewSetsClear". */
    void clearViewSets();

    /** The first stored window bounds of the plug-in among the sets, in list order; sets whose item
        stands at (0, 0) do not count. */
    std::optional<juce::Rectangle<int>> findStoredPosition (juce::uint32 uid) const;

    //==============================================================================
    /** Makes the processor the only selected one; 0 clears the selection. */
    void selectProcessor (juce::uint32 uid);

    /** Shows the plug-in's window in the current set, creating it when needed; change message. */
    void showPluginWindow (juce::uint32 uid);

    /** True while "Toggle Plugin Windows" keeps the current set's windows closed. */
    bool areWindowsToggledOff() const noexcept              { return windowsToggledOff; }

    /** Shows the plug-in's window in the current set as showPluginWindow does, without a change
        message, and moves it to the middle of the main component; the set's item keeps the place. */
    void centrePluginWindow (juce::uint32 uid);

    //==============================================================================
    void processorAdded (std::shared_ptr<VmProcessorBase>) override {}

    /** A removed plug-in leaves the selection, every set's stored selection and every set, with its
        windows; the selection's change message is delivered at once. A plug-in being replaced keeps
        its items for its successor, only its windows close. Chains are ignored. */
    void processorRemoved (VmProcessorBase&) override;

    /** Opens the window of a plug-in that the user created, 500 ms later, unless the setting
        "OpenPluginWindowWhenAddingPlugin" is off; a second plug-in within that time replaces the first.
        With "CreatePluginThumnails" on, the opened editor is then pictured unless its type has a picture. */
    void pluginCreatedByUser (juce::uint32 uid) override;

    /** Pictures the editor of the plug-in's window in the current view set again, replacing its picture
        ("Update thumbnail image"); nothing when the plug-in has no window open there. */
    void updateThumbnail (juce::uint32 uid);

    //==============================================================================
    juce::ApplicationCommandTarget* getNextCommandTarget() override  { return nullptr; }
    void getAllCommands (juce::Array<juce::CommandID>&) override;
    void getCommandInfo (juce::CommandID, juce::ApplicationCommandInfo&) override;

    /** Every command of the manager counts as handled, also when it changed nothing. */
    bool perform (const InvocationInfo&) override;

private:
    void handOverWindows (ViewSet& newSet, ViewSet& oldSet);
    void timerCallback() override;

    juce::uint32 getSelectedUid() const;
    void toggleSelectedWindow();
    void toggleAllWindows();
    void setHeaderWindowsOnTop (bool onTop);
    void toggleSelectedState (int controlId);
    void performSnapshotCommand (juce::CommandID);
    void selectNeighbour (juce::CommandID);

    /** Asks the generator for a picture of the editor window of the plug-in's item in the current set,
        when that window is open. */
    void requestThumbnail (juce::uint32 uid, bool force);

    DataModule& dataModule;
    juce::OwnedArray<ViewSet> viewSets;
    ViewSet* currentViewSet = nullptr;
    ProcessorSelectionSet selection;
    PluginThumbnailGenerator thumbnailGenerator;
    bool windowsToggledOff = false;
    juce::uint32 pendingPluginUid = 0;

public:
    /** In the current view set, opens the plug-in's window when it is closed or has no item, else
        closes it; then a change message. */
    void togglePluginWindow (juce::uint32 uid);

    /** The navigator panel while it exists (it sets and clears itself); projects store its openness. */
    void setNavigator (PluginNavigator* newNavigator) noexcept  { navigator = newNavigator; }
    PluginNavigator* getNavigator() const noexcept          { return navigator; }

private:
    PluginNavigator* navigator = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginWindowManager)
};
