#pragma once

#include "ui/panels/PropertiesPanelBase.h"

class GlobalSnapshot;
class GlobalSnapshotTree;
class IconButton;
class LiquidButtonBar;

/**
    The side panel "Global Snapshots": the snapshot tree above a bar of six buttons that make a
    snapshot (the application command), update the active one (or the selected one, as the user's
    settings say), recall, rename and delete the selected ones and add a folder. Message thread only.
*/
class GlobalSnapshotsPanel  : public PropertiesPanelBase,
                              public juce::Button::Listener
{
public:
    explicit GlobalSnapshotsPanel (DataModule&);
    ~GlobalSnapshotsPanel() override;

    void resized() override;
    void buttonClicked (juce::Button*) override;

    GlobalSnapshotTree& getTree() noexcept     { return *tree; }

private:
    /** The snapshot of the first selected row; none when that is a folder or nothing is selected. */
    GlobalSnapshot* getFirstSelectedSnapshot() const;

    void updateSnapshot();
    void deleteSelectedSnapshots();

    std::unique_ptr<IconButton> createButton, updateButton, recallButton, renameButton, deleteButton, folderButton;
    std::unique_ptr<GlobalSnapshotTree> tree;
    std::unique_ptr<LiquidButtonBar> buttonBar;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlobalSnapshotsPanel)
};
