/*
 * Keeps a canvas of boxes and wires in step with the router, the processor list and the MIDI
 * devices, and turns mouse gestures into routing changes. Boxes come and go through the processor
 * callbacks and the MIDI change messages, while permanent wires are made only in updateConnectors,
 * from the router's own connection list. A dragged wire lives apart from the permanent ones in
 * draggingConnector, going through beginConnectorDrag, dragConnector and endDraggingConnector; a
 * successful drop changes the router, not the canvas. Box positions and wire ends use unscaled
 * canvas coordinates, and zooming is a transform on the whole component, with the parent resized
 * to match.
 */
#include "ui/views/GraphView.h"

#include "app/DataModule.h"
#include "app/ProjectIDs.h"
#include "engine/AudioCore.h"
#include "engine/MidiHandler.h"
#include "engine/MidiInputDevice.h"
#include "engine/MidiInputDeviceList.h"
#include "engine/MidiOutputDevice.h"
#include "engine/MidiOutputDeviceList.h"
#include "engine/Router.h"
#include "processors/ChainManager.h"
#include "processors/PluginContainer.h"
#include "processors/ProcessorManager.h"
#include "processors/VmProcessorBase.h"
#include "ui/library/PluginMenuComponent.h"
#include "ui/plugins/PluginWindowManager.h"
#include "ui/shell/UiComponent.h"
#include "ui/views/ConnectorComponent.h"
#include "ui/views/HardwareNode.h"
#include "ui/views/IOpinComp.h"
#include "ui/views/ProcessorView.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
    constexpr int minWidth = 800, minHeight = 600, sizeMargin = 100;
    // A column is full once its last box ends below 875; see addNode.
    constexpr int columnBottomLimit = 875, rowGap = 25, columnGap = 35;
    // The item id must not be 0, which the menu reports when it is dismissed.
    constexpr int addPluginItem = 100;

    // Gives null when the data module has no UiComponent, so callers must check before they add or
    // remove a listener.
    juce::ChangeBroadcaster* findProcessorSelection (DataModule& dataModule)
    {
        if (auto* main = UiComponent::of (dataModule))
            return &main->getPluginWindowManager().getSelection();

        return nullptr;
    }

    // False both for an id the list does not know and for a device that is switched off. The
    // template lets one body serve the input and the output list.
    template <typename DeviceList>
    bool isEnabledDevice (DeviceList& list, int nodeId)
    {
        auto device = list.getDeviceById (nodeId);
        return device != nullptr && device->isEnabled();
    }
}

GraphView::GraphView (DataModule& dm)
    : dataModule (&dm),
      router (&dm.getAudioCore().getRouter())
{
    // An opaque component must cover its whole area in paint(), which the solid fill there does.
    setOpaque (true);
    setName ("GraphView");
    getProperties().set ("test-id", "GraphView");

    // Each listener registered in this constructor, including the one on the selection at its end,
    // has its removal in the destructor; a new one needs both.
    auto& processors = dm.getProcessorManager();
    processors.addListener (this);
    processors.getChainManager().addListener (this);
    router->addChangeListener (this);
    dm.getAudioCore().addChangeListener (this);
    dm.getAudioCore().getMidiHandler().addChangeListener (this);

    if (auto* processorSelection = findProcessorSelection (dm))
        processorSelection->addChangeListener (this);

    setSize (minWidth, minHeight);

    // The order matters: the placing code below addresses these boxes as nodes[0] to nodes[4], and
    // changeListenerCallback updates the pins of nodes[0] and nodes[1] as the two hardware boxes.
    // They must therefore be added before any other box.
    struct FixedBox { int nodeId; const char* label; };
    const FixedBox fixedBoxes[] = { { AudioEngine::Router::hardwareInputNodeId, "Audio Hardware" },
                                    { AudioEngine::Router::hardwareOutputNodeId, "Audio Hardware" },
                                    { AudioEngine::Router::timecodeReaderNodeId, "LTC Timecode input" },
                                    { AudioEngine::Router::audioCueEngineNodeId, "From Audio Cues" },
                                    { AudioEngine::Router::listenBusNodeId, "From the Listen Bus" } };

    for (const auto& box : fixedBoxes)
    {
        auto* node = new HardwareNode (box.nodeId, *router, *this);
        node->setLabel (box.label);
        addNode (node);
    }

    // The places are measured from the canvas's starting width: the random place of the first box
    // may have widened the canvas meanwhile, which must not push the right-hand boxes along.
    const auto w = minWidth;
    nodes[0]->setTopLeftPosition (5, 5);
    nodes[1]->setTopLeftPosition (w - 100, 5);
    nodes[2]->setTopLeftPosition (w - 100, 200);
    // Stacked from the real bottom of the box above, so a taller hardware box pushes the next ones
    // down.
    nodes[3]->setTopLeftPosition (5, nodes[0]->getBottom() + 5);
    nodes[4]->setTopLeftPosition (5, nodes[3]->getBottom() + 5);

    lasso = std::make_unique<juce::LassoComponent<NodeBase*>>();
    addAndMakeVisible (*lasso);
    selection.addChangeListener (this);
}

