/*
 * Runs the map list against a real controller manager and reads the results from the manager's
 * maps, the list's rows and its drawn pixels. A press goes through the window system and its
 * messages are delivered before the next check, so each step sees the finished effect of the one
 * before. Row numbers match positions in the manager's array, which is how a selected row and a
 * map pointer are known to mean the same map. The dialogs for renaming and deleting are answered
 * from a script in the order they are asked.
 */
#include "controllers/ControllerTestKit.h"

#include "app/ScriptedDialogs.h"
#include "controllers/ControllerManager.h"
#include "ui/controllers/ControllerMapListComp.h"
#include "ui/shell/NamedParts.h"
#include "ui/shell/WidgetWindow.h"

namespace
{
    using namespace controllertest;

    /** The map list in a window of its own over the controller tests' data module, whose manager starts
        with its one default map active. */
    class ControllerMapListCompTest  : public ControllerFixture
    {
    protected:
        ControllerMapListCompTest()
        {
            // The list is a member and was built before this body runs, so it has already seen the
            // default map under its old name and is refreshed next.
            manager().getMaps()[0]->setName ("Show");
            list.getList().updateContent();
            velmora::test::deliverPendingMessages();
        }

        ~ControllerMapListCompTest() override
        {
            // The window goes first and the messages it leaves behind are delivered while the list
            // and the manager still exist.
            window.reset();
            velmora::test::deliverPendingMessages();
        }

        void press (juce::Button& button)
        {
            // The point lies near the button's top left corner, so it hits buttons of different
            // widths alike.
            widgettest::x11Click (button, { 5, 5 }, juce::ModifierKeys::leftButtonModifier);
            velmora::test::deliverPendingMessages();
        }

        void selectRow (int row)
        {
            // The row's position is asked for relative to the list box, the same component the
            // click is aimed at. A real click also gives the list the selection that the buttons
            // act on.
            widgettest::x11Click (list.getList(), list.getList().getRowPosition (row, true).getCentre(), juce::ModifierKeys::leftButtonModifier);
        }

        juce::StringArray names()
        {
            juce::StringArray result;

            for (auto* map : manager().getMaps())
                result.add (map->getName());

            return result;
        }

        // The list is declared before the window that shows it, so it is built first and destroyed
        // last.
        ControllerMapListComp list { manager() };
        std::unique_ptr<widgettest::Window> window { std::make_unique<widgettest::Window> (list, juce::Rectangle<int> (0, 0, 300, 340)) };
    };

    TEST_F (ControllerMapListCompTest, TheListNamesEachPart)
    {
        using T = juce::String;

        // An empty text or rectangle leaves that property out of the expectations written here;
        // the positions follow from the window's size of 300 by 340.
        widgettest::expectNamedParts (list, {
            { "headLabel",         T ("Controller Maps:"), juce::Rectangle<int> (0, 0, 150, 24) },
            { "listBox",           {},                     juce::Rectangle<int> (2, 25, 296, 277) },
            { "buttonBar",         {},                     juce::Rectangle<int> (2, 305, 296, 32) },
            { "createbutton",      {},                     {} },
            { "renameButton",      {},                     {} },
            { "deleteButton",      {},                     {} },
            { "duplicateButton",   {},                     {} },
            { "quickAssignButton", {},                     {} },
            { "mapEditorButton",   {},                     {} },
        });

        widgettest::expectTooltips (list, {
            { "createbutton",    "Create a new controller map" },
            { "renameButton",    "Rename the selected controller map" },
            { "deleteButton",    "Delete selected controller map" },
            { "duplicateButton", "Duplicate selected controller map" },
            { "mapEditorButton", "Open Map Editor" },
        });
    }

