/*
 * Drives the docked cue list panel through its own buttons, dialogs and list box model, then
 * checks the outcome in the cue list manager, in the open cue list windows and in the drawn rows.
 * The fixture supplies the project and the main window, and small accessors fetch the panel, the
 * lists and the windows from them. A button click only posts a message, so a step that follows one
 * has to let messages run before it looks at the result. Rows are compared as pixels: the panel's
 * drawing against the shared painter's drawing of the expected text.
 */
#include "PanelTestKit.h"
#include "system/ScreenshotPixels.h"
#include "../look/LookTestHelpers.h"

#include "app/AlertAnswerer.h"
#include "app/ProjectFixture.h"
#include "cues/CueListManager.h"
#include "ui/look/PaintListBoxRow.h"
#include "ui/panels/CueListPanel.h"

using velmora::test::dispatchMessagesUntil;

namespace
{
    // Looks at direct children only and returns the first button with exactly this text, or null
    // when there is none, so callers check the result before clicking.
    juce::Button* findButtonByText (juce::Component& parent, const juce::String& text)
    {
        for (auto* child : parent.getChildren())
            if (auto* button = dynamic_cast<juce::Button*> (child))
                if (button->getButtonText() == text)
                    return button;

        return nullptr;
    }

    struct CueListPanelTest  : public velmora::test::ProjectWithWindowsFixture
    {
        CueListPanel& panel()
        {
            auto* content = dynamic_cast<CueListPanel*> (main->getPanelManager().getSidePanel (610)->getContent());
            jassert (content != nullptr);
            return *content;
        }

        CueListManager& cues()              { return dataModule->getCueListManager(); }
        CueListWindowManager& windows()     { return main->getCueListWindowManager(); }
        juce::Button& button (const char* name)  { return *paneltest::findNamed<juce::Button> (panel(), name); }

        /** Clicks the button and hands the dialog it opens to `answer`, then awaits what the answer
            does; false when no dialog came. */
        bool clickAndAnswer (const char* buttonName, std::function<void (juce::AlertWindow&)> answer)
        {
            // The click is delivered later through the message loop, so the dialog does not exist
            // yet when the next line arranges its answer. The outcome behind "asked" is read only
            // at the end, after the messages have run and the boxes have closed.
            button (buttonName).triggerClick();
            const auto asked = looktest::answerModalAlert (answer);
            velmora::test::deliverPendingMessages();
            EXPECT_TRUE (velmora::test::awaitBoxesClosed());
            return *asked;
        }

        // Must return void, because ASSERT_NE leaves the function with a plain return. That return
        // ends only this helper: the calling answer goes on, and the box stays unanswered by it.
        static void press (juce::AlertWindow& box, const juce::String& text)
        {
            auto* b = findButtonByText (box, text);
            ASSERT_NE (b, nullptr) << text;
            b->triggerClick();
        }

        void select (int row)
        {
            panel().getListBox().selectRow (row);
        }

        /** The row as the list box draws it. */
        juce::Image row (int index, bool selected = false)
        {
            // Starts fully transparent and has the same 196 by 22 size as the image in
            // rowWithText, so the two can match only if the same pixels were drawn.
            juce::Image image (juce::Image::ARGB, 196, 22, true);
            juce::Graphics g (image);
            // Asks the model directly instead of the list box, so an index without a row can be
            // drawn too; the deletion test does this with row 1 of a one-row list.
            panel().getListBox().getModel()->paintListBoxItem (index, g, 196, 22, selected);
            return image;
        }

        /** The shared row painter's drawing of the text: no background, white text, indent 3. */
        static juce::Image rowWithText (const juce::String& text)
        {
            juce::Image image (juce::Image::ARGB, 196, 22, true);
            juce::Graphics g (image);
            paintListBoxRow (text, g, 196, 22, false, juce::Colours::transparentBlack, juce::Colours::transparentBlack, 3);
            return image;
        }

        void doubleClickRow (int index)
        {
            select (index);
            // A made-up event with a click count of 2 and no drag. It goes straight to the model,
            // so neither the mouse position nor the window's place on screen matters.
            const juce::MouseEvent event (juce::Desktop::getInstance().getMainMouseSource(), {}, {},
                                          juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                          juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                          juce::MouseInputSource::defaultTiltY, &panel(), &panel(), {}, {}, {}, 2, false);
            panel().getListBox().getModel()->listBoxItemDoubleClicked (index, event);
        }
    };
}