GraphView::~GraphView()
{
    auto& dm = *dataModule;

    // Listeners are removed first, so that no callback arrives while the wires and boxes are being
    // taken down.
    if (auto* processorSelection = findProcessorSelection (dm))
        processorSelection->removeChangeListener (this);

    dm.getAudioCore().getMidiHandler().removeChangeListener (this);
    dm.getAudioCore().removeChangeListener (this);
    router->removeChangeListener (this);
    dm.getProcessorManager().getChainManager().removeListener (this);
    dm.getProcessorManager().removeListener (this);
    selection.removeChangeListener (this);

    lasso.reset();
    draggingConnector.reset();

    // Counting down keeps the remaining indices valid, as each removal takes the last element.
    for (int i = connectors.size(); --i >= 0;)
        connectors.remove (i);

    for (int i = nodes.size(); --i >= 0;)
        nodes.remove (i);
}

//==============================================================================
float GraphView::getScale() const noexcept
{
    // For an even zoom the determinant is the square of the scale: at 1.1 it is 1.21, whose root
    // is 1.1 again.
    return std::sqrt (std::abs (getTransform().getDeterminant()));
}

// The steps multiply, so in followed by out gives 1.1 * 0.9 = 0.99 and not exactly the former
// scale.
void GraphView::zoomIn()    { zoomBy (1.1f); }
void GraphView::zoomOut()   { zoomBy (0.9f); }

void GraphView::zoomBy (float factor)
{
    // A factor of zero or less, or not a number, would collapse the transform for good.
    if (! std::isfinite (factor) || factor <= 0.0f)
        return;

    // The zoom has no limits of its own; only a step past what the numbers hold is refused: a scale
    // whose square underflows leaves a transform without an inverse (every coordinate conversion
    // breaks), and a zoomed canvas beyond the int range overflows the container's size.
    const auto transform = getTransform().scaled (factor);
    // The bounds are the untransformed ones, so the new transform is applied to them once and not
    // on top of the current zoom.
    const auto zoomed = getBounds().toFloat().transformedBy (transform);
    constexpr auto largest = (float) (std::numeric_limits<int>::max() / 2);

    // The size test is written as a negated "less than" so that a result that is not a number is
    // refused too.
    if (transform.isSingularity() || ! (zoomed.getRight() < largest && zoomed.getBottom() < largest))
        return;

    setTransform (transform);
    // Must follow setTransform, because the parent's size is taken from the transformed bounds.
    updateSize();
}

