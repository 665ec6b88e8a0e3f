/*
 * Draws the router's audio connections as a grid of cells and turns mouse presses and drags into
 * connection changes. Mouse handlers keep only cell coordinates; on release, toggle() asks the two
 * label areas which node and channel a row and column stand for, then edits the router. The
 * display is not updated directly: the router's change message leads to changeListenerCallback(),
 * which re-reads the local patch copy that paint() draws from. The label areas also set this
 * component's size and decide which nodes are visible.
 */
#include "ui/views/PatchGridXpointArea.h"
#include "app/DataModule.h"
#include "engine/AudioCore.h"
#include "engine/Router.h"
#include "ui/views/PatchGridLabelArea.h"

namespace
{
    constexpr int gridCellSize = PatchGridNode::cellSize;

    const juce::Colour gridColour (0xff3b3b3b);
    const juce::Colour hoverColour (juce::Colour (0xff379bc0).withAlpha ((juce::uint8) 0x40));
    const juce::Colour connectedColour (0xff99eb3f);
}

PatchGridXpointArea::PatchGridXpointArea (DataModule* dm, PatchGridLabelArea& sourceArea, PatchGridLabelArea& destinationArea)
    : dataModule (dm), sources (sourceArea), destinations (destinationArea)
{
    jassert (dataModule != nullptr);
    // A starting size, kept until one of the label areas reports a resize.
    setSize (300, 800);

    auto& router = dataModule->getAudioCore().getRouter();
    router.addChangeListener (this);
    // Read once here because the listener only hears of later changes.
    router.getAudioPatch (patch);

    sources.addComponentListener (this);
    destinations.addComponentListener (this);
}

// The router and both label areas must still exist here. PatchGridView declares the areas before
// its grid, so they are destroyed after it.
PatchGridXpointArea::~PatchGridXpointArea()
{
    dataModule->getAudioCore().getRouter().removeChangeListener (this);
    sources.removeComponentListener (this);
    destinations.removeComponentListener (this);
    patch.clear();
}

// With 25-pixel cells, a press at (60, 30) gives column 2, row 1.
juce::Point<int> PatchGridXpointArea::cellAt (const juce::MouseEvent& e)
{
    return { e.x / gridCellSize, e.y / gridCellSize };
}

void PatchGridXpointArea::setHoverCell (juce::Point<int> cell)
{
    hoverCell = cell;
    repaint();
    sendChangeMessage();
}

void PatchGridXpointArea::mouseMove (const juce::MouseEvent& e)
{
    setHoverCell (cellAt (e));
}

void PatchGridXpointArea::mouseExit (const juce::MouseEvent&)
{
    // Negative coordinates make paint() skip both highlight bands.
    setHoverCell ({ -1, -1 });
}

void PatchGridXpointArea::mouseDown (const juce::MouseEvent& e)
{
    downCell = cellAt (e);
}

void PatchGridXpointArea::mouseDrag (const juce::MouseEvent& e)
{
    // The diagonal runs down and to the right whatever the direction of the drag.
    const auto n = e.getDistanceFromDragStart() / gridCellSize;
    // The distance is never negative, so dragging 80 pixels either way gives n = 3. From cell (2,
    // 1) the end is (5, 4), which is one past the last cell to toggle.
    dragEndCell = downCell + juce::Point<int> (n, n);
    dragging = true;
    setHoverCell (dragEndCell);
}

void PatchGridXpointArea::mouseUp (const juce::MouseEvent&)
{
    dragging = false;
    // A plain click leaves dragEndCell.x at -1, so the span is negative and one cell is toggled. A
    // drag from (2, 1) to (5, 4) has span 3 and toggles columns 2, 3 and 4 on rows 1, 2 and 3.
    // Each cell is toggled on its own, so a partly lit diagonal comes out inverted.
    const auto span = dragEndCell.x - downCell.x;
    const auto count = span > 0 ? span : 1;

    for (int i = 0; i < count; ++i)
        toggle (downCell.y + i, downCell.x + i);

    // The router's change message brings the repaint.
    dragEndCell.x = -1;
}