TEST_F (CueListPanelTest, TheButtonBarSitsBelowTheListOnTheDarkBackground)
{
    CueListPanel standalone (*dataModule, windows());
    EXPECT_EQ (standalone.getBounds(), juce::Rectangle<int> (0, 0, 200, 200));

    // Docked, it takes the dock's width.
    auto& p = panel();
    EXPECT_TRUE (p.isOpaque());

    auto* bar = paneltest::findNamed (p, "buttonBar");
    ASSERT_NE (bar, nullptr);
    // A 2 pixel margin runs round the panel. The bar ends at height - 31 + 29 = height - 2, and
    // the list box ends at 2 + height - 34 = height - 32, which leaves one pixel between them.
    EXPECT_EQ (bar->getBounds(), juce::Rectangle<int> (2, p.getHeight() - 31, p.getWidth() - 4, 29));
    EXPECT_EQ (p.getListBox().getBounds(), juce::Rectangle<int> (2, 2, p.getWidth() - 4, p.getHeight() - 34));
    EXPECT_EQ (p.getListBox().getName(), "cueListBox");

    juce::StringArray order, tooltips;

    for (auto* child : bar->getChildren())
    {
        order.add (child->getName());
        // The cast is used unchecked, so each child of the bar has to be a button.
        tooltips.add (dynamic_cast<juce::Button*> (child)->getTooltip());
    }

    EXPECT_EQ (order, juce::StringArray ({ "createButton", "renameButton", "deleteButton" }));
    EXPECT_EQ (tooltips, juce::StringArray ({ "Add new cue list", "Rename the selected cue list", "Delete the selected cue list" }));
}

TEST_F (CueListPanelTest, AddingToAnEmptyProjectMakesAnArmedFirstListAndOpensItsWindow)
{
    ASSERT_EQ (cues().getNumCueLists(), 0);
    button ("createButton").triggerClick();
    // An assertion rather than an expectation: the lines below fetch list 0 and use it, which
    // needs the list to be there.
    ASSERT_TRUE (dispatchMessagesUntil ([&] { return cues().getNumCueLists() == 1; }, 5000));

    auto* list = cues().getCueList (0);
    EXPECT_EQ (list->getCueName(), "Cue List 1");
    EXPECT_EQ (cues().getArmedList(), list);
    ASSERT_EQ (windows().getWindows().size(), 1);
    EXPECT_EQ (windows().getWindows().getFirst()->getCueListUid(), list->getUid());

    EXPECT_EQ (panel().getListBox().getModel()->getNumRows(), 1);
    EXPECT_TRUE (velmora::test::samePixels (row (0), rowWithText ("Cue List 1")));

    // A double click on the row brings the open window forward instead of opening another...
    doubleClickRow (0);
    EXPECT_EQ (windows().getWindows().size(), 1);

    // ...and opens it when it is closed.
    windows().deleteAllWindows();
    // The first double click must have left the count at one; here it has to rise from zero, so
    // both branches of the handler are run.
    doubleClickRow (0);
    ASSERT_EQ (windows().getWindows().size(), 1);
    EXPECT_EQ (windows().getWindows().getFirst()->getCueListUid(), list->getUid());
}

