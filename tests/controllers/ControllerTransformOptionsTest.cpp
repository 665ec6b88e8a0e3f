/*
 * Checks how a controller's input becomes a parameter value: limits, reverse, curve and toggle, an
 * assignment's link to its control's transform, relative input, encoder steps, and saving to a
 * tree. Tables drive the shape, encoder and reversed-toggle tests; the others set up transforms by
 * hand. processValue takes the new input and the parameter's current value and returns the next
 * one. A relative transform also keeps its last input, so the order of calls on one object
 * matters.
 */
#include <gtest/gtest.h>

#include "controllers/ControllerTransformOptions.h"

#include <functional>

namespace
{
    struct ShapeCase
    {
        const char* what;
        std::function<void (ControllerTransformOptions&)> setUp;
        // current is the parameter's value before the input arrives; in this table only the toggle
        // rows depend on it.
        float input, current, expected;
    };

    // Input limits stretch the range between them to 0..1 and clamp outside it: with 0.2..0.8, 0.5
    // stays (0.5 - 0.2) / 0.6 = 0.5 and 0.9 gives 1. Output limits squeeze the result: 1.0 becomes
    // 0.25 + 1.0 * 0.5 = 0.75. A toggle release restates the state as full on or off, so 0.6
    // becomes 1.0. Equal input limits leave no range to divide by and must give 0.
    const ShapeCase shapeCases[] =
    {
        { "unchanged by default",         [] (auto&) {}, 0.3f, 0.0f, 0.3f },
        { "reversed",                     [] (auto& o) { o.Reverse = true; }, 0.3f, 0.0f, 0.7f },
        { "below the input range",        [] (auto& o) { o.MinInpValue = 0.2f; o.MaxInpValue = 0.8f; }, 0.1f, 0.0f, 0.0f },
        { "inside the input range",       [] (auto& o) { o.MinInpValue = 0.2f; o.MaxInpValue = 0.8f; }, 0.5f, 0.0f, 0.5f },
        { "above the input range",        [] (auto& o) { o.MinInpValue = 0.2f; o.MaxInpValue = 0.8f; }, 0.9f, 0.0f, 1.0f },
        { "top of the output range",      [] (auto& o) { o.MinOpValue = 0.25f; o.MaxOpValue = 0.75f; }, 1.0f, 0.0f, 0.75f },
        { "bottom of the output range",   [] (auto& o) { o.MinOpValue = 0.25f; o.MaxOpValue = 0.75f; }, 0.0f, 0.0f, 0.25f },
        { "curve",                        [] (auto& o) { o.expCurve = true; }, 0.5f, 0.0f, 0.25f },
        { "toggle press from off",        [] (auto& o) { o.Toggle = true; }, 1.0f, 0.0f, 1.0f },
        { "toggle press from on",         [] (auto& o) { o.Toggle = true; }, 1.0f, 0.6f, 0.0f },
        { "toggle release while on",      [] (auto& o) { o.Toggle = true; }, 0.0f, 0.6f, 1.0f },
        { "toggle release while off",     [] (auto& o) { o.Toggle = true; }, 0.0f, 0.0f, 0.0f },
        { "equal input limits",           [] (auto& o) { o.MinInpValue = 0.5f; o.MaxInpValue = 0.5f; }, 0.9f, 0.0f, 0.0f },
    };

    TEST (ControllerTransformOptions, ShapesAndTogglesTheInput)
    {
        for (const auto& c : shapeCases)
        {
            // A new transform for each row keeps one row's settings and last input out of the
            // next.
            ControllerTransformOptions options;
            c.setUp (options);
            EXPECT_FLOAT_EQ (options.processValue (c.input, c.current), c.expected) << c.what;
        }
    }

    TEST (ControllerTransformOptions, TheControlsOwnTransformActsThroughTheLink)
    {
        ControllerTransformOptions assignment;
        auto control = std::make_unique<ControllerTransformOptions>();
        control->Toggle = true;
        // The assignment's own Toggle stays off, so what isEffectiveToggle reports below can come
        // only from the linked transform.
        assignment.link = control.get();

        EXPECT_TRUE (assignment.isEffectiveToggle());
        EXPECT_EQ (assignment.processValue (1.0f, 0.0f), 1.0f);

        control->Reverse = true;
        EXPECT_TRUE (assignment.isEffectiveReverse());

        // The assignment outlives the control's transform here, so the link has to notice the
        // deletion: toggle and reverse are both gone and 0.4 passes unchanged.
        control.reset();
        EXPECT_FALSE (assignment.isEffectiveToggle());
        EXPECT_FLOAT_EQ (assignment.processValue (0.4f, 0.0f), 0.4f);
    }

    TEST (ControllerTransformOptions, RelativeAddsTheChangeSinceTheLastInput)
    {
        ControllerTransformOptions relative;
        relative.Relative = true;

        // The last input starts at 0, so the first call adds 0.2 to 0.4. The second adds only 0.5
        // - 0.2 = 0.3 to the 0.4 passed in, giving 0.7.
        EXPECT_FLOAT_EQ (relative.processValue (0.2f, 0.4f), 0.6f);
        EXPECT_FLOAT_EQ (relative.processValue (0.5f, 0.4f), 0.7f);
    }

    //==============================================================================
    struct EncoderCase
    {
        int mode;
        int v;              // the encoder's 7-bit value
        float current, expected;
    };

