/*
 * Runs list rows derived from DraggableListBoxItem inside a real juce::ListBox and checks their
 * colours, their selection by mouse and their dragging. The model builds or refreshes a row
 * component whenever the list asks and logs the clicks that the rows pass on to it. A drop target
 * in the same window records what a drag brings and the picture that travels with it. The fixture
 * ties these together, and its rows exist once the list has been given its size.
 */
#include "ui/shell/DraggableListBoxItem.h"

#include "WidgetWindow.h"

#include <gtest/gtest.h>

namespace
{
    struct Row  : public DraggableListBoxItem
    {
        juce::String getRowText() override            { return {}; }   // no text over the sample points
        juce::String getDragDescription() override    { return "Row " + juce::String (row); }
    };

    /** Four rows; row 1 is active, row 2 warns. Notes the clicks it hears of. */
    struct Model  : public juce::ListBoxModel
    {
        int getNumRows() override   { return 4; }
        void paintListBoxItem (int, juce::Graphics&, int, int, bool) override {}

        // The list hands over the component it holds for this place, or null, and takes ownership
        // of the one returned. A component that is not a Row has to be deleted here, because the
        // list no longer keeps it once another is returned; deleting null does nothing.
        juce::Component* refreshComponentForRow (int rowNumber, bool selected, juce::Component* existing) override
        {
            auto* row = dynamic_cast<Row*> (existing);

            if (row == nullptr)
            {
                delete existing;
                row = new Row();
            }

            // Written on every refresh and not just on creation: the list reuses components, so a
            // Row may come back for another row number or with another selection.
            row->owner = list;
            row->row = rowNumber;
            row->isSelected = selected;
            row->isActive = rowNumber == 1;
            row->isWarning = rowNumber == 2 || (bothStates && rowNumber == 1);
            return row;
        }

        void listBoxItemClicked (int row, const juce::MouseEvent&) override        { log.add ("click " + juce::String (row)); }
        void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override  { log.add ("double " + juce::String (row)); }

        juce::ListBox* list = nullptr;
        bool bothStates = false;
        juce::StringArray log;
    };

    /** Takes any drag and notes it, with the picture dragged over it. */
    struct Target  : public juce::Component, public juce::DragAndDropTarget
    {
        bool isInterestedInDragSource (const SourceDetails&) override   { return true; }

        // The picture is looked for while the drag moves, since its window goes away with the
        // drag. It is recognised by the size of a row, 180 x 20, among the desktop's windows other
        // than the one that holds this target.
        void itemDragMove (const SourceDetails&) override
        {
            // Dragged to other windows, the picture is a window of its own.
            auto& desktop = juce::Desktop::getInstance();

            for (int i = 0; i < desktop.getNumComponents(); ++i)
                if (auto* c = desktop.getComponent (i); c != getTopLevelComponent() && c->getWidth() == 180 && c->getHeight() == 20)
                    picture = c->createComponentSnapshot (c->getLocalBounds());
        }

        void itemDropped (const SourceDetails& details) override
        {
            description = details.description.toString();
            source = details.sourceComponent.get();
        }

        juce::String description;
        juce::Component* source = nullptr;
        juce::Image picture;
    };

    // Members are destroyed in reverse order, so the window goes first, then the content, and the
    // list before the model it points to. The list's height of 80 shows all four rows of 20 at
    // once.
    struct DraggableListBoxItemInAList  : public ::testing::Test
    {
        DraggableListBoxItemInAList()
        {
            // Set before the list gets its rows, which copy this pointer as their owner.
            model.list = &list;
            list.setRowHeight (20);
            list.setMultipleSelectionEnabled (true);
            list.setColour (juce::ListBox::backgroundColourId, juce::Colour (0xff000000));
            content.addAndMakeVisible (list);
            list.setBounds (0, 0, 180, 80);
            content.addAndMakeVisible (target);
            target.setBounds (0, 100, 180, 40);
        }

        // Works for rows on screen: the list has no component for a row scrolled out of view, and
        // the result is dereferenced unchecked.
        Row& rowAt (int r)   { return *dynamic_cast<Row*> (list.getComponentForRowNumber (r)); }

        juce::Colour pixelOfRow (int r)   { return widgettest::pixelAt (rowAt (r), { 170, 10 }); }

        Model model;
        juce::ListBox list { "list", &model };
        Target target;
        juce::Component content;
        widgettest::Window window { content, { 0, 0, 180, 140 } };
    };
}

TEST_F (DraggableListBoxItemInAList, PaintsWarningPinkOverActiveBlue)
{
    EXPECT_EQ (pixelOfRow (0).getAlpha(), 0) << "a plain row is see-through";
    EXPECT_EQ (pixelOfRow (1).getARGB(), 0xff379bc0u) << "active";
    EXPECT_EQ (pixelOfRow (2).getARGB(), 0xffff097au) << "warning";

    // The flag takes effect through updateContent(), which makes the list refresh its rows.
    model.bothStates = true;
    list.updateContent();
    EXPECT_EQ (pixelOfRow (1).getARGB(), 0xffff097au) << "active and warning";
}

TEST_F (DraggableListBoxItemInAList, SelectsByModifiersAndReportsClicksToTheModel)
{
    struct Step { int row; juce::ModifierKeys keys; int clicks; const char* selected; const char* log; };

    // The steps build on one another. Row 1 is selected alone, Shift on row 3 extends that to 1 2
    // 3, Ctrl on row 2 takes it out again, and a plain double click on row 0 replaces the rest.
    // The double click is logged as two clicks and then the double.
    const Step steps[] = {
        { 1, {},                                        1, "1",     "click 1" },
        { 3, juce::ModifierKeys::shiftModifier,         1, "1 2 3", "click 3" },
        { 2, juce::ModifierKeys::ctrlModifier,          1, "1 3",   "click 2" },
        { 0, {},                                        2, "0",     "click 0 click 0 double 0" },
    };

    for (const auto& step : steps)
    {
        model.log.clear();
        widgettest::click (rowAt (step.row), { 50, 10 }, juce::ModifierKeys::leftButtonModifier, step.keys, step.clicks);

        juce::StringArray selected;

        for (int r = 0; r < 4; ++r)
            if (list.isRowSelected (r))
                selected.add (juce::String (r));

        EXPECT_EQ (selected.joinIntoString (" "), step.selected) << "row " << step.row;
        EXPECT_EQ (model.log.joinIntoString (" "), step.log) << "row " << step.row;
    }

    EXPECT_NE (pixelOfRow (0), widgettest::pixelAt (rowAt (3), { 170, 10 })) << "the selected row is painted so";
}

TEST_F (DraggableListBoxItemInAList, DragsItsDescriptionWithAPictureOfTheRowToOtherWindows)
{
    widgettest::drag (rowAt (1), { 50, 10 }, target, { 90, 20 });

    EXPECT_EQ (target.description, "Row 1");
    EXPECT_EQ (target.source, &rowAt (1));

    ASSERT_TRUE (target.picture.isValid()) << "no picture of 180 x 20 in a window of its own";
    const auto pixel = target.picture.getPixelAt (170, 10);
    // Compares channels instead of an exact colour. The active 0xff379bc0 has more blue (c0) than
    // red (37), while the warning 0xffff097a has it the other way round.
    EXPECT_GT (pixel.getBlue(), pixel.getRed()) << "the active row's blue: 0x" << pixel.toDisplayString (true);
}
