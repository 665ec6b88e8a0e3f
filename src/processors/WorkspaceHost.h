#pragma once

#include <juce_data_structures/juce_data_structures.h>

/**
    The window side of a global snapshot: the user interface registers one with the global snapshot
    list, so that snapshots capture and recall the window layout and the view sets without the model
    knowing the windows. A snapshot keeps its workspace record as an element "Workspace"; its property
    "storedViewSetId" names the view set stored with it (-1 for none). Message thread only.
*/
class WorkspaceHost
{
public:
    virtual ~WorkspaceHost() = default;

    /** Stores the present window layout, view mode and current view set into the record, which it may
        replace by a tree of its own. */
    virtual void captureWorkspace (juce::ValueTree& record) = 0;

    /** Applies the record's layout and view mode and, when asked, its stored view set. */
    virtual void recallWorkspace (const juce::ValueTree& record, bool includeViewSet) = 0;

    /** Recalls every view set with the id; an id that no set has changes nothing. */
    virtual void recallViewSetById (int viewSetId) = 0;

    /** Recalls the first of the user's workspaces with the id, as choosing it does; an id that no
        workspace has changes nothing. */
    virtual void recallUserWorkspace (juce::uint32 workspaceId) = 0;
};
