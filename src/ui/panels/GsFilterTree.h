#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/panels/GsFilterTreeItem.h"

class SnapshotFilter;

/**
    The category half of the global snapshot filter editor: one row per function a global snapshot
    recalls, bundled in the groups "Routing", "Signal Chains" and "MIDI", each row green when the edited
    filter recalls it and red when it leaves it out. The tree shows the filter it is given and does not
    own it: whoever sets it clears it before the filter goes. Message thread only.
*/
class GsFilterTree  : public juce::TreeView
{
public:
    GsFilterTree();
    ~GsFilterTree() override;

    /** Shows the filter, or no colours for null, and repaints. */
    void setFilter (SnapshotFilter* newFilter);
    SnapshotFilter* getFilter() const noexcept                 { return filter; }

    /** The row of the flag or group, or null. */
    GsFilterTreeItem* findItem (const juce::String& identifier) const;

private:
    void fill();

    GsFilterTreeItem rootItem;
    SnapshotFilter* filter = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GsFilterTree)
};
