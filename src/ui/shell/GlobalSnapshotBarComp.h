#pragma once

#include "processors/GlobalSnapshotListener.h"
#include "ui/look/Flasher.h"
#include "ui/look/IconButton.h"
#include "ui/shell/AppBarSection.h"

class GlobalSnapshotList;

/**
    The app bar's "Active Global Snapshot" section: the name of the snapshot last recalled (or added),
    a flash when a snapshot is recalled or updated, and buttons that update the active snapshot and
    make a new one through their commands. Only the buttons take clicks. Message thread only.
*/
class GlobalSnapshotBarComp  : public juce::Component,
                               public GlobalSnapshotListener
{
public:
    explicit GlobalSnapshotBarComp (GlobalSnapshotList&);
    ~GlobalSnapshotBarComp() override;

    const juce::Label& getLabel() const noexcept            { return nameLabel; }
    juce::uint32 getActiveId() const noexcept               { return activeId; }
    const Flasher& getFlasher() const noexcept              { return flasher; }
    IconButton& getUpdateButton() noexcept                  { return updateButton; }
    IconButton& getMakeButton() noexcept                    { return makeButton; }

    void resized() override;

    void globalSnapshotAdded (GlobalSnapshot*) override;
    void globalSnapshotRemoved (GlobalSnapshot*) override;
    void globalSnapshotsChanged() override                  {}
    void globalSnapshotsCleared() override;
    void globalSnapshotRecalled (GlobalSnapshot*, int index) override;
    void globalSnapshotMoved() override                     {}
    void globalSnapshotRenamed (int id, int index, const juce::String& name) override;
    void globalSnapshotUpdated (int id) override;

private:
    void showName (const juce::String&);

    GlobalSnapshotList& snapshots;
    juce::Label nameLabel;
    juce::uint32 activeId = 0;
    AppBarSection section { "Active Global Snapshot", {} };
    Flasher flasher;
    IconButton updateButton { "UpdateButton", {} };
    IconButton makeButton { "MakeButton", {} };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlobalSnapshotBarComp)
};
