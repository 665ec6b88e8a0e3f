#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "engine/PatchContainer.h"

class DataModule;
class PatchGridLabelArea;

/**
    The cells of the audio patch grid: one row per source channel and one column per destination
    channel, as the two label areas lay them out, 25 pixels each. A lit cell is an audio connection of
    the router. A click toggles the pressed cell; a drag toggles the cells on the diagonal that runs
    down and to the right from the pressed cell, one per 25 pixels dragged, whatever the direction.

    It follows the router's change messages and the label areas' sizes, and announces the hovered cell
    with its change message so that the label areas highlight that row and column.

    Message thread only.
*/
class PatchGridXpointArea  : public juce::Component,
                             public juce::ChangeBroadcaster,
                             public juce::ChangeListener,
                             public juce::ComponentListener
{
public:
    PatchGridXpointArea (DataModule* dataModule, PatchGridLabelArea& sources, PatchGridLabelArea& destinations);
    ~PatchGridXpointArea() override;

    /** Column (x) and row (y) of the cell under the mouse; (-1, -1) when none. */
    juce::Point<int> getHoverCell() const noexcept          { return hoverCell; }

    /** The router's audio connections as last read. */
    const PatchContainer& getPatch() const noexcept         { return patch; }

    void paint (juce::Graphics&) override;
    void resized() override {}

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    /** The router changed: re-reads its audio connections. */
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    /** A label area changed size: the cells take its length. */
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;

private:
    static juce::Point<int> cellAt (const juce::MouseEvent&);
    void setHoverCell (juce::Point<int>);
    void toggle (int row, int column);

    juce::Point<int> hoverCell { -1, -1 };
    juce::Point<int> downCell;
    juce::Point<int> dragEndCell { -1, 0 };
    DataModule* const dataModule;
    PatchContainer patch;
    bool dragging = false;
    PatchGridLabelArea& sources;
    PatchGridLabelArea& destinations;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PatchGridXpointArea)
};