//==============================================================================
void GraphView::addNode (NodeBase* node)
{
    if (node == nullptr)
        return;

    // The box joins the list before it is placed, so the one added before it is at size - 2 below.
    nodes.add (node);
    addAndMakeVisible (node);

    if (nodes.size() > 1)
    {
        // Places the box under the previously added one, wherever that is now. If that one ends at
        // 875, the new box goes to y = 900 in the same column; if it ends at 876, the new box
        // starts another column 35 to its right at y = 5.
        const auto r = nodes[nodes.size() - 2]->getBoundsInParent();

        if (r.getBottom() > columnBottomLimit)
            node->setTopLeftPosition (r.getRight() + columnGap, 5);
        else
            node->setTopLeftPosition (r.getX(), r.getBottom() + rowGap);
    }
    else
    {
        auto& random = juce::Random::getSystemRandom();
        const auto x = random.nextInt (500);
        auto y = random.nextInt (500);

        // Steps down by 100 while another child covers the point. The box itself is already a
        // child and must not count as an obstacle. The loop ends at empty canvas, which gives this
        // component, or below the canvas, which gives null.
        for (auto* c = getComponentAt (x, y); c != nullptr && c != this && c != node; c = getComponentAt (x, y))
            y += 100;

        node->setTopLeftPosition (x, y);
    }

    updateSize();
}

void GraphView::updateSize()
{
    int w = minWidth, h = minHeight;

    // The canvas never gets smaller than 800 by 600. A box ending at y = 650 passes the 600 limit
    // and makes the height 750, which leaves room to drag it further.
    for (auto* node : nodes)
    {
        if (node->getBottom() > h)
            h = node->getBottom() + sizeMargin;

        if (node->getRight() > w)
            w = node->getRight() + sizeMargin;
    }

    if (w != getWidth() || h != getHeight())
        setSize (w, h);

    // The parent needs the size after zooming: a canvas of 800 by 600 at scale 1.1 makes it 880 by
    // 660, provided the canvas sits at its origin.
    if (auto* parent = getParentComponent())
        parent->setSize (getBoundsInParent().getRight(), getBoundsInParent().getBottom());
}

NodeBase* GraphView::findNode (int nodeId) const
{
    for (auto* node : nodes)
        if (node->getNodeId() == nodeId)
            return node;

    return nullptr;
}

//==============================================================================
void GraphView::updateConnectors()
{
    const auto& routerConnections = router->getConnections();

    // The first pass drops wires whose connection is gone and refreshes the rest, counting down
    // because it removes while it walks. A wire being dragged is not in this list, so a routing
    // change in the middle of a drag leaves it alone.
    for (int i = connectors.size(); --i >= 0;)
    {
        auto* wire = connectors[i];
        const AudioEngine::Router::Connection c { wire->getSourceNode(), wire->getSourceChannel(),
                                                  wire->getDestNode(), wire->getDestChannel() };

        if (routerConnections.contains (c))
            wire->update();
        else
            connectors.remove (i);
    }

    for (const auto& c : routerConnections)
    {
        // Connections into the listen bus are deliberately left without a wire.
        if (c.destNodeId == AudioEngine::Router::listenBusNodeId)
            continue;

        const auto exists = std::any_of (connectors.begin(), connectors.end(), [&c] (auto* wire)
        {
            return wire->matches (c.sourceNodeId, c.sourceChannel, c.destNodeId, c.destChannel);
        });

        if (exists)
            continue;

        auto* wire = connectors.add (new ConnectorComponent (*router, *this));
        addAndMakeVisible (wire);
        // Both ends are set before update(), since a new connector starts with node 0 at each end.
        wire->setInput (c.sourceNodeId, c.sourceChannel);
        wire->setOutput (c.destNodeId, c.destChannel);
        wire->update();
    }
}

void GraphView::updateAllWires()
{
    for (auto* wire : connectors)
        wire->update();
}

