#pragma once

#include "cues/CueListListener.h"
#include "ui/cues/CueListWindow.h"

class CueListManager;
class DataModule;

/**
    Keeps the open cue-list windows, one per shown list, and closes those whose list has been removed:
    a list's windows as soon as the cue list manager announces its removal, before the list is
    deleted, every window when the lists are cleared with their project, and any left over at the
    manager's next change message, without saving their state. Owned by the main component, which
    deletes the windows before the manager. Message thread only.
*/
class CueListWindowManager  : public juce::ChangeBroadcaster,
                              private juce::ChangeListener,
                              private CueListListener
{
public:
    CueListWindowManager (DataModule&, CueListManager&);
    ~CueListWindowManager() override;

    /** Shows the list's window, opening it when there is none; a window already shown is neither moved
        nor raised. */
    void showWindowForList (CueList&);

    /** Saves the window's state into its list, then removes and deletes it. */
    void closeWindow (CueListWindow*);

    /** Deletes every window, last first. */
    void deleteAllWindows();

    const juce::OwnedArray<CueListWindow>& getWindows() const noexcept  { return windows; }

    /** The id of the list the live cue list view shows (0 for none); workspaces store and recall it. */
    int getSelectedLiveListId() const noexcept              { return selectedLiveListId; }
    void setSelectedLiveListId (int newId) noexcept         { selectedLiveListId = newId; }

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void cueListChanged (int changeType, int value) override;

    DataModule& dataModule;
    CueListManager& cueListManager;
    juce::OwnedArray<CueListWindow> windows;
    int selectedLiveListId = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CueListWindowManager)
};
