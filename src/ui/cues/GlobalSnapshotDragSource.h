#pragma once

class GlobalSnapshot;

/** A tree row that a user drags as "GlobalSnapshotTreeItem": the cue list tree makes a global snapshot
    cue of the snapshot the first selected row of the dragged tree gives. */
class GlobalSnapshotDragSource
{
public:
    virtual ~GlobalSnapshotDragSource() = default;

    /** The row's snapshot; null once it is gone. */
    virtual GlobalSnapshot* getDraggedGlobalSnapshot() const = 0;
};