void GraphView::layoutOutputs (NodeBase* node)
{
    // A branch of the recursion ends at a box without a processor, or at one with no outgoing
    // connections.
    if (node == nullptr || node->getProcessor() == nullptr)
        return;

    const auto numOutputs = node->getProcessor()->getTotalNumOutputChannels();

    for (int channel = 0; channel < numOutputs; ++channel)
    {
        // The channel's connections are copied first, so the router's list is not being walked
        // while boxes move and the recursion runs.
        juce::Array<AudioEngine::Router::Connection> fromChannel;

        for (const auto& c : router->getConnections())
            if (c.sourceNodeId == node->getNodeId() && c.sourceChannel == channel)
                fromChannel.add (c);

        for (const auto& c : fromChannel)
        {
            if (auto* dest = findNode (c.destNodeId))
            {
                const auto r = node->getBoundsInParent();
                // Each destination goes 50 to the right, level with its source. A second
                // destination first lands on the first one, and moveToFreeSpace then pushes it
                // below. A box reached by several connections is placed again each time, so the
                // last one decides.
                dest->setTopLeftPosition (r.getRight() + 50, r.getY());
                moveToFreeSpace (dest);
                layoutOutputs (dest);
            }
        }
    }
}

void GraphView::moveToFreeSpace (juce::Component* component)
{
    if (component == nullptr)
        return;

    auto r = component->getBoundsInParent();

    for (int i = 0; i < nodes.size(); ++i)
    {
        if (nodes[i] == component)
            continue;

        const auto overlap = r.getIntersection (nodes[i]->getBoundsInParent());

        if (overlap.getWidth() > 0 && overlap.getHeight() > 0)
        {
            // Moves to just below the overlap, not below the whole obstacle, so one obstacle may
            // take several steps. A box at y 0 to 50 meeting one at y 30 to 130 goes to 60, then
            // 120, then 140, where it is free. The top always moves down, so the search comes to
            // an end.
            component->setTopLeftPosition (overlap.getX(), overlap.getBottom() + 10);
            r = component->getBoundsInParent();
            // Starts again from the first box, because the new place may cover one that was
            // already checked.
            i = -1;
        }
    }
}

//==============================================================================
void GraphView::writePositions (juce::ValueTree& nodesTree) const
{
    // No undo manager is passed, so writing the positions leaves no undo steps.
    for (auto* node : nodes)
    {
        juce::ValueTree child (ProjectIDs::wireViewNode);
        // The router's node id is unsigned 32-bit: the file holds it as a 64-bit integer.
        child.setProperty (ProjectIDs::wireViewNodeId, (juce::int64) (juce::uint32) node->getNodeId(), nullptr);
        child.setProperty (ProjectIDs::wireViewXPos, node->getX(), nullptr);
        child.setProperty (ProjectIDs::wireViewYPos, node->getY(), nullptr);
        nodesTree.appendChild (child, nullptr);
    }
}

void GraphView::readPositions (const juce::ValueTree& nodesTree)
{
    // Entries are matched to existing boxes by id, and those without a box are skipped. For the id
    // casts below, a stored 4294967295 and a stored -1 both end up as the int -1.
    for (const auto& child : nodesTree)
    {
        if (! child.hasType (ProjectIDs::wireViewNode))
            continue;

        // A 64-bit id and the 32-bit one that older files hold name the same unsigned node id.
        if (auto* node = findNode ((int) (juce::uint32) (juce::int64) child[ProjectIDs::wireViewNodeId]))
        {
            // The value is limited as a 64-bit number before it is narrowed, so a huge stored
            // position stops at the limit instead of wrapping round. A missing property reads as
            // 0.
            const auto clamp = [] (const juce::var& v)
            {
                return (int) juce::jlimit ((juce::int64) -maxStoredPosition, (juce::int64) maxStoredPosition, (juce::int64) v);
            };

            node->setTopLeftPosition (clamp (child[ProjectIDs::wireViewXPos]), clamp (child[ProjectIDs::wireViewYPos]));
        }
    }

    // The boxes have moved under their wires, so the wires are redrawn once after all of them are
    // in place.
    updateAllWires();
}

