/*
 * Checks that the editor for a control's input and output limits and its switches agrees with the
 * options it edits, in both directions. A test hands over a control with setControl or bare
 * options with setTransform, then clicks, types or drags in the window and reads both the widgets
 * and the options. Limits are stored as fractions from 0 to 1, while a MIDI control shows them as
 * steps from 0 to 127. Labels follow setControl at once, but the snapped limits reach the options
 * only after messages are dispatched, so the order of those calls matters.
 */
#include "controllers/ControllerTestKit.h"

#include "controllers/OSCcontroller.h"
#include "ui/controllers/ControlTransformationEditor.h"
#include "ui/shell/WidgetWindow.h"

namespace transformeditortest
{
    using namespace controllertest;

    /** The editor in a real window, over controls of the running data module's controllers. */
    class ControlTransformationEditorTest  : public ControllerFixture
    {
    protected:
        // Each call adds another controller to hold the new control, so controls made in one test
        // don't share a controller.
        VmControl& addMidiControl (int style)
        {
            return *addController (0).addControl (style);
        }

        // The controller is handed over as a unique_ptr; the pointer that comes back only refers
        // to it, and the control is reached through it.
        VmControl& addOscControl (int style)
        {
            auto* osc = manager().addController (std::make_unique<OSCcontroller> (getDataModule()));
            return *osc->addControl (style);
        }

        /** Clicks the value label, types into its editor and presses Return, as the user does. */
        void type (juce::Label& label, const juce::String& text)
        {
            widgettest::click (label, { 10, 10 });
            auto* field = label.getCurrentTextEditor();
            // A failed ASSERT leaves only this helper, not the test that called it, so the
            // caller's own checks still run afterwards.
            ASSERT_NE (field, nullptr) << "one click opens the label's editor";
            field->setText (text);
            field->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
            // Whatever the Return key left queued is delivered here, before the caller reads the
            // label or the options.
            velmora::test::dispatchMessages();
        }

        /** Drags a thumb of a two-value slider from one value to another. */
        void dragThumb (juce::Slider& slider, double from, double to)
        {
            // The slider lies horizontally: the value gives the x position and the pointer stays
            // at half height all the way.
            const auto y = (float) slider.getHeight() / 2.0f;
            widgettest::Gesture gesture;
            gesture.pressComponent = &slider;
            gesture.pressPoint = { slider.getPositionOfValue (from), y };

            // Four equal steps give the slider real intermediate moves. From 95 to 110 they aim at
            // 98.75, 102.5, 106.25 and 110.
            for (int step = 1; step <= 4; ++step)
                gesture.path.add ({ slider.getPositionOfValue (from + (to - from) * step / 4.0), y });

            widgettest::perform (gesture);
        }

        // Must be declared before the window that shows it: members are destroyed in reverse
        // order, so the window goes first and never holds a dead editor.
        ControlTransformationEditor editor;
        widgettest::Window window { editor, { 0, 0, 600, 200 } };
    };

    //==============================================================================
    TEST_F (ControlTransformationEditorTest, ShowingLimitsWritesBackTheSnappedThumbsAndAMovedThumbWritesBoth)
    {
        auto& control = addMidiControl (VmControl::knob);
        auto& options = control.getTransform();
        options.MinInpValue = 0.25f;
        options.MaxInpValue = 0.75f;

        editor.setControl (&control);
        EXPECT_EQ (options.MinInpValue, 0.25f) << "the snapped thumbs are written back later, not at once";
        velmora::test::dispatchMessages();

        // On the MIDI scale 0.25 * 127 = 31.75 snaps to 32, and 0.75 * 127 = 95.25 snaps to 95.
        EXPECT_EQ (editor.inputRange.getMinValue(), 32.0);
        EXPECT_EQ (editor.inputRange.getMaxValue(), 95.0);
        EXPECT_EQ (editor.inputLowValue.getText(), "32");
        EXPECT_EQ (editor.inputHighValue.getText(), "95");
        // The stored limit has moved from 0.25 to about 0.25197. The comparison is exact, so the
        // division has to be done in double and cast to float last, as here.
        EXPECT_EQ (options.MinInpValue, (float) (32.0 / 127.0)) << "the slider's notification writes the snapped limits";
        EXPECT_EQ (options.MaxInpValue, (float) (95.0 / 127.0));

        // Moving the upper thumb writes both limits from the thumbs.
        options.MinInpValue = 0.5f;
        // The lower limit was just changed to 0.5 behind the editor's back, while its thumb still
        // stands at 32. This shows whether a drag of the upper thumb takes the lower limit from
        // the options or from the slider.
        dragThumb (editor.inputRange, 95.0, 110.0);
        EXPECT_GT (editor.inputRange.getMaxValue(), 95.0);
        // The expected limit is computed from where the thumb landed, not from 110, because a drag
        // ends on a pixel position that need not match a whole step.
        EXPECT_FLOAT_EQ (options.MaxInpValue, (float) (editor.inputRange.getMaxValue() / 127.0));
        EXPECT_EQ (options.MinInpValue, (float) (32.0 / 127.0)) << "the lower thumb is written too";
        EXPECT_EQ (editor.inputHighValue.getText(), juce::String (juce::roundToInt (editor.inputRange.getMaxValue())));

        // The map tree's call-out shows the fractions as they are.
        ControlTransformationEditor callOut;
        ControllerTransformOptions assignment;
        assignment.MinInpValue = 0.25f;
        assignment.MaxInpValue = 0.75f;
        assignment.MinOpValue = 0.1f;
        assignment.MaxOpValue = 0.9f;
        callOut.setTransform (&assignment);
        velmora::test::dispatchMessages();

        // Without a control there is no MIDI scale to snap to: 0.25 stays 0.25 on the slider, and
        // after the messages have run the stored limits checked below are still exactly the ones
        // set above.
        EXPECT_EQ (callOut.inputRange.getMinValue(), 0.25);
        EXPECT_EQ (callOut.inputLowValue.getText(), "0.25");
        EXPECT_EQ (callOut.inputHighValue.getText(), "0.75");
        EXPECT_EQ (callOut.outputLowValue.getText(), "0.10");
        EXPECT_EQ (callOut.outputHighValue.getText(), "0.90");
        EXPECT_EQ (assignment.MinInpValue, 0.25f);
        EXPECT_EQ (assignment.MaxInpValue, 0.75f);
        EXPECT_EQ (assignment.MinOpValue, 0.1f);
    }

