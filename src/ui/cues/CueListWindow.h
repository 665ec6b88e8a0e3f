#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class CueList;
class CueListManager;

/**
    The window that shows one cue list, titled with the list's name. It remembers the list by its id, so
    that its manager can tell when the list is gone.
*/
class CueListWindow  : public juce::DocumentWindow
{
public:
    explicit CueListWindow (CueList&);

    juce::uint32 getCueListUid() const noexcept             { return cueListUid; }

    /** Stores the window's place and size in its list as a "CueListWindowState" tree. */
    void saveState();

    /** Applies the place and size its list keeps; without one the window is centred. Nothing when the
        list is gone. */
    void restoreState();

    void closeButtonPressed() override;

    /** Called when the close button is pressed; the manager deletes the window. */
    std::function<void (CueListWindow&)> onClose;

private:
    CueList* findList() const;

    CueListManager& cueListManager;
    const juce::uint32 cueListUid;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CueListWindow)
};