//==============================================================================
void GraphView::beginConnectorDrag (int sourceNode, int sourceChannel, int destNode, int destChannel, const juce::MouseEvent& e)
{
    auto* grabbed = dynamic_cast<ConnectorComponent*> (e.originalComponent);

    // The event's component counts as a grabbed wire only if it is in the permanent list; a drag
    // that starts on a pin takes the other branch.
    if (grabbed != nullptr && connectors.contains (grabbed))
    {
        // Passing false takes the wire out without deleting it, as draggingConnector becomes its
        // owner. It has to stay alive because it is the component receiving this mouse gesture.
        connectors.removeObject (grabbed, false);
        draggingConnector.reset (grabbed);
        // Remembered until the drop, where a wire that finds no new pin has to be announced as a
        // routing change.
        draggedWireLeftRouter = true;
    }
    else if (draggingConnector == nullptr)
    {
        draggingConnector = std::make_unique<ConnectorComponent> (*router, *this);
        draggedWireLeftRouter = false;
    }

    // Node id 0 marks the loose end. The drag and drop code tests for it to decide which kind of
    // pin can take the wire.
    draggingConnector->setInput (sourceNode, sourceChannel);
    draggingConnector->setOutput (destNode, destChannel);
    addAndMakeVisible (*draggingConnector);
    draggingConnector->toFront (false);

    dragConnector (e);
}

IOpinComp* GraphView::findPinAt (juce::Point<int> pos) const
{
    // Searches from the last box back, as later children are drawn in front of earlier ones unless
    // reordered. The point is made relative to the box first, and the cast gives null for a hit on
    // anything but a pin.
    for (int i = nodes.size(); --i >= 0;)
    {
        auto* node = nodes[i];

        if (auto* pin = dynamic_cast<IOpinComp*> (node->getComponentAt (pos - node->getPosition())))
            return pin;
    }

    return nullptr;
}

void GraphView::dragConnector (const juce::MouseEvent& e)
{
    if (draggingConnector == nullptr)
        return;

    auto pos = e.getEventRelativeTo (this).getPosition();

    if (auto* pin = findPinAt (pos))
    {
        auto srcNode = draggingConnector->getSourceNode(), srcChannel = draggingConnector->getSourceChannel();
        auto dstNode = draggingConnector->getDestNode(), dstChannel = draggingConnector->getDestChannel();

        // Only a pin that suits the loose end is filled in: an output pin for a missing source, an
        // input pin for a missing destination.
        if (srcNode == 0 && ! pin->isInputPin())
        {
            srcNode = pin->getNodeId();
            srcChannel = pin->getChannel();
        }
        else if (dstNode == 0 && pin->isInputPin())
        {
            dstNode = pin->getNodeId();
            dstChannel = pin->getChannel();
        }

        auto* source = router->getNodeForId (srcNode);
        auto* dest = router->getNodeForId (dstNode);

        // The end snaps to the pin only where the router would accept the connection, which shows
        // the user that a drop will work. With a box at (100, 50) and a 16 by 16 pin at (0, 20)
        // inside it, the end jumps to (108, 78).
        if (source != nullptr && dest != nullptr && router->canConnect (source, srcChannel, dest, dstChannel))
            pos = pin->getParentComponent()->getPosition() + pin->getPosition() + juce::Point<int> (pin->getWidth() / 2, pin->getHeight() / 2);
    }

    draggingConnector->setLooseEnd (pos.toFloat());
    draggingConnector->resizeToFit();
}

void GraphView::endDraggingConnector (const juce::MouseEvent& e)
{
    if (draggingConnector == nullptr)
        return;

    // Everything needed from the event and the wire is read before the reset below, which deletes
    // the wire. After a grab, that wire can be the very component the event refers to.
    const auto pos = e.getEventRelativeTo (this).getPosition();
    const auto srcNode = draggingConnector->getSourceNode(), srcChannel = draggingConnector->getSourceChannel();
    const auto dstNode = draggingConnector->getDestNode(), dstChannel = draggingConnector->getDestChannel();
    const auto tookWireFromRouter = std::exchange (draggedWireLeftRouter, false);
    draggingConnector.reset();

    auto connected = false;

    // A drop on empty canvas or on the wrong kind of pin connects nothing. After a successful one,
    // the lasting wire is made by updateConnectors when the router reports its change.
    if (auto* pin = findPinAt (pos))
    {
        if (srcNode != 0 && pin->isInputPin())
            connected = router->addConnection (srcNode, pin->getNodeId(), srcChannel, pin->getChannel(), true);
        else if (srcNode == 0 && ! pin->isInputPin())
            connected = router->addConnection (pin->getNodeId(), dstNode, pin->getChannel(), dstChannel, true);
    }

    // The grabbed wire left the router without a change message; views showing the routing must hear of it.
    if (tookWireFromRouter && ! connected)
        router->sendChangeMessage();
}

