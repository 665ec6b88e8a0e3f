/*
 * Checks where GridLayout places its child components and how dropping one child onto another
 * reorders them. Cell starts a drag on its parent grid, Grid notes the index pairs handed to
 * cellMoved, and GridWithCells builds a grid from a list of names. The drag tests run in a window
 * and wait for dragEnded before reading the order, because until then the drag's picture counts as
 * one more child of the grid.
 */
#include "ui/shell/GridLayout.h"

#include "WidgetWindow.h"

#include <gtest/gtest.h>

namespace
{
    /** A cell that starts its drag through the grid as the program's cells do. */
    struct Cell  : public juce::Component
    {
        explicit Cell (const juce::String& name)   { setName (name); }

        void mouseDrag (const juce::MouseEvent&) override
        {
            // Mouse-drag events keep coming while the button is held, so a drag already under way
            // must not be started again.
            if (auto* grid = dynamic_cast<GridLayout*> (getParentComponent()); grid != nullptr && ! grid->isDragAndDropActive())
                grid->startDragging (GridLayout::dragDescription, this, juce::ScaledImage (juce::Image (juce::Image::ARGB, 1, 1, true), 1.0));
        }
    };

    struct Grid  : public GridLayout
    {
        // Notes a move as "old new": "0 2" says that the cell at index 0 ended at index 2.
        void cellMoved (int oldIndex, int newIndex) override   { moves.add (juce::String (oldIndex) + " " + juce::String (newIndex)); }

        juce::String order() const
        {
            juce::StringArray names;

            for (auto* child : getChildren())
                names.add (child->getName());

            return names.joinIntoString (" ");
        }

        /** Once the drag's picture, a child of the grid while the drag lasts, has gone. */
        bool dragEnded (int cells)
        {
            return velmora::test::dispatchMessagesUntil ([this, cells] { return getNumChildComponents() == cells; }, 10000);
        }

        juce::StringArray moves;
    };

    struct GridWithCells
    {
        // Splits the names at whitespace; the array owns the cells while the grid merely parents
        // them.
        explicit GridWithCells (const juce::String& names)
        {
            for (auto& name : juce::StringArray::fromTokens (names, false))
                grid.addAndMakeVisible (cells.add (new Cell (name)));
        }

        Cell& cell (const juce::String& name)
        {
            for (auto* c : cells)
                if (c->getName() == name)
                    return *c;

            // A reference cannot be null, so an unknown name throws.
            throw std::runtime_error ("no such cell");
        }

        // Declared before the grid so that it is destroyed after it: the grid lets go of its
        // children while they still exist.
        juce::OwnedArray<Cell> cells;
        Grid grid;
    };
}

TEST (GridLayout, LaysTheCellsOutRowsOrColumnsFirst)
{
    struct Case { int cells, width, height; bool columnsFirst; std::vector<juce::Point<int>> positions; };

    // Cells are 100 by 100. A width of 250 fits two columns, so the fifth cell starts a third row
    // at y 200. With columns first, a height of 250 fits two rows, so the third cell opens a
    // second column at x 100.
    const Case cases[] = {
        { 5, 250, 300, false, { { 1, 0 }, { 101, 0 }, { 1, 100 }, { 101, 100 }, { 1, 200 } } },
        { 2, 50,  300, false, { { 1, 0 }, { 1, 100 } } },                // narrower than a cell: one column
        { 3, 400, 150, true,  { { 0, 1 }, { 100, 1 }, { 200, 1 } } },    // one row per column
        { 3, 400, 250, true,  { { 0, 1 }, { 0, 101 }, { 100, 1 } } },
    };

    for (const auto& c : cases)
    {
        GridWithCells g ("A B C D E");
        g.grid.fillColumnsFirst = c.columnsFirst;

        // Removes the child just past the wanted count until the surplus is gone; the removed
        // cells stay owned by the array.
        while (g.grid.getNumChildComponents() > c.cells)
            g.grid.removeChildComponent (c.cells);

        g.grid.setSize (c.width, c.height);

        for (int i = 0; i < c.cells; ++i)
            EXPECT_EQ (g.grid.getChildComponent (i)->getBounds(), juce::Rectangle<int> (c.positions[(size_t) i].x, c.positions[(size_t) i].y, 100, 100))
                << c.width << " x " << c.height << (c.columnsFirst ? " columns first" : " rows first") << ", cell " << i;
    }
}

TEST (GridLayout, DraggingACellOntoAnotherMovesItToThatPlace)
{
    struct Case { const char* from; const char* onto; const char* order; const char* moved; };

    // The dragged cell takes the index its target had: A onto C leaves B C D once A is out, and
    // inserting at 2 gives B C A D. A drop onto itself is still reported, as "0 0".
    const Case cases[] = {
        { "A", "C", "B C A D", "0 2" },
        { "A", "D", "B C D A", "0 3" },
        { "D", "A", "D A B C", "3 0" },
        { "C", "B", "A C B D", "2 1" },
        { "A", "A", "A B C D", "0 0" },
    };

    for (const auto& c : cases)
    {
        GridWithCells g ("A B C D");
        // At 400 by 100 the four cells form a single row, so x alone tells each place: 1, 101,
        // 201, 301.
        widgettest::Window window (g.grid, { 0, 0, 400, 100 });

        // Onto itself the drag ends elsewhere on the same cell.
        const auto release = juce::String (c.from) == c.onto ? juce::Point<int> (80, 80) : juce::Point<int> (50, 50);
        widgettest::drag (g.cell (c.from), { 20, 20 }, g.cell (c.onto), release);
        ASSERT_TRUE (g.grid.dragEnded (4));

        EXPECT_EQ (g.grid.order(), c.order) << c.from << " onto " << c.onto;
        EXPECT_EQ (g.grid.moves.joinIntoString (", "), c.moved) << c.from << " onto " << c.onto;

        for (int i = 0; i < 4; ++i)
            EXPECT_EQ (g.grid.getChildComponent (i)->getX(), 100 * i + 1) << "laid out again";
    }
}

TEST (GridLayout, IgnoresDropsOutsideItsCellsAndTakesOnlyGridDrags)
{
    GridWithCells g ("A B C");
    juce::Component content, stranger;
    content.addAndMakeVisible (g.grid);
    g.grid.setBounds (0, 0, 400, 200);
    widgettest::Window window (content, { 0, 0, 400, 200 });

    // The three cells fill only the top row, down to y 100, so this point lies below them but
    // inside the grid.
    widgettest::drag (g.cell ("A"), { 20, 20 }, g.grid, { 150, 150 });   // empty space of the grid
    ASSERT_TRUE (g.grid.dragEnded (3));
    EXPECT_EQ (g.grid.order(), "A B C");
    EXPECT_TRUE (g.grid.moves.isEmpty());

    // A source that is not one of its cells.
    g.grid.itemDropped ({ GridLayout::dragDescription, &stranger, { 150, 50 } });
    // The drop position is over B, so only the foreign source can be the reason that nothing
    // moves.
    EXPECT_EQ (g.grid.order(), "A B C");
    EXPECT_TRUE (g.grid.moves.isEmpty());

    // The source is cell A each time, so the description alone decides; case and a trailing space
    // count.
    struct Kind { juce::var description; bool taken; };

    for (const auto& kind : { Kind { "GridDrag", true }, Kind { "griddrag", false }, Kind { "GridDrag ", false },
                              Kind { "DockablePanel", false }, Kind { 7, false }, Kind { {}, false } })
        EXPECT_EQ (g.grid.isInterestedInDragSource ({ kind.description, &g.cell ("A"), {} }), kind.taken)
            << kind.description.toString();
}
