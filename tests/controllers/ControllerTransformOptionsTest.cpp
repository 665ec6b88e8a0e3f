#include <gtest/gtest.h>

#include "controllers/ControllerTransformOptions.h"

#include <functional>

namespace
{
    struct ShapeCase
    {
        const char* what;
        std::function<void (ControllerTransformOptions&)> setUp;
        float input, current, expected;
    };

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
        assignment.link = control.get();

        EXPECT_TRUE (assignment.isEffectiveToggle());
        EXPECT_EQ (assignment.processValue (1.0f, 0.0f), 1.0f);

        control->Reverse = true;
        EXPECT_TRUE (assignment.isEffectiveReverse());

        control.reset();
        EXPECT_FALSE (assignment.isEffectiveToggle());
        EXPECT_FLOAT_EQ (assignment.processValue (0.4f, 0.0f), 0.4f);
    }

    TEST (ControllerTransformOptions, RelativeAddsTheChangeSinceTheLastInput)
    {
        ControllerTransformOptions relative;
        relative.Relative = true;

        EXPECT_FLOAT_EQ (relative.processValue (0.2f, 0.4f), 0.6f);
        EXPECT_FLOAT_EQ (relative.processValue (0.5f, 0.4f), 0.7f);
    }
}