void GraphView::removeDraggingConnector()
{
    // Should the wire be in the permanent list, it is taken out without deletion, so that
    // draggingConnector remains the only owner to delete it.
    if (draggingConnector != nullptr)
        connectors.removeObject (draggingConnector.get(), false);

    draggingConnector.reset();
    draggedWireLeftRouter = false;
}

//==============================================================================
void GraphView::mouseDown (const juce::MouseEvent& e)
{
    selection.deselectAll();
    lasso->beginLasso (e, this);
}

void GraphView::mouseDrag (const juce::MouseEvent& e)
{
    lasso->dragLasso (e);
}

void GraphView::mouseUp (const juce::MouseEvent& e)
{
    // The lasso was started by the mouse press whichever button was used, so it is ended before
    // the popup check can return.
    lasso->endLasso();

    if (! e.mods.isPopupMenu())
        return;

    juce::PopupMenu menu;
    menu.addItem (addPluginItem, "Add new plugin");

    // Asynchronous: a nested message loop is not safe on this platform.
    const auto downPoint = e.getMouseDownPosition();
    // The view can be deleted while the menu is open, so the callback must not hold a plain
    // pointer to it.
    juce::Component::SafePointer<GraphView> safeThis (this);

    menu.showMenuAsync (juce::PopupMenu::Options().withMousePosition(), [safeThis, downPoint] (int result)
    {
        if (safeThis != nullptr && result == addPluginItem)
            safeThis->showPluginMenuAt (downPoint);
    });
}

void GraphView::showPluginMenuAt (juce::Point<int> downPoint)
{
    // The screen point only tells the menu where to open. The canvas point travels on separately,
    // so the new box lands on the clicked spot even if the view scrolls or zooms meanwhile.
    const auto screenPoint = localPointToGlobal (downPoint);
    juce::Component::SafePointer<GraphView> safeThis (this);

    PluginMenuComponent::getInstance (dataModule->getPluginTypeManager())
        .showMenu ({ screenPoint.x, screenPoint.y, 1, 1 }, [safeThis, downPoint] (juce::PluginDescription description)
        {
            if (safeThis != nullptr)
                safeThis->addPluginAt (description, downPoint);
        });
}

void GraphView::addPluginAt (const juce::PluginDescription& description, juce::Point<int> point)
{
    auto& processors = dataModule->getProcessorManager();

    if (auto plugin = processors.createPlugin (description, 0, nullptr, false))
    {
        // The box itself is made by processorAdded, not here. This only moves it from the
        // automatic place to the clicked one, and does nothing if there is no box for the id.
        if (auto* node = findNode ((int) plugin->getUid()))
            node->setTopLeftPosition (point);
    }
    else
    {
        processors.showLoadErrorIfShortOfDescriptors (description);
    }
}

void GraphView::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (! e.mods.isAltDown())
    {
        // Let the viewport scroll.
        if (auto* parent = getParentComponent())
            if (auto* holder = parent->getParentComponent())
                holder->mouseWheelMove (e.getEventRelativeTo (holder), wheel);

        return;
    }

    zoomBy (wheel.deltaY > 0.0f ? 1.1f : 0.9f);
}

void GraphView::mouseMagnify (const juce::MouseEvent&, float scaleFactor)
{
    zoomBy (scaleFactor);
}

void GraphView::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xFF1C1C20));
}

