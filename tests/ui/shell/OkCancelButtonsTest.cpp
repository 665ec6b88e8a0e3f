/*
 * Checks a pair of buttons that sits inside a modal dialog: where it places its two halves, what a
 * press does to the dialog, and that the pair may be destroyed by its own callback. Clicks take
 * effect through the message loop, so the tests that press a button keep dispatching messages
 * until the outcome shows.
 */
#include "ui/shell/OkCancelButtons.h"

#include "WidgetWindow.h"

#include <gtest/gtest.h>

TEST (OkCancelButtons, PutsCancelLeftAndOkRightWithTheirTestIds)
{
    // The halves share what is left after a gap of 4: (200 - 4) / 2 = 98, so OK starts at 98 + 4 =
    // 102. At 201 the odd pixel stays free at the right.
    struct Case { int width; juce::Rectangle<int> cancel, ok; };

    for (const auto& c : { Case { 200, { 0, 0, 98, 24 }, { 102, 0, 98, 24 } },
                           Case { 201, { 0, 0, 98, 24 }, { 102, 0, 98, 24 } } })
    {
        OkCancelButtons buttons ({});
        buttons.setSize (c.width, 24);

        EXPECT_EQ (buttons.cancelButton.getBounds(), c.cancel) << c.width;
        EXPECT_EQ (buttons.okButton.getBounds(), c.ok) << c.width;
        EXPECT_EQ (buttons.okButton.getButtonText(), "OK");
        EXPECT_EQ (buttons.cancelButton.getButtonText(), "Cancel");
        EXPECT_EQ (buttons.okButton.getComponentID(), "ok-button");
        EXPECT_EQ (buttons.cancelButton.getComponentID(), "cancel-button");
        EXPECT_TRUE (buttons.okButton.isVisible() && buttons.cancelButton.isVisible());
    }
}

TEST (OkCancelButtons, OkReportsAndEndsTheDialogWithOneCancelOnlyEndsItWithZero)
{
    struct Case { const char* press; bool withCallback; int result, messages, callbacks; };

    const Case cases[] = {
        { "ok-button",     true,  1, 1, 1 },
        { "ok-button",     false, 1, 1, 0 },
        { "cancel-button", true,  0, 0, 0 },
    };

    for (const auto& c : cases)
    {
        int callbacks = 0;
        OkCancelButtons buttons (c.withCallback ? std::function<void()> ([&] { ++callbacks; }) : std::function<void()>());
        juce::Component content;   // the pair sits deeper in the dialog than its top level
        content.addAndMakeVisible (buttons);
        buttons.setBounds (0, 0, 200, 24);
        widgettest::Window dialog (content, { 10, 10, 200, 24 });
        velmora::test::ChangeCounter messages (buttons);

        // Neither button ends the dialog with -1, so a value of 0 or more shows that the modal
        // callback has run.
        int result = -1;
        dialog.enterModalState (false, juce::ModalCallbackFunction::create ([&] (int r) { result = r; }));

        auto* button = juce::String (c.press) == "ok-button" ? &buttons.okButton : &buttons.cancelButton;
        widgettest::click (*button, { 20, 12 });

        EXPECT_TRUE (velmora::test::dispatchMessagesUntil ([&] { return result >= 0; }, 10000)) << c.press;
        EXPECT_EQ (result, c.result) << c.press;
        EXPECT_FALSE (dialog.isCurrentlyModal());
        EXPECT_EQ (messages.take(), c.messages) << c.press;
        EXPECT_EQ (callbacks, c.callbacks) << c.press;
    }
}

TEST (OkCancelButtons, ACallbackThatClosesTheDialogEndsTheClickSafely)
{
    auto buttons = std::make_unique<OkCancelButtons> (std::function<void()>());
    buttons->setSize (200, 24);
    // The callback destroys the object that holds it while the click is still being handled.
    buttons->onOk = [&buttons] { buttons.reset(); };

    buttons->okButton.triggerClick();
    EXPECT_TRUE (velmora::test::dispatchMessagesUntil ([&] { return buttons == nullptr; }, 10000));
}
