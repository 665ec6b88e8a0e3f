#pragma once

#include "processors/ProcessorAddRemoveListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

class ConnectorComponent;
class DataModule;
class IOpinComp;
class NodeBase;
namespace juce { class PluginDescription; }
namespace AudioEngine { class Router; }

/**
    The wire view's zoomable canvas: one box per shown router node and one wire per shown connection.
    It mirrors the router and the processor lists and keeps only the boxes' places of its own; the
    selection here is the view's own (it moves and arranges boxes), not the program's processor selection.
*/
class GraphView  : public juce::Component,
                   public juce::ChangeListener,
                   public ProcessorAddRemoveListener,
                   public juce::LassoSource<NodeBase*>
{
public:
    explicit GraphView (DataModule&);
    ~GraphView() override;

    //==============================================================================
    /** Zoom about the canvas origin by 1.1 and 0.9, without limits of its own. */
    void zoomIn();
    void zoomOut();

    /** Multiplies the zoom by factor; factors that are not finite and positive are ignored, and so is
        a step whose transform would have no inverse or whose zoomed canvas would pass the int range. */
    void zoomBy (float factor);
    float getScale() const noexcept;

    //==============================================================================
    /** Takes the box, shows it and places it under the previous box (a new column past y 875). */
    void addNode (NodeBase* node);

    /** Grows the canvas to its boxes (800 × 600 at least) and the container to the zoomed canvas. */
    void updateSize();

    /** Brings the wires in line with the router's connections. */
    void updateConnectors();

    /** Repositions every wire after boxes moved. */
    void updateAllWires();

    /** Places the boxes fed by each output of the box to its right, depth first. */
    void layoutOutputs (NodeBase* node);

    /** Moves the component down until it overlaps no box. */
    void moveToFreeSpace (juce::Component* component);

    /** The first box with that router node id, or null. */
    NodeBase* findNode (int nodeId) const;

    const juce::OwnedArray<NodeBase>& getNodes() const noexcept                 { return nodes; }
    const juce::OwnedArray<ConnectorComponent>& getConnectors() const noexcept  { return connectors; }
    juce::SelectedItemSet<NodeBase*>& getSelection() noexcept                   { return selection; }
    AudioEngine::Router& getRouter() noexcept                                   { return *router; }
    DataModule& getDataModule() noexcept                                        { return *dataModule; }

    /** Project positions of the boxes: clamped on read so a damaged file cannot overflow the canvas size. */
    static constexpr int maxStoredPosition = 100000;
    void writePositions (juce::ValueTree& nodesTree) const;
    void readPositions (const juce::ValueTree& nodesTree);

    //==============================================================================
    // Dragging wires; a node id of 0 marks the loose end.
    void beginConnectorDrag (int sourceNode, int sourceChannel, int destNode, int destChannel, const juce::MouseEvent&);
    void dragConnector (const juce::MouseEvent&);
    void endDraggingConnector (const juce::MouseEvent&);
    void removeDraggingConnector();
    ConnectorComponent* getDraggingConnector() const noexcept  { return draggingConnector.get(); }

    /** The pin of the top-most box at that canvas point, or null. */
    IOpinComp* findPinAt (juce::Point<int> canvasPosition) const;

    //==============================================================================
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void mouseMagnify (const juce::MouseEvent&, float scaleFactor) override;
    void paint (juce::Graphics&) override;
    void resized() override {}

    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void processorAdded (std::shared_ptr<VmProcessorBase>) override;
    void processorRemoved (VmProcessorBase&) override;
    void findLassoItemsInArea (juce::Array<NodeBase*>& results, const juce::Rectangle<int>& area) override;
    juce::SelectedItemSet<NodeBase*>& getLassoSelection() override    { return selection; }
    void refreshNode (juce::uint32 nodeId) override;

private:
    void addMidiDeviceNodes();
    void removeStaleNodes();
    void removeNode (int index);
    void showPluginMenuAt (juce::Point<int>);
    void addPluginAt (const juce::PluginDescription&, juce::Point<int>);

    juce::OwnedArray<NodeBase> nodes;
    juce::OwnedArray<ConnectorComponent> connectors;
    std::unique_ptr<ConnectorComponent> draggingConnector;
    bool draggedWireLeftRouter = false;
    DataModule* dataModule;
    AudioEngine::Router* router;
    std::unique_ptr<juce::LassoComponent<NodeBase*>> lasso;
    juce::SelectedItemSet<NodeBase*> selection;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GraphView)
};