    // Modes 0 and -1 take the value as absolute. In mode 1, 1 steps up and 127 steps down; mode 2
    // counts from 64, so 65 adds 0.008 and 0 would subtract 0.512, which stops at 0. In mode 3, 3
    // goes up three steps and 65 goes down one. Values such as 121 in mode 1 or 30 in mode 3, and
    // the unknown mode 4, leave the parameter alone.
    const EncoderCase encoderCases[] =
    {
        { 0, 90, 0.5f, 90.0f / 127.0f },
        { -1, 90, 0.5f, 90.0f / 127.0f },
        { 1, 1, 0.5f, 0.5f + 0.04f / 7.0f },
        { 1, 127, 0.5f, 0.5f - 0.04f / 7.0f },
        { 1, 127, 0.0f, 0.0f },
        { 1, 121, 0.5f, 0.5f },
        { 1, 20, 0.99f, 1.0f },
        { 2, 65, 0.5f, 0.508f },
        { 2, 63, 0.5f, 0.492f },
        { 2, 64, 0.5f, 0.5f },
        { 2, 0, 0.1f, 0.0f },
        { 3, 65, 0.5f, 0.5f - 0.04f / 7.0f },
        { 3, 3, 0.5f, 0.5f + 0.04f * 3.0f / 7.0f },
        { 3, 30, 0.5f, 0.5f },
        { 3, 64, 0.5f, 0.5f },
        { 4, 65, 0.3f, 0.3f },
    };

    TEST (ControllerTransformOptions, RelativeEncoderModesMoveTheCurrentValueWithinItsRange)
    {
        for (const auto& c : encoderCases)
        {
            const auto result = computeRelativeEncoderValue (c.mode, (float) c.v / 127.0f, c.current);
            // The tolerance is far below the smallest step, 0.04 / 7 or about 0.0057, so a missed
            // or doubled step still fails.
            EXPECT_NEAR (result, c.expected, 1.0e-5f) << "mode " << c.mode << ", v " << c.v;
            // Checked apart from the tolerance, which would let a result slightly above 1 or below
            // 0 pass.
            EXPECT_TRUE (result >= 0.0f && result <= 1.0f) << "mode " << c.mode << ", v " << c.v;
        }
    }

    // Seen from the raw input at the control: the control shapes it first, the assignment (Toggle set)
    // then flips or restates the parameter.
    TEST (ControllerTransformOptions, ReverseOnEitherTransformInvertsAToggleAndOnBothCancelsOut)
    {
        // With only the control reversed, raw 1.0 reaches the assignment as 0.0 and still flips;
        // with both reversed, the flip moves to raw 0.0.
        struct Case { bool controlReverse, assignmentReverse; float raw; bool flips; };
        const Case cases[] =
        {
            { false, true,  1.0f, true  }, { false, true,  0.0f, false },
            { true,  false, 1.0f, true  }, { true,  false, 0.0f, false },
            { true,  true,  1.0f, false }, { true,  true,  0.0f, true  },
            { false, false, 1.0f, true  }, { false, false, 0.0f, false },
        };

        for (const auto& c : cases)
        {
            // Both starting states are needed to tell a flip from a result that merely follows the
            // input.
            for (const auto current : { 0.0f, 1.0f })
            {
                ControllerTransformOptions control, assignment;
                control.Reverse = c.controlReverse;
                assignment.Reverse = c.assignmentReverse;
                assignment.Toggle = true;
                assignment.link = &control;

                const auto result = assignment.processValue (control.shape (c.raw), current);
                const auto expected = c.flips ? 1.0f - current : current;
                EXPECT_EQ (result, expected) << "control reverse " << c.controlReverse << ", assignment reverse "
                                             << c.assignmentReverse << ", raw " << c.raw << ", current " << current;
            }
        }
    }

    TEST (ControllerTransformOptions, ATreeRoundTripKeepsEverySavedSetting)
    {
        ControllerTransformOptions saved;
        saved.Reverse = true;
        saved.Relative = true;
        saved.expCurve = true;
        saved.MaxOpValue = 0.75f;
        saved.MinOpValue = 0.125f;
        saved.MaxInpValue = 0.9f;
        saved.MinInpValue = 0.1f;
        saved.selectMode = true;
        saved.relativeInputMode = 2;
        // Set to something other than its initial 0 so that saving it by mistake would show after
        // the restore.
        saved.lastInput = 0.5f;

        juce::ValueTree tree ("ControlTransform");
        saved.writeToTree (tree);

        const juce::StringArray keys { "Reverse", "Toggle", "Relative", "expCurve", "MaxOpValue", "MinOpValue",
                                       "MaxInpValue", "MinInpValue", "selectMode", "relativeInputMode" };
        // Stops the test on a wrong count, since the loop below reads the properties by index; the
        // names and their order are both fixed.
        ASSERT_EQ (tree.getNumProperties(), keys.size());

        for (int i = 0; i < keys.size(); ++i)
            EXPECT_EQ (tree.getPropertyName (i).toString(), keys[i]);

        ControllerTransformOptions read;
        read.restoreFromTree (tree);
        EXPECT_TRUE (read.Reverse && read.Relative && read.expCurve && read.selectMode && ! read.Toggle);
        EXPECT_EQ (read.MaxOpValue, 0.75f);
        EXPECT_EQ (read.MinOpValue, 0.125f);
        EXPECT_EQ (read.MaxInpValue, 0.9f);
        EXPECT_EQ (read.MinInpValue, 0.1f);
        EXPECT_EQ (read.relativeInputMode, 2);
        EXPECT_EQ (read.lastInput, 0.0f) << "not saved";

        tree.setProperty ("relativeInput", true, nullptr);
        tree.setProperty ("relativeInputMode", 3, nullptr);
        // Reads into the same object, which held mode 2, so the 1 comes from the older key winning
        // over the stored 3.
        read.restoreFromTree (tree);
        EXPECT_EQ (read.relativeInputMode, 1) << "the older key means mode 1";

        read.restoreFromTree (juce::ValueTree());
        EXPECT_EQ (read.relativeInputMode, 1) << "an invalid tree changes nothing";
    }
}
