#pragma once

#include <juce_data_structures/juce_data_structures.h>

class UiComponent;

/**
    One stored window layout of the main component: its layout trees, its view mode and the view set
    that was current when it was captured. Global snapshots keep one each; the workspace manager keeps
    the user's. Message thread only.
*/
class Workspace
{
public:
    /** A random id, an empty name, empty layout trees and no stored view set. */
    explicit Workspace (UiComponent&);

    /** Stores the present layout, view mode and current view set. */
    void captureLayout();

    /** Applies the stored layout and view mode and, when asked, the stored view set. */
    void recall (bool recallViewSet);

    /** Recalls every view set of the main component whose id is viewSetId. */
    static void recallViewSetsWithId (UiComponent&, int viewSetId);

    /** "WorkspaceId", "WorkspaceName", "storedViewSetId", "ViewMode" and copies of the layout trees. */
    void writeToTree (juce::ValueTree& element) const;

    /** Values the element lacks keep their present ones. */
    void readFromTree (const juce::ValueTree& element);

    juce::uint32 workspaceId;
    juce::String name;
    int storedViewSetId = -1;
    int viewMode = 0;

    /** Written back as they were read: the panels that fill them keep their own format. */
    juce::Array<juce::ValueTree> layoutTrees;

private:
    UiComponent& mainComponent;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Workspace)
};
