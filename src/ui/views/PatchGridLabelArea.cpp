/*
 * Keeps the label nodes of one grid side in display order and lays the visible ones end to end, as
 * rows or as columns. The array order decides the position, so adding and sorting are followed by
 * a layout pass, which also sets the area's own length. Lookups by row or column go by the
 * resulting bounds. Hover changes of the grid arrive as change messages and are turned into a
 * pixel offset inside the node concerned.
 */
#include "ui/views/PatchGridLabelArea.h"
#include "app/AppGlobals.h"
#include "app/DataModule.h"
#include "app/SettingsFile.h"
#include "app/SettingsKeys.h"
#include "engine/AudioCore.h"
#include "engine/Router.h"
#include "processors/ChainManager.h"
#include "processors/PluginContainer.h"
#include "processors/ProcessorChain.h"
#include "processors/ProcessorManager.h"
#include "ui/views/PatchGirdProcessorNode.h"
#include "ui/views/PatchGridXpointArea.h"

namespace
{
    constexpr int cellSize = PatchGridNode::cellSize;

    ProcessorChain* asChain (PatchGridNode* node)
    {
        return dynamic_cast<ProcessorChain*> (node->getProcessor());
    }

    bool isPlugin (PatchGridNode* node)
    {
        return dynamic_cast<PluginContainer*> (node->getProcessor()) != nullptr;
    }

    // The array's sort wants an object with a compareElements method, so this passes the call on
    // to the public comparison.
    struct NodeOrder
    {
        static int compareElements (PatchGridNode* a, PatchGridNode* b)  { return PatchGridLabelArea::compareNodes (a, b); }
    };
}

PatchGridLabelArea::PatchGridLabelArea (int areaSide, DataModule* dm)
    : side (areaSide), dataModule (dm)
{
    jassert (dataModule != nullptr);
}

PatchGridLabelArea::~PatchGridLabelArea()
{
    // The array owns the hardware node as well, so this second pointer is dropped before the node
    // is deleted.
    hardwareNode = nullptr;
    nodes.clear();
}

bool PatchGridLabelArea::isGroupShown (const juce::String& settingsKey)
{
    // Without a settings object the group counts as shown, the same answer as for a setting that
    // was never stored.
    return appSettings == nullptr || appSettings->getBoolValue (settingsKey, true);
}

void PatchGridLabelArea::addNode (PatchGridNode* node, bool visible)
{
    // The node becomes a child without being shown, and its visibility is then set from the
    // group's setting. Ownership stays with the nodes array.
    addChildComponent (node);
    node->setVisible (visible);
}

void PatchGridLabelArea::addHardwareNode()
{
    jassert (hardwareNode == nullptr);

    const auto id = side == patchGridSources ? AudioEngine::Router::hardwareInputNodeId
                                             : AudioEngine::Router::hardwareOutputNodeId;
    hardwareNode = new PatchGirdHWProcessorNode (id, side, &dataModule->getAudioCore());
    nodes.insert (0, hardwareNode);
    addNode (hardwareNode, isGroupShown (side == patchGridSources ? SettingsKeys::patchGridShowHWI
                                                                  : SettingsKeys::patchGridShowHWO));
    resized();
    sortNodes();
    // Sorting changes the array but moves nothing on screen, so the layout has to run after it.
    resized();
}

void PatchGridLabelArea::addProcessorNode (VmProcessorBase* processor)
{
    jassert (processor != nullptr);

    if (processor == nullptr)
        return;

    // The processor's uid doubles as the router node id, and findNode relies on the same cast when
    // the node is to be removed.
    auto* node = new PatchGirdProcessorNode ((int) processor->getUid(), side, &dataModule->getAudioCore());
    nodes.add (node);

    if (nodes.size() >= 2)
        sortNodes();

    auto visible = true;

    if (dynamic_cast<ProcessorChain*> (processor) != nullptr)
        visible = isGroupShown (side == patchGridSources ? SettingsKeys::patchGridShowChainOut
                                                         : SettingsKeys::patchGridShowChainIn);
    else if (node->getNodeId() == AudioEngine::Router::audioCueEngineNodeId)
        visible = isGroupShown (SettingsKeys::patchGridShowAudioCue);

    addNode (node, visible);
    resized();
}