    TEST_F (ControlTransformationEditorTest, InputLabelsAreWholeMidiStepsForMidiControlsAndTwoDecimalsOtherwise)
    {
        // The cases share one editor and run in order, so the last one also shows that the input
        // scale returns from 127 to 1 once the control is gone.
        struct Case { const char* what; std::function<void()> show; const char* low; const char* high; };
        ControllerTransformOptions unattached;
        const Case cases[] = {
            { "MIDI control",  [&] { editor.setControl (&addMidiControl (VmControl::fader)); }, "0", "127" },
            { "OSC control",   [&] { editor.setControl (&addOscControl (VmControl::fader)); }, "0.00", "127.00" },
            { "no control",    [&] { editor.setControl (nullptr); }, "0.00", "1.00" },
        };

        for (const auto& c : cases)
        {
            c.show();
            // No messages are dispatched between showing and reading: the labels have to be right
            // as soon as setControl returns.
            EXPECT_EQ (editor.inputLowValue.getText(), c.low) << c.what;
            EXPECT_EQ (editor.inputHighValue.getText(), c.high) << c.what;
            EXPECT_EQ (editor.outputLowValue.getText(), "0.00") << c.what;
            EXPECT_EQ (editor.outputHighValue.getText(), "1.00") << c.what;
        }

        // An editor that was never given anything still has its initial texts with one decimal,
        // unlike the "0.00" and "1.00" that setControl (nullptr) writes.
        ControlTransformationEditor fresh;
        EXPECT_EQ (fresh.getWidth(), 600);
        EXPECT_EQ (fresh.getHeight(), 200);
        EXPECT_EQ (fresh.inputLowValue.getText(), "0.0");
        EXPECT_EQ (fresh.inputHighValue.getText(), "1.0");
        EXPECT_EQ (fresh.outputRange.findColour (juce::Slider::textBoxTextColourId), juce::Colour (0xff42c86e));
    }

    TEST_F (ControlTransformationEditorTest, SwitchesFollowTheStyleAndAreGreyedWhileARelativeModeIsSet)
    {
        // The order of the rows counts, since the editor is reused: the button after the knob in
        // mode 2 proves that switches greyed for one control are enabled again for the next.
        struct Case { int style; int relativeMode; bool reverse, toggle, relative, curve; };
        const Case cases[] = {
            { VmControl::knob,   0, true, false, true,  true },
            { VmControl::fader,  0, true, false, true,  true },
            { VmControl::button, 0, true, true,  false, false },
            { VmControl::knob,   2, true, false, true,  true },
            { VmControl::button, 0, true, true,  false, false },
        };

        // Same order as the flags in visible[] below and as the quarters from left to right; all
        // three are matched by index.
        juce::ToggleButton* switches[] = { &editor.reverseButton, &editor.toggleButton, &editor.relativeButton, &editor.curveButton };
        const auto quarter = editor.switchBar.getWidth() / 4;

        for (const auto& c : cases)
        {
            auto& control = addMidiControl (c.style);
            control.getTransform().relativeInputMode = c.relativeMode;
            editor.setControl (&control);

            const bool visible[] = { c.reverse, c.toggle, c.relative, c.curve };

            for (int i = 0; i < 4; ++i)
            {
                const auto what = "style " + juce::String (c.style) + ", mode " + juce::String (c.relativeMode) + ", " + switches[i]->getButtonText();
                EXPECT_EQ (switches[i]->isVisible(), visible[i]) << what;
                EXPECT_EQ (switches[i]->isEnabled(), c.relativeMode == 0) << what;
                // For a button only the first two switches show, yet the hidden ones must still
                // sit at 2 * quarter and 3 * quarter. The tolerance of 2 pixels absorbs rounding.
                EXPECT_NEAR (switches[i]->getX(), i * quarter, 2) << what << ": hidden switches keep their quarter";
            }
        }

        // Showing options only greys the switches; they are freed when the control is shown again.
        auto& control = addMidiControl (VmControl::knob);
        // Shown with mode 0, so the switches start enabled and the greying below can only come
        // from setTransform.
        editor.setControl (&control);
        control.getTransform().relativeInputMode = 1;
        editor.setTransform (&control.getTransform());
        EXPECT_FALSE (editor.reverseButton.isEnabled());
        control.getTransform().relativeInputMode = 0;
        editor.setTransform (&control.getTransform());
        EXPECT_FALSE (editor.reverseButton.isEnabled());
        editor.setControl (&control);
        EXPECT_TRUE (editor.reverseButton.isEnabled());
    }

