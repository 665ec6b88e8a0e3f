// The options frame in a real dialog window: layout after any size, and the three ways to close it.

#include "app/AppGlobals.h"
#include "app/DispatchMessages.h"
#include "ui/look/SpecialLooks.h"
#include "ui/options/OptionsDialog.h"

#include <gtest/gtest.h>

using namespace velmora::test;

namespace
{
    /** A page that tells when it is deleted. */
    struct Page  : public juce::Component
    {
        // The page keeps a reference to the counter, so the counter must outlive it; here the
        // fixture owns the counter and TearDown deletes the window first.
        explicit Page (int& deletions) : deleted (deletions) {}
        ~Page() override                    { ++deleted; }
        int& deleted;
    };

    struct CountingDialog  : public OptionsDialog
    {
        // The override only counts and does not call the base hook, so a test sees how often OK
        // ran it.
        explicit CountingDialog (int& hookCalls) : calls (hookCalls) {}
        void okPressed() override           { ++calls; }
        int& calls;
    };

    /** The frame with two pages (the second never shown) in a modal dialog window whose result
        the fixture keeps. */
    class OptionsDialogTest  : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // The global pointer is set before the frame is built, because the frame is expected
            // to draw with this object.
            specialLooks = &looks;

            auto frame = std::make_unique<CountingDialog> (hookCalls);
            frame->addPage ("First", new Page (pagesDeleted));
            frame->addPage ("Second", new Page (pagesDeleted));
            frame->tabbedComponent->setCurrentTabIndex (0);
            // The bare pointer is taken before release() gives the frame to the window, and it is
            // valid only while that window exists.
            dialogFrame = frame.get();

            juce::DialogWindow::LaunchOptions options;
            options.dialogTitle = "Frame";
            options.content.setOwned (frame.release());
            options.escapeKeyTriggersCloseButton = true;
            options.useNativeTitleBar = false;
            options.resizable = true;

            dialog = options.create();
            dialog->setVisible (true);
            // The first true shows the window as modal and the last one deletes it on dismissal.
            // The callback then stores the return value, and since result starts at -1, a value of
            // 0 or more means it has run.
            dialog->enterModalState (true, juce::ModalCallbackFunction::create ([this] (int r) { result = r; }), true);
            dispatchMessages();
        }

        void TearDown() override
        {
            // After a normal close the safe pointer is already null and the delete does nothing;
            // it matters when a test leaves its window open.
            delete dialog.getComponent();
            // The modal callback captures the fixture, so a callback still pending from the delete
            // has to run while the fixture exists.
            dispatchMessages();
            specialLooks = nullptr;
        }

        bool waitForClose()
        {
            // Both conditions are needed, because the window's deletion and the callback's result
            // are separate events.
            return dispatchMessagesUntil ([this] { return dialog == nullptr && result >= 0; }, 20000);
        }

        SpecialLooks looks;
        int hookCalls = 0, pagesDeleted = 0, result = -1;
        CountingDialog* dialogFrame = nullptr;
        juce::Component::SafePointer<juce::DialogWindow> dialog;
    };
}

TEST_F (OptionsDialogTest, OkRunsTheHookOnceClosesWithOneAndDeletesEveryPage)
{
    // triggerClick only posts a message, so nothing has happened until waitForClose dispatches it.
    dialogFrame->okButton->triggerClick();
    ASSERT_TRUE (waitForClose());

    EXPECT_EQ (hookCalls, 1);
    EXPECT_EQ (result, 1);
    EXPECT_EQ (pagesDeleted, 2) << "the page that was never shown goes with the window too";
}

