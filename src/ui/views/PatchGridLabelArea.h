#pragma once

#include "ui/views/PatchGirdHWProcessorNode.h"

class DataModule;

/**
    One label pane of the audio patch grid: the sources stacked as rows (side 1) or the destinations
    lined up as columns (side 0), one node per router node, in display order: the hardware node and
    the engine's nodes first, then the chains by their view order, then plug-ins outside chains. It
    tells the grid which node and channel lie at a row or column, and highlights the one under the
    grid's mouse.

    Message thread only.
*/
class PatchGridLabelArea  : public juce::Component,
                            public juce::ChangeListener
{
public:
    PatchGridLabelArea (int side, DataModule* dataModule);
    ~PatchGridLabelArea() override;

    /** Puts the hardware node (1 for sources, 2 for destinations) at the front, shown as the stored
        setting says. */
    void addHardwareNode();
    PatchGirdHWProcessorNode* getHardwareNode() const noexcept  { return hardwareNode; }

    /** Adds a node for the processor's router node, placed by the sort and shown as the stored setting
        of its group says. */
    void addProcessorNode (VmProcessorBase* processor);

    /** Deletes the processor's node; with no such node (or none given) it only sorts the nodes. */
    void removeProcessorNode (VmProcessorBase* processor);

    /** Shows or hides the nodes of every chain. */
    void setChainNodesVisible (bool visible);

    /** The first node with that router node id, or null. */
    PatchGridNode* findNode (int nodeId) const;

    /** The first visible node with that router node id, or null. */
    PatchGridNode* findVisibleNode (int nodeId) const;

    /** The router node id at that row (sources) or column (destinations) and its channel there; 0,
        with the channel left alone, where no visible node is. */
    int getNodeAndChannelAt (int index, int* channel) const;

    /** Puts the nodes in display order again; nodes that compare equal keep their order. */
    void sortNodes();

    /** Negative when a comes before b: chains by view order, after the hardware and engine nodes and
        before plug-ins. */
    static int compareNodes (PatchGridNode* a, PatchGridNode* b);

    /** A show setting of the grid ("PatchGridShowHWI" and its kin); true when it was never stored. */
    static bool isGroupShown (const juce::String& settingsKey);

    const juce::OwnedArray<PatchGridNode>& getNodes() const noexcept  { return nodes; }
    int getSide() const noexcept                            { return side; }

    void paint (juce::Graphics&) override;
    void resized() override;

    /** The grid's hovered cell changed. */
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

private:
    void addNode (PatchGridNode* node, bool visible);

    PatchGirdHWProcessorNode* hardwareNode = nullptr;
    juce::OwnedArray<PatchGridNode> nodes;
    const int side;
    DataModule* const dataModule;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PatchGridLabelArea)
};
