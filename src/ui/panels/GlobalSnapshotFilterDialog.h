#pragma once

#include "ui/panels/GlobalSnapshotFilterEditor.h"

/**
    The window "Global Snapshot Filter" around the one filter editor. It is made once, hidden, by its
    owner, which shows it when a snapshot's filter is to be edited; Escape, the close button, and the
    window ceasing to be the active one (a click into another window of the program or of another
    program) only hide it. It floats above the main window.

    The editor exists from the start, so that it learns of every processor as it comes; the native
    window is made at the first showing, since each costs the idle program a repaint timer. Message
    thread only.
*/
class GlobalSnapshotFilterDialog  : public juce::DialogWindow,
                                    private juce::FocusChangeListener,
                                    private juce::Timer
{
public:
    explicit GlobalSnapshotFilterDialog (DataModule&);
    ~GlobalSnapshotFilterDialog() override;

    GlobalSnapshotFilterEditor& getEditor() noexcept           { return editor; }

    void closeButtonPressed() override;

    /** Shown the first time, the window goes onto the desktop. */
    void setVisible (bool shouldBeVisible) override;

    static constexpr juce::uint32 backgroundColour = 0xff3b3b3b;

private:
    /** Once the window has been active, it hides as soon as the keyboard focus is somewhere else: in
        another window of the program or in another program's. A moment in which no window has the
        focus, as when a window manager hands it on at a click into this window, decides nothing: the
        window would vanish under the click. It waits for the focus to land, looking again at each
        timer tick, since X11 tells a window only that the focus left it, not where it went.
    */
    void hideUnlessFocusedHere();

    void globalFocusChanged (juce::Component* focusedComponent) override;
    void activeWindowStatusChanged() override;
    void visibilityChanged() override;
    void timerCallback() override;

    static constexpr int focusPollMs = 50;

    bool hadFocus = false;

    GlobalSnapshotFilterEditor editor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlobalSnapshotFilterDialog)
};
