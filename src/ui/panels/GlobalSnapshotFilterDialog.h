#pragma once

#include "ui/panels/GlobalSnapshotFilterEditor.h"

/**
    The window "Global Snapshot Filter" around the one filter editor. It is made once, hidden, by its
    owner, which shows it when a snapshot's filter is to be edited; Escape, the close button or a click
    into another window of the program only hide it. It floats above the main window. Message thread
    only.
*/
class GlobalSnapshotFilterDialog  : public juce::DialogWindow,
                                    private juce::FocusChangeListener
{
public:
    explicit GlobalSnapshotFilterDialog (DataModule&);
    ~GlobalSnapshotFilterDialog() override;

    GlobalSnapshotFilterEditor& getEditor() noexcept           { return editor; }

    void closeButtonPressed() override;

    static constexpr juce::uint32 backgroundColour = 0xff3b3b3b;

private:
    /** Hides the window when the keyboard focus, once in it, goes into another window of the
        program. A moment in which no window has the focus, as when a window manager hands it on at a
        click into this window, does not count: the window would vanish under the click.
    */
    void globalFocusChanged (juce::Component* focusedComponent) override;
    void activeWindowStatusChanged() override;
    void visibilityChanged() override;

    bool hadFocus = false;

    GlobalSnapshotFilterEditor editor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlobalSnapshotFilterDialog)
};