void PatchGridLabelArea::removeProcessorNode (VmProcessorBase* processor)
{
    auto* node = processor != nullptr ? findNode ((int) processor->getUid()) : nullptr;

    // The hardware node is not deleted here, because hardwareNode would be left pointing at it.
    if (node == nullptr || node == hardwareNode)
    {
        sortNodes();
        return;
    }

    // The node leaves the component tree first, since removeObject deletes it.
    removeChildComponent (node);
    nodes.removeObject (node);
    nodes.minimiseStorageOverheads();
    resized();
}

void PatchGridLabelArea::setChainNodesVisible (bool visible)
{
    for (auto& chain : dataModule->getProcessorManager().getChainManager().getChains())
        if (auto* node = findNode ((int) chain->getUid()))
            node->setVisible (visible);

    resized();
}

PatchGridNode* PatchGridLabelArea::findNode (int nodeId) const
{
    for (auto* node : nodes)
        if (node->getNodeId() == nodeId)
            return node;

    return nullptr;
}

PatchGridNode* PatchGridLabelArea::findVisibleNode (int nodeId) const
{
    for (auto* node : nodes)
        if (node->getNodeId() == nodeId && node->isVisible())
            return node;

    return nullptr;
}

int PatchGridLabelArea::getNodeAndChannelAt (int index, int* channel) const
{
    // Row 3 gives offset 75. A source node at y 50 with two channels covers 50 to 99, so it
    // contains the point and the channel is (75 - 50) / 25 = 1.
    const auto offset = cellSize * index;
    const auto point = side == patchGridSources ? juce::Point<int> (0, offset) : juce::Point<int> (offset, 0);

    // Hidden nodes never answer, so the cells of hidden rows and columns lead nowhere.
    for (auto* node : nodes)
    {
        if (node->isVisible() && node->getBounds().contains (point))
        {
            if (channel != nullptr)
                *channel = (offset - (side == patchGridSources ? node->getY() : node->getX())) / cellSize;

            return node->getNodeId();
        }
    }

    return 0;
}

void PatchGridLabelArea::sortNodes()
{
    NodeOrder order;
    // The second argument asks for a stable sort.
    nodes.sort (order, true);
}

int PatchGridLabelArea::compareNodes (PatchGridNode* a, PatchGridNode* b)
{
    auto* chainA = asChain (a);
    auto* chainB = asChain (b);

    // View orders 2 and 5 give -3, which puts a before b.
    if (chainA != nullptr && chainB != nullptr)
        return chainA->getViewOrder() - chainB->getViewOrder();

    // Against a chain, a plug-in container goes after it and any other node before it; the
    // mirrored case below returns the opposite sign.
    if (chainA != nullptr)
        return isPlugin (b) ? -1 : 1;

    if (chainB != nullptr)
        return isPlugin (a) ? 1 : -1;

    return 0;
}

void PatchGridLabelArea::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff212125));
}

void PatchGridLabelArea::resized()
{
    int position = 0;

    for (auto* node : nodes)
    {
        // Hidden nodes take no space, so the following ones close the gap. Nodes of 2 and 3
        // channels land at 0 and 50 and make the area 125 pixels long.
        if (! node->isVisible())
            continue;

        const auto extent = node->getExtent();

        if (side == patchGridSources)
            node->setBounds (0, position, getWidth(), extent);
        else
            node->setBounds (position, 0, extent, getHeight());

        position += extent;
    }

    // Setting a new size calls this method again. The comparison ends that: on the second pass the
    // length already matches. Only the stacking direction is changed here, as the other one
    // belongs to the view.
    if (side == patchGridSources && position != getHeight())
        setSize (getWidth(), position);
    else if (side == patchGridDestinations && position != getWidth())
        setSize (position, getHeight());
}

void PatchGridLabelArea::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    auto* grid = dynamic_cast<PatchGridXpointArea*> (source);

    if (grid == nullptr)
        return;

    const auto hover = grid->getHoverCell();
    const auto index = side == patchGridSources ? hover.y : hover.x;
    const auto offset = cellSize * index;

    for (auto* node : nodes)
    {
        // A negative index means no cell is hovered, so no node is marked.
        if (! node->isVisible() || index < 0)
            continue;

        const auto start = side == patchGridSources ? node->getY() : node->getX();
        const auto extent = side == patchGridSources ? node->getHeight() : node->getWidth();

        if (offset >= start && offset < start + extent)
            node->setHighlightOffset (offset - start);
    }

    // All children are repainted, not just the marked one, so that the node highlighted before
    // loses its colour.
    for (auto* child : getChildren())
        child->repaint();
}
