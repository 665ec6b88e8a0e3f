#pragma once

#include <juce_data_structures/juce_data_structures.h>

class UiComponent;

/**
    One stored window layout of the main component: where each side panel stands, the dock areas' order
    and expansion, the centre view, the current view set and the open cue-list windows. The workspace
    manager keeps the user's; global snapshots keep one each. Message thread only.

    A workspace read from a tree that lacked one of its layout trees keeps that tree invalid: capturing
    writes nothing into it and recalling leaves that part of the layout alone.
*/
class Workspace
{
public:
    /** A random id, an empty name and the three layout trees without children. */
    explicit Workspace (UiComponent&);
    ~Workspace();

    /** Stores the present layout, view mode and current view set. */
    void captureLayout();

    /** Applies the stored view set (when asked), view mode, panel places and cue-list windows. */
    void recall (bool recallViewSet);

    /** Recalls every view set of the main component whose id is viewSetId. */
    static void recallViewSetsWithId (UiComponent&, int viewSetId);

    /** "WorkspaceId", "WorkspaceName", "storedViewSetId", "ViewMode", then copies of the layout trees. */
    void writeToTree (juce::ValueTree& element) const;

    /** Takes the four values and a copy of the first child of each layout tree's type; a missing child
        leaves that tree invalid. */
    void readFromTree (const juce::ValueTree& element);

    juce::uint32 getId() const noexcept                     { return workspaceId; }
    const juce::String& getName() const noexcept            { return name; }
    void setName (const juce::String& newName)              { name = newName; }

    int getStoredViewSetId() const noexcept                 { return storedViewSetId; }
    int getViewMode() const noexcept                        { return viewMode; }
    const juce::ValueTree& getDockLayout() const noexcept   { return dockLayout; }
    const juce::ValueTree& getCueListWindows() const noexcept  { return cueListWindows; }
    const juce::ValueTree& getStoredViewSet() const noexcept   { return storedViewSet; }

private:
    void capturePanels();
    void captureCueListWindows();
    void recallPanels();
    void recallCueListWindows();

    UiComponent& mainComponent;
    juce::uint32 workspaceId;
    juce::String name;
    juce::ValueTree dockLayout, cueListWindows, storedViewSet;
    int storedViewSetId = -1;
    int viewMode = 1;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Workspace)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Workspace)
};
