#pragma once

#include <juce_core/juce_core.h>

class GlobalSnapshot;

/**
    Follows the global snapshot list. The list calls its listeners on the message thread, the most
    recently added first.
*/
class GlobalSnapshotListener
{
public:
    virtual void globalSnapshotAdded (GlobalSnapshot*) {}
    virtual void globalSnapshotRemoved (GlobalSnapshot*) = 0;
    virtual void globalSnapshotsChanged() = 0;
    virtual void globalSnapshotsCleared() = 0;

    /** After a recall; index is the snapshot's position in the list, -1 when it is not in it. */
    virtual void globalSnapshotRecalled (GlobalSnapshot*, int index) = 0;

    virtual void globalSnapshotMoved() {}
    virtual void globalSnapshotRenamed (int /*id*/, int /*index*/, const juce::String& /*name*/) {}
    virtual void globalSnapshotUpdated (int /*id*/) {}

    virtual ~GlobalSnapshotListener() = default;
};