TEST_F (OptionsDialogTest, EscapeAndTheCloseButtonCloseWithoutTheHook)
{
    struct Way { const char* name; std::function<void (juce::DialogWindow&)> close; };

    const Way ways[] = {
        { "Escape",       [] (juce::DialogWindow& d) { static_cast<juce::Component&> (d).keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)); } },
        { "close button", [] (juce::DialogWindow& d) { d.getCloseButton()->triggerClick(); } }
    };

    for (const auto& way : ways)
    {
        SCOPED_TRACE (way.name);

        // The first way uses the window gtest's own SetUp made; that one is gone after closing, so
        // the next way builds another by hand.
        if (dialog == nullptr)
            SetUp();

        way.close (*dialog);
        ASSERT_TRUE (waitForClose());

        EXPECT_EQ (hookCalls, 0);
        EXPECT_EQ (result, 0);
        EXPECT_EQ (pagesDeleted, 2);
        // Without these resets the second way would count 4 deletions, and the old result of 0
        // would satisfy waitForClose before the new callback ran. hookCalls is not reset, as it
        // must stay 0 throughout.
        pagesDeleted = 0;
        result = -1;
    }
}

TEST_F (OptionsDialogTest, OkStaysAboveTheTabsInTheBottomStripAtAnySize)
{
    for (const auto size : { juce::Point<int> (600, 400), juce::Point<int> (860, 700), juce::Point<int> (310, 180) })
    {
        SCOPED_TRACE (size.toString());
        dialogFrame->setSize (size.x, size.y);

        // At 600 x 400 the button is at (443, 367), which leaves 7 pixels to the right edge and 9
        // below, inside the 40-pixel strip that starts at y = 360.
        EXPECT_EQ (dialogFrame->okButton->getBounds(), juce::Rectangle<int> (size.x - 157, size.y - 33, 150, 24));
        EXPECT_EQ (dialogFrame->tabbedComponent->getBounds(), juce::Rectangle<int> (0, 0, size.x, size.y - 40));
        // The child with the highest index is the frontmost, so the tabs cannot cover the button.
        EXPECT_EQ (dialogFrame->getIndexOfChildComponent (dialogFrame->okButton.get()), dialogFrame->getNumChildComponents() - 1);
    }
}

TEST (OptionsDialogFrame, TheBareFrameIs600By400WithANarrowTabColumnAndOnlyTheOkButton)
{
    SpecialLooks looks;
    specialLooks = &looks;

    {
        // The inner scope destroys the frame before the global look pointer is cleared.
        OptionsDialog frame;
        EXPECT_EQ (frame.getWidth(), 600);
        EXPECT_EQ (frame.getHeight(), 400);
        EXPECT_EQ (frame.tabbedComponent->getTabBarDepth(), 59);
        EXPECT_EQ (frame.tabbedComponent->getOrientation(), juce::TabbedButtonBar::TabsAtLeft);
        EXPECT_EQ (frame.tabbedComponent->getNumTabs(), 0);
        EXPECT_EQ (frame.okButton->getName(), juce::String ("okButton"));
        EXPECT_EQ (frame.okButton->getButtonText(), juce::String ("OK"));
        EXPECT_EQ (&frame.getLookAndFeel(), static_cast<juce::LookAndFeel*> (&looks));

        // The strip below the tabs shows the frame's own background.
        const auto image = frame.createComponentSnapshot (frame.getLocalBounds());
        // With a height of 400 the strip begins at y = 360, and x = 20 is far left of the button
        // at 443, so this pixel is plain background.
        EXPECT_EQ (image.getPixelAt (20, 385).getARGB(), juce::Colour (0xff2d2a2a).getARGB());

        // Pages added later draw in the options look and their tab button carries the tab name as test-id.
        frame.addPage ("Some Page", new juce::Component());
        EXPECT_EQ (frame.tabbedComponent->getTabBackgroundColour (0), juce::Colour (0xff3b3b3b));
        EXPECT_EQ (frame.tabbedComponent->getTabbedButtonBar().getTabButton (0)->getProperties()["test-id"].toString(),
                   juce::String ("Some Page"));
    }

    specialLooks = nullptr;
}
