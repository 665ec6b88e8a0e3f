#pragma once

#include <juce_events/juce_events.h>

#include "processors/ProcessorAddRemoveListener.h"
#include "ui/plugins/ProcessorSelectionSet.h"
#include "ui/plugins/ViewSet.h"
#include "ui/plugins/ViewSetActionMessage.h"

#include <optional>

class DataModule;
class PluginNavigator;

/**
    Owns every floating plug-in window: the ordered list of view sets with the current one, whose
    windows are on the screen, and the user's processor selection.

    A change message follows every change of windows or view sets; the action messages of
    ViewSetActionMessage say what happened to the view sets. Built by the main component, which keeps it
    for the whole run and registers it with the processor manager, so that a removed plug-in loses its
    windows. Once built there is always a current view set. Message thread only.
*/
class PluginWindowManager  : public juce::ActionBroadcaster,
                             public juce::ChangeBroadcaster,
                             public ProcessorAddRemoveListener
{
public:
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

    /** Makes the set at the index current: windows that both sets show are handed over as they are,
        the old set's others are closed and the new set's shown, and each set keeps its own selected
        processor. -1 means the first set and the count the last; other indexes outside the list and
        the current set do nothing. Ends with a change message and "ViewSetRecalled". */
    void recallViewSet (int index);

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

    /** Shows the plug-in's window in the current set as showPluginWindow does, without a change
        message, and moves it to the middle of the main component; the set's item keeps the place. */
    void centrePluginWindow (juce::uint32 uid);

    //==============================================================================
    void processorAdded (std::shared_ptr<VmProcessorBase>) override {}

    /** A removed plug-in leaves the selection, every set's stored selection and every set, with its
        windows; the selection's change message is delivered at once. A plug-in being replaced keeps
        its items for its successor, only its windows close. Chains are ignored. */
    void processorRemoved (VmProcessorBase&) override;

private:
    void handOverWindows (ViewSet& newSet, ViewSet& oldSet);

    DataModule& dataModule;
    juce::OwnedArray<ViewSet> viewSets;
    ViewSet* currentViewSet = nullptr;
    ProcessorSelectionSet selection;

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