    TEST_F (ControlTransformationEditorTest, ClickedSwitchesWriteTheirFlagAndALinkedToggleStaysOn)
    {
        // It has to be a button: the toggle switch is hidden for the other styles tested here and
        // could not be clicked.
        auto& control = addMidiControl (VmControl::button);
        editor.setControl (&control);

        // The pointer to member names the flag a switch should write, so one loop can read it from
        // the control's options after each click.
        struct Case { juce::ToggleButton& button; bool ControllerTransformOptions::* field; };
        const Case cases[] = { { editor.reverseButton, &ControllerTransformOptions::Reverse },
                               { editor.toggleButton, &ControllerTransformOptions::Toggle } };

        for (const auto& c : cases)
        {
            widgettest::click (c.button, { 10, 10 });
            EXPECT_TRUE (control.getTransform().*c.field) << c.button.getButtonText();
            widgettest::click (c.button, { 10, 10 });
            EXPECT_FALSE (control.getTransform().*c.field) << c.button.getButtonText();
        }

        // An assignment's options linked to a control that toggles.
        control.getTransform().Toggle = true;
        ControllerTransformOptions assignment;
        // With the link set, the state of the switch depends on two Toggle flags: the assignment's
        // own and that of the control's options.
        assignment.link = &control.getTransform();
        assignment.Toggle = true;
        editor.setTransform (&assignment);
        EXPECT_TRUE (editor.toggleButton.getToggleState());

        widgettest::click (editor.toggleButton, { 10, 10 });
        // The click does reach the assignment and clears its flag; only the displayed state is
        // overruled by the linked one.
        EXPECT_FALSE (assignment.Toggle);
        EXPECT_TRUE (editor.toggleButton.getToggleState()) << "the control's own Toggle turns the switch back on";
    }

    TEST_F (ControlTransformationEditorTest, TypedValuesMoveTheThumbsWithinTheSliderAndAThumbThatStaysKeepsTheTypedText)
    {
        // Upper limits below 1 leave room for the first typed value to move a thumb and put a
        // barrier at 0.5 in the way of the lower input thumb.
        ControllerTransformOptions options;
        options.MaxOpValue = 0.8f;
        options.MaxInpValue = 0.5f;
        editor.setTransform (&options);
        velmora::test::dispatchMessages();

        // The field stored is a function, not a value, so the option is read after the typing and
        // not when the table is built.
        struct Case { const char* what; juce::Label& label; const char* typed; const char* shown; std::function<float()> stored; float expected; };
        // Each case starts from what the one before left. The first "2" is held at 1 and moves the
        // thumb from 0.8, so the label is rewritten as "1.00"; the second finds the thumb at 1
        // already, nothing moves and "2" stays. In the same way "abc" counts as 0: it moves the
        // lower thumb from 0.5 the first time and leaves its text standing the second time.
        // Reordering the rows breaks these expectations.
        const Case cases[] = {
            { "above the range",        editor.outputHighValue, "2",   "1.00", [&] { return options.MaxOpValue; },  1.0f },
            { "at the end already",     editor.outputHighValue, "2",   "2",    [&] { return options.MaxOpValue; },  1.0f },
            { "past the other thumb",   editor.inputLowValue,   "0.9", "0.50", [&] { return options.MinInpValue; }, 0.5f },
            { "no number",              editor.inputLowValue,   "abc", "0.00", [&] { return options.MinInpValue; }, 0.0f },
            { "no number, at 0",        editor.inputLowValue,   "abc", "abc",  [&] { return options.MinInpValue; }, 0.0f },
            { "inside",                 editor.outputLowValue,  "0.3", "0.30", [&] { return options.MinOpValue; },  0.3f },
        };

        for (const auto& c : cases)
        {
            type (c.label, c.typed);
            EXPECT_EQ (c.label.getText(), c.shown) << c.what;
            EXPECT_FLOAT_EQ (c.stored(), c.expected) << c.what;
        }
    }
}