void PatchGridXpointArea::toggle (int row, int column)
{
    int sourceChannel = 0, destinationChannel = 0;
    const auto sourceNode = sources.getNodeAndChannelAt (row, &sourceChannel);
    const auto destinationNode = destinations.getNodeAndChannelAt (column, &destinationChannel);

    // Node id 0 means there is no node at that row or column, so the cell is ignored.
    if (sourceNode == 0 || destinationNode == 0)
        return;

    auto& router = dataModule->getAudioCore().getRouter();
    const AudioEngine::Router::Connection connection { sourceNode, sourceChannel, destinationNode, destinationChannel };

    if (router.getConnections().contains (connection))
    {
        router.removeConnection (connection, false);
        router.sendChangeMessage();
    }
    else
    {
        // The router refuses loops and channels out of range; those cells stay dark.
        router.addConnection (sourceNode, destinationNode, sourceChannel, destinationChannel, true);
    }
}

void PatchGridXpointArea::changeListenerCallback (juce::ChangeBroadcaster*)
{
    patch.clear();
    dataModule->getAudioCore().getRouter().getAudioPatch (patch);
    repaint();
}

void PatchGridXpointArea::componentMovedOrResized (juce::Component&, bool, bool wasResized)
{
    // Moves are ignored; only a resize changes the number of cells to cover.
    if (wasResized)
        setSize (destinations.getWidth(), sources.getHeight());
}

void PatchGridXpointArea::paint (juce::Graphics& g)
{
    const auto w = getWidth();
    const auto h = getHeight();

    g.fillAll (gridColour);

    g.setColour (hoverColour);

    if (hoverCell.x >= 0)
        g.fillRect (0, gridCellSize * hoverCell.y, w, gridCellSize);

    if (hoverCell.y >= 0)
        g.fillRect (gridCellSize * hoverCell.x, 0, gridCellSize, h);

    g.setColour (juce::Colours::black);

    // Grid lines go down before the connections, so lit cells cover them and need an outline of
    // their own.
    for (int x = 0; x <= w && h > 0; x += gridCellSize)
        g.fillRect (juce::Rectangle<float> ((float) x, 0.0f, 1.0f, (float) h));

    for (int y = 0; y <= h && w > 0; y += gridCellSize)
        g.fillRect (juce::Rectangle<float> (0.0f, (float) y, (float) w, 1.0f));

    for (auto* output : patch.getOutputs())
    {
        // Hidden nodes are not found, so their connections are not drawn.
        auto* sourceNode = sources.findVisibleNode ((int) output->nodeId);

        if (sourceNode == nullptr)
            continue;

        // Dividing and multiplying again snaps to a cell boundary: channel 1 of a node at y = 50
        // gives 75, row 3.
        const auto y = ((output->channelId * gridCellSize + sourceNode->getY()) / gridCellSize) * gridCellSize;

        for (auto* point : output->points)
        {
            auto* destinationNode = destinations.findVisibleNode ((int) point->inputNodeId);

            if (destinationNode == nullptr)
                continue;

            const auto column = (point->inputChannelId * gridCellSize + destinationNode->getX()) / gridCellSize;
            g.setColour (connectedColour);
            g.fillRect (gridCellSize * column, y, gridCellSize, gridCellSize);
            g.setColour (juce::Colours::black);
            // One pixel larger than the cell, so the outline also covers the grid lines on its
            // right and bottom edges.
            g.drawRect (juce::Rectangle<float> ((float) (gridCellSize * column), (float) y, 26.0f, 26.0f), 1.0f);
        }
    }

    // Preview of what mouseUp() will toggle, excluding the end cell. A drag shorter than one cell
    // shows nothing here but still toggles the pressed cell.
    if (dragging && dragEndCell.x > downCell.x)
    {
        g.setColour (connectedColour.brighter (1.0f));

        for (int i = 0; i < dragEndCell.x - downCell.x; ++i)
            g.fillRect (gridCellSize * (downCell.x + i), gridCellSize * (downCell.y + i), gridCellSize, gridCellSize);
    }
}
