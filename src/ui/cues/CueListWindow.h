#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class CueList;

/**
    The window that shows one cue list, titled with the list's name. It remembers the list by its id, so
    that its manager can tell when the list is gone.
*/
class CueListWindow  : public juce::DocumentWindow
{
public:
    explicit CueListWindow (CueList&);

    juce::uint32 getCueListUid() const noexcept             { return cueListUid; }

    void closeButtonPressed() override;

    /** Called when the close button is pressed; the manager deletes the window. */
    std::function<void (CueListWindow&)> onClose;

private:
    const juce::uint32 cueListUid;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CueListWindow)
};