    TEST_F (ControllerMapListCompTest, CreateDuplicateRenameAndActivateMaps)
    {
        EXPECT_EQ (list.getBounds().getWidth(), 300);
        EXPECT_EQ (list.getBounds().getHeight(), 340);
        // The list ends at y 302 and the button bar starts at 305, so y 303 falls in the gap
        // between them and shows the background.
        EXPECT_EQ (widgettest::pixelAt (list, { 100, 303 }), juce::Colour (0xff454545));
        EXPECT_EQ (list.getList().getBounds(), juce::Rectangle<int> (2, 25, 296, 277));

        auto* show = manager().getMaps()[0];
        press (list.createbutton);
        EXPECT_EQ (names(), juce::StringArray ({ "Show", "Controller Map 2" }));
        EXPECT_EQ (manager().getActiveMap(), show) << "a new map does not become active";
        EXPECT_EQ (list.getNumRows(), 2);

        // The active row is blue with black text, the others transparent.
        const auto rowPixel = [&] (int row)
        {
            // The bottom right corner is one past the row's last pixel, so three pixels back on
            // both axes lies inside the row, far from the name at the left.
            return widgettest::pixelAt (list.getList(), list.getList().getRowPosition (row, true).getBottomRight() - juce::Point<int> (3, 3));
        };

        // Without a selection, the colours read next can come only from which map is active.
        list.getList().deselectAllRows();
        list.getList().repaint();
        EXPECT_EQ (rowPixel (0), juce::Colour (0xff379bc0));
        EXPECT_NE (rowPixel (1), juce::Colour (0xff379bc0));

        // Duplicate: the same links under a new id, not active, connected only when activated.
        auto& controller = addController (2);
        auto& processor = addProcessor (901);
        auto* knob = controller.getControls()[0];
        // Reverse is set to a value other than the default, so a copy that made fresh links
        // instead of copying the transform would show.
        show->addAssignment (knob, processor.getControllableId(), 3)->getTransform().Reverse = true;
        selectRow (0);
        press (list.duplicateButton);
        ASSERT_EQ (manager().getMaps().size(), 3);
        // The new map is appended: index 0 is "Show", 1 the created map and 2 the copy.
        auto* copy = manager().getMaps()[2];
        EXPECT_EQ (copy->getName(), "Show Copy");
        // The name and the id both have to differ from the source, as maps are told apart by id.
        EXPECT_NE (copy->getMapId(), show->getMapId());
        ASSERT_EQ (copy->getNumAssignments(), 1);
        EXPECT_TRUE (copy->findAssignment (knob, processor.getControllableId(), 3)->getTransform().Reverse);
        EXPECT_EQ (manager().getActiveMap(), show);

        // Only the active map drives the processor.
        processor.received.clear();
        // Both maps now link this knob to the same parameter. One received value means one map
        // acted; two would mean the copy is connected too.
        knob->setValueFromInput (0.25f);
        EXPECT_EQ (processor.received.size(), 1u) << "the copy does not drive the parameter a second time";

        // Rename asks with the map's name; Cancel keeps it.
        velmora::test::ScriptedDialogs dialogs { "", "Encore" };
        selectRow (1);
        press (list.renameButton);
        EXPECT_EQ (names()[1], "Controller Map 2");
        press (list.renameButton);
        EXPECT_EQ (names()[1], "Encore");
        EXPECT_EQ (dialogs.titles[0], "Rename Controller Map");

        // A double-click activates; a single click only selects.
        EXPECT_EQ (manager().getActiveMap(), show);
        // The last argument makes it a click count of two on the copy's row.
        widgettest::click (list.getList(), list.getList().getRowPosition (2, true).getCentre(), juce::ModifierKeys::leftButtonModifier, {}, 2);
        EXPECT_EQ (manager().getActiveMap(), copy);
        processor.received.clear();
        knob->setValueFromInput (0.5f);
        // Still one value after the switch: the copy was connected and the former active map
        // disconnected.
        EXPECT_EQ (processor.received.size(), 1u);
    }

    TEST_F (ControllerMapListCompTest, DeletingAsksAndMakesTheFirstMapActiveWhicheverWasActiveButNeverDeletesTheLastMap)
    {
        // Pointers to the maps are kept because row numbers shift with each deletion. A deleted
        // map's pointer is afterwards only compared, not followed.
        auto* show = manager().getMaps()[0];
        press (list.createbutton);
        press (list.createbutton);
        press (list.createbutton);
        auto* second = manager().getMaps()[1];
        auto* third = manager().getMaps()[2];
        auto* fourth = manager().getMaps()[3];
        // The active map is neither the first nor the one deleted next, so a change to the first
        // map is visible.
        manager().setActiveMap (third);

        // One answer is ready for each of the six delete presses below, used in that order.
        velmora::test::ScriptedDialogs dialogs { "cancel", "ok", "ok", "ok", "ok", "ok" };

        selectRow (1);
        press (list.deleteButton);
        ASSERT_EQ (dialogs.titles.size(), 1);
        EXPECT_EQ (dialogs.titles[0], "Remove Controller Map ?");
        EXPECT_EQ (dialogs.messages[0], "Do you want to delete the selected controller map?");
        EXPECT_EQ (manager().getMaps().size(), 4) << "No keeps it";
        EXPECT_EQ (manager().getActiveMap(), third) << "and the active map";

        // An inactive map goes, and the first map becomes active all the same.
        selectRow (1);
        // The maps go from Show, second, third, fourth to Show, third, fourth.
        press (list.deleteButton);
        EXPECT_EQ (manager().getMaps().size(), 3);
        EXPECT_FALSE (manager().getMaps().contains (second));
        EXPECT_EQ (manager().getActiveMap(), show);

        // No row selected: asked too; nothing goes, and the first map becomes active.
        manager().setActiveMap (fourth);
        list.getList().deselectAllRows();
        press (list.deleteButton);
        // Three titles for three presses: the question comes even without a selection.
        EXPECT_EQ (dialogs.titles.size(), 3);
        EXPECT_EQ (manager().getMaps().size(), 3);
        EXPECT_EQ (manager().getActiveMap(), show);

        // The active first map goes: the next first map becomes active.
        selectRow (0);
        // Row 0 is Show, so third and fourth remain and third moves to the front.
        press (list.deleteButton);
        ASSERT_EQ (manager().getMaps().size(), 2);
        EXPECT_EQ (manager().getActiveMap(), third);

        // The last map stays, and stays active.
        selectRow (0);
        // Row 0 is now the third map, which leaves fourth alone in the list.
        press (list.deleteButton);
        ASSERT_EQ (manager().getMaps().size(), 1);
        // The row is selected again, so the refusal comes from this being the last map and not
        // from a missing selection.
        selectRow (0);
        press (list.deleteButton);
        EXPECT_EQ (manager().getMaps().size(), 1);
        EXPECT_EQ (manager().getActiveMap(), fourth);
    }
}
