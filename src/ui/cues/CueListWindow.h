#pragma once

#include "ui/look/ToolBoxStyleWindow.h"

class CueList;
class CueListComponent;
class CueListManager;
class DataModule;

/**
    The floating window that edits one cue list in a cue list component, titled with the list's name and
    never smaller than 480 × 480. It remembers the list by its id, so that its manager can tell when the
    list is gone. Message thread only.
*/
class CueListWindow  : public ToolBoxStyleWindow,
                       public juce::DragAndDropContainer,
                       public juce::ComponentBoundsConstrainer
{
public:
    CueListWindow (CueList&, DataModule&);
    ~CueListWindow() override;

    juce::uint32 getCueListUid() const noexcept             { return cueListUid; }
    CueListComponent& getContent() const noexcept           { return *content; }

    /** Stores the window's place and size and its tree's open rows and scroll position in its list as a
        "CueListWindowState" tree. */
    void saveState();

    /** Applies what its list keeps: the place and size (centred without one) and the tree's open rows
        and scroll position (every row open without one). Nothing when the list is gone. */
    void restoreState();

    void closeButtonPressed() override;

    /** Called when the close button is pressed; the manager deletes the window. */
    std::function<void (CueListWindow&)> onClose;

private:
    CueList* findList() const;

    CueListComponent* content = nullptr;
    CueListManager& cueListManager;
    const juce::uint32 cueListUid;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CueListWindow)
};