TEST_F (CueListPanelTest, RenamingAsksForTheNameAndAnEmptyNameShowsTheDefault)
{
    // Added straight to the manager, not through the panel. The messages dispatched next let the
    // panel catch up, since a list box only selects rows it already counts.
    auto* list = cues().addCueList();
    velmora::test::dispatchMessages();
    select (0);

    const auto asked = clickAndAnswer ("renameButton", [] (juce::AlertWindow& box)
    {
        EXPECT_EQ (box.getName(), "Rename Cue List");
        EXPECT_EQ (box.getTextEditorContents ("NameBox"), "Cue List 1");
        box.getTextEditor ("NameBox")->setText ("Drums");
        press (box, "OK");
    });

    EXPECT_TRUE (asked);
    EXPECT_EQ (list->getCueName(), "Drums");
    EXPECT_TRUE (velmora::test::samePixels (row (0), rowWithText ("Drums")));

    clickAndAnswer ("renameButton", [] (juce::AlertWindow& box)
    {
        box.getTextEditor ("NameBox")->setText ({});
        press (box, "OK");
    });

    // The stored name really stays empty. The default name is put in only when the row is drawn,
    // so it is never written back to the list.
    EXPECT_EQ (list->getCueName(), "");
    EXPECT_TRUE (velmora::test::samePixels (row (0), rowWithText (list->getDefaultName())));

    // Cancel keeps the name; with nothing selected nothing is asked.
    clickAndAnswer ("renameButton", [] (juce::AlertWindow& box)
    {
        box.getTextEditor ("NameBox")->setText ("Lost");
        press (box, "Cancel");
    });

    EXPECT_EQ (list->getCueName(), "");
    panel().getListBox().deselectAllRows();
    // With no dialog the empty answer is not called, and the helper's false is the proof that
    // nothing was asked.
    EXPECT_FALSE (clickAndAnswer ("renameButton", [] (juce::AlertWindow&) {}));

    // A list deleted while its name is asked for takes no answer, and the next list keeps its name.
    auto* next = cues().addCueList();
    next->setCueName ("Next");
    velmora::test::dispatchMessages();
    select (0);

    // The list is removed before OK is pressed. "Next" then moves up to row 0, the row that was
    // selected, so an answer applied by row number would rename it to "Late".
    EXPECT_TRUE (clickAndAnswer ("renameButton", [this, list] (juce::AlertWindow& box)
    {
        box.getTextEditor ("NameBox")->setText ("Late");
        cues().removeCueList (list);
        press (box, "OK");
    }));

    ASSERT_EQ (cues().getNumCueLists(), 1);
    EXPECT_EQ (cues().getCueList (0)->getCueName(), "Next");
}

TEST_F (CueListPanelTest, DeletingAsksFirstAlsoWithNothingSelectedAndClosesTheListsWindow)
{
    auto* first = cues().addCueList();
    cues().addCueList();
    // Only the first list gets a window, so after its deletion no window at all may be left.
    windows().showWindowForList (*first);
    velmora::test::dispatchMessages();

    // Nothing selected: the question still comes, and "Yes" deletes nothing.
    EXPECT_TRUE (clickAndAnswer ("deleteButton", [] (juce::AlertWindow& box)
    {
        EXPECT_EQ (box.getName(), "Do you want to delete the selected cue list?");
        ASSERT_NE (findButtonByText (box, "No"), nullptr);
        press (box, "Yes");
    }));

    EXPECT_EQ (cues().getNumCueLists(), 2);

    select (0);
    EXPECT_TRUE (clickAndAnswer ("deleteButton", [] (juce::AlertWindow& box) { press (box, "No"); }));
    EXPECT_EQ (cues().getNumCueLists(), 2);

    // Turns null when the object itself is destroyed, which shows that the list was deleted and
    // not merely taken out of the manager. The raw pointer "first" must not be used after the
    // "Yes" below.
    juce::WeakReference<Cue> gone (first);
    EXPECT_TRUE (clickAndAnswer ("deleteButton", [] (juce::AlertWindow& box) { press (box, "Yes"); }));
    EXPECT_EQ (gone.get(), nullptr);
    EXPECT_EQ (cues().getNumCueLists(), 1);
    EXPECT_TRUE (windows().getWindows().isEmpty()) << "the deleted list's window is closed";
    // Waits for the model to drop to one row; after that, index 1 is the first index that stands
    // for nothing.
    EXPECT_TRUE (dispatchMessagesUntil ([&] { return panel().getListBox().getModel()->getNumRows() == 1; }, 5000));

    // A row that stands for nothing (between a removal and the refresh) says so.
    EXPECT_TRUE (velmora::test::samePixels (row (1), rowWithText ("*error*")));
    // The counter-check: the remaining list still draws its own text, so the error text is not
    // simply drawn for every index.
    EXPECT_FALSE (velmora::test::samePixels (row (0), rowWithText ("*error*")));
}