//==============================================================================
void GraphView::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    auto& audioCore = dataModule->getAudioCore();
    auto& midi = audioCore.getMidiHandler();

    if (source == &midi)
    {
        // Newly enabled devices get boxes first; then boxes of disabled or vanished ones go.
        addMidiDeviceNodes();
        removeStaleNodes();
    }
    else if (source == router)
    {
        updateConnectors();
    }
    else if (source == &selection)
    {
        // The selection set is the master copy and the boxes only mirror it, so each one is told
        // its state, selected or not.
        for (auto* node : nodes)
            node->setSelected (selection.isSelected (node));
    }
    else if (source == &audioCore)
    {
        nodes[0]->updatePins();
        nodes[1]->updatePins();
        removeStaleNodes();
    }
    else if (source == findProcessorSelection (*dataModule))
    {
        for (auto* node : nodes)
            node->repaint();
    }
}

void GraphView::addMidiDeviceNodes()
{
    auto& midi = dataModule->getAudioCore().getMidiHandler();

    const auto addBoxes = [this] (const auto& devices, const char* label)
    {
        for (const auto& device : devices)
        {
            // This runs on each MIDI change, so the id check is what prevents a second box for a
            // device already shown.
            if (device->isEnabled() && findNode (device->getId()) == nullptr)
            {
                auto* node = new HardwareNode (device->getId(), *router, *this);
                node->setLabel (label);
                addNode (node);
            }
        }
    };

    addBoxes (midi.getInputDevices().getDevices(), "MIDI Input");
    addBoxes (midi.getOutputDevices().getDevices(), "MIDI Output");
}

void GraphView::removeStaleNodes()
{
    // The selection holds plain pointers to boxes, so it is emptied before any of them can be
    // removed.
    selection.deselectAll();
    auto& midi = dataModule->getAudioCore().getMidiHandler();

    for (int i = 0; i < nodes.size();)
    {
        auto* node = nodes[i];
        const auto id = node->getNodeId();
        const auto isMidiDevice = midi.getInputDeviceById (id) != nullptr || midi.getOutputDeviceById (id) != nullptr;
        const auto enabledDevice = isEnabledDevice (midi.getInputDevices(), id) || isEnabledDevice (midi.getOutputDevices(), id);

        // A box stays if the router has its node and, for a MIDI device, the device is enabled. A
        // disabled device therefore loses its box even while the router still has the node.
        if (router->getNodeForId (id) != nullptr && (! isMidiDevice || enabledDevice))
        {
            node->updateProcessor();
            ++i;
        }
        else
        {
            // The index does not advance here, as the next box has moved into this position.
            removeNode (i);
        }
    }
}

void GraphView::removeNode (int index)
{
    if (auto* node = nodes[index])
    {
        removeChildComponent (node);
        nodes.remove (index);
    }
}

void GraphView::processorAdded (std::shared_ptr<VmProcessorBase> processor)
{
    // Plug-ins inside chains are no router nodes; their chain's box stands for them.
    if (processor == nullptr || processor->isInChain())
        return;

    auto* node = new ProcessorView (*processor, *router, *this);
    node->setLabel (processor->getInfoText());
    node->resized();
    addNode (node);
}

void GraphView::processorRemoved (VmProcessorBase& processor)
{
    // Clears the plain box pointers held by the selection before the box goes.
    selection.deselectAll();
    const auto id = (int) processor.getUid();

    for (int i = nodes.size(); --i >= 0;)
        if (nodes[i]->getNodeId() == id)
            removeNode (i);

    updateConnectors();

    // The router may still list the removed processor's connections at this point, and
    // updateConnectors keeps or even creates wires for those. This pass must therefore come after
    // it, or such wires would return.
    for (int i = connectors.size(); --i >= 0;)
        if (connectors[i]->getSourceNode() == id || connectors[i]->getDestNode() == id)
            connectors.remove (i);
}

void GraphView::findLassoItemsInArea (juce::Array<NodeBase*>& results, const juce::Rectangle<int>& area)
{
    for (auto* node : nodes)
        if (area.contains (node->getBoundsInParent()))
            results.add (node);
}

void GraphView::refreshNode (juce::uint32 nodeId)
{
    for (auto* node : nodes)
    {
        if (node->getNodeId() == (int) nodeId)
        {
            // The processor is looked up afresh before the pins are updated.
            node->updateProcessor();
            node->updatePins();
        }
    }
}
