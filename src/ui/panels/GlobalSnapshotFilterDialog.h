#pragma once

#include "ui/panels/GlobalSnapshotFilterEditor.h"

/**
    The window "Global Snapshot Filter" around the one filter editor. It is made once, hidden, by its
    owner, which shows it when a snapshot's filter is to be edited; Escape, the close button or a click
    into another window only hide it. Message thread only.
*/
class GlobalSnapshotFilterDialog  : public juce::DialogWindow
{
public:
    explicit GlobalSnapshotFilterDialog (DataModule&);
    ~GlobalSnapshotFilterDialog() override;

    GlobalSnapshotFilterEditor& getEditor() noexcept           { return editor; }

    void closeButtonPressed() override;

    static constexpr juce::uint32 backgroundColour = 0xff3b3b3b;

protected:
    /** Hides the window whenever another window becomes the active one. */
    void activeWindowStatusChanged() override;

private:
    GlobalSnapshotFilterEditor editor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlobalSnapshotFilterDialog)
};
