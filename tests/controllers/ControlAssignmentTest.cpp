/*
 * Follows values both ways between a recording control and a processor parameter. Input passes the
 * control's transform, then the assignment's, and sets the parameter; feedback takes the inverse
 * way and ends in the control's feedback list and the controller's text list. Feedback from a
 * parameter change is queued, so tests call drainFeedback() before they look, while sendFeedback()
 * on an assignment shows its result at once. Connecting an assignment also records feedback, so
 * the lists are cleared before the part under test.
 */
#include <gtest/gtest.h>

#include "controllers/ControllerTestKit.h"

#include <functional>
#include <thread>

namespace
{
    using namespace controllertest;

    // Gives each test one processor, one controller and that controller's first control. The
    // reference members are bound in the order of their declaration, so the controller has to be
    // declared before the control that is taken from it.
    class ControlAssignmentTest  : public ControllerFixture
    {
    protected:
        ControlAssignmentTest()
            : processor (addProcessor (501)),
              controller (addController()),
              control (controller.control (0))
        {
        }

        // Maps the control to a parameter and then empties both records, because connecting has
        // already shown the present value and its text. Tests that care about this first showing
        // call addAssignment() themselves.
        ControlAssignment& assign (int parameterId = 5)
        {
            auto* assignment = activeMap().addAssignment (&control, processor.getControllableId(), parameterId);
            jassert (assignment != nullptr);
            control.feedback.clear();
            controller.texts.clear();
            return *assignment;
        }

        KnobProcessor& processor;
        RecordingController& controller;
        RecordingControl& control;
    };

    //==============================================================================
    TEST_F (ControlAssignmentTest, ControlInputIsShapedByTheControlAndHandedToItsListenersLastFirst)
    {
        // Logs its number with each value, so the log shows the order of the calls as well as the
        // shaping. Its name can be changed later to see which listener the control asks for one.
        struct Listener  : ControlListener
        {
            Listener (std::vector<std::pair<int, float>>& l, int n) : log (l), number (n) {}
            void controlValueChanged (VmControl&, float value) override  { log.push_back ({ number, value }); }
            juce::String getAssignedParameterName() override             { return name; }
            std::vector<std::pair<int, float>>& log;
            int number;
            juce::String name;
        };

        std::vector<std::pair<int, float>> log;
        Listener a (log, 1), b (log, 2);
        control.addControlListener (&a);
        control.addControlListener (&b);
        // Adding a listener again or adding null has no effect, so the count below stays at two.
        control.addControlListener (&a);
        control.addControlListener (nullptr);
        EXPECT_EQ (control.getNumControlListeners(), 2);

        control.setValueFromInput (0.3f);
        // Listeners get the shaped value: with reverse on, the same input of 0.3 arrives as 1 -
        // 0.3 = 0.7.
        control.getTransform().Reverse = true;
        control.setValueFromInput (0.3f);

        const std::vector<std::pair<int, float>> expected { { 2, 0.3f }, { 1, 0.3f }, { 2, 0.7f }, { 1, 0.7f } };
        EXPECT_EQ (log, expected);
        EXPECT_TRUE (control.getTransform().receivedInput);

        // Names are looked up the other way round from values: the first listener added that has a
        // non-empty name wins. "Second" shows while a has none, and gives way once a is named.
        EXPECT_EQ (control.getAssignedParameterName(), juce::String());
        b.name = "Second";
        EXPECT_EQ (control.getAssignedParameterName(), "Second");
        a.name = "First";
        EXPECT_EQ (control.getAssignedParameterName(), "First");

        // The listeners are locals and the control belongs to the fixture, so they must be taken
        // off before they go out of scope.
        control.removeControlListener (&a);
        control.removeControlListener (&b);
    }

    TEST_F (ControlAssignmentTest, AControlRestoredFromATreeTakesTheStoredIdAndSettings)
    {
        control.name = "Fader 3";
        control.tag = "f3";
        control.noFeedbackOnInput = true;
        control.getTransform().expCurve = true;

        juce::ValueTree tree ("HardwareControl");
        control.writeToTree (tree);
        // The order of the properties is pinned as well as their names: the name comes first, then
        // the id.
        EXPECT_EQ (tree.getPropertyName (0).toString(), "Name");
        EXPECT_EQ (tree.getPropertyName (1).toString(), "id");
        EXPECT_TRUE (tree.getChildWithName ("ControlTransform").isValid());

        RecordingControl copy (controller);
        // The new control starts with an id of its own, so equal ids after restoring can only come
        // from the tree.
        ASSERT_NE (copy.getId(), control.getId());
        copy.restoreFromTree (tree);
        EXPECT_EQ (copy.getId(), control.getId());
        EXPECT_EQ (copy.name, "Fader 3");
        EXPECT_EQ (copy.tag, "f3");
        EXPECT_EQ (copy.controlStyle, (int) VmControl::knob);
        EXPECT_TRUE (copy.noFeedbackOnInput);
        EXPECT_TRUE (copy.getTransform().expCurve);
    }

    //==============================================================================
    // Parameter value to control value, through both transforms.
    struct FeedbackCase
    {
        const char* what;
        // Changes the two transforms after the assignment is made. A case sets just the fields it
        // is about and leaves the rest at their initial values.
        std::function<void (ControllerTransformOptions& control, ControllerTransformOptions& assignment)> setUp;
        float parameterValue, expected;
    };

    // Each expected value is the inverse of the input shaping. With output 0.2 to 0.8, 0.5 gives
    // (0.5 - 0.2) / 0.6 = 0.5, and 0.1 is held at 0. With input from 0.5, 0.5 gives 0.5 + 0.5 *
    // 0.5 = 0.75. Equal output limits have no inverse and give 0. The curve squares input, so
    // feedback takes the root. It acts after the output range: the root of 0.5625 is 0.75, and
    // (0.75 - 0.5) / 0.5 = 0.5.
    const FeedbackCase feedbackCases[] =
    {
        { "initial transforms",            [] (auto&, auto&) {}, 0.25f, 0.25f },
        { "reverse on the assignment",     [] (auto&, auto& a) { a.Reverse = true; }, 0.25f, 0.75f },
        { "reverse on the control",        [] (auto& c, auto&) { c.Reverse = true; }, 0.25f, 0.75f },
        { "curve on the control",          [] (auto& c, auto&) { c.expCurve = true; }, 0.25f, 0.5f },
        { "control output 0.2 to 0.8",     [] (auto& c, auto&) { c.MinOpValue = 0.2f; c.MaxOpValue = 0.8f; }, 0.5f, 0.5f },
        { "below the output range",        [] (auto& c, auto&) { c.MinOpValue = 0.2f; c.MaxOpValue = 0.8f; }, 0.1f, 0.0f },
        { "top of the output range",       [] (auto& c, auto&) { c.MinOpValue = 0.2f; c.MaxOpValue = 0.8f; }, 0.8f, 1.0f },
        { "narrower input range",          [] (auto&, auto& a) { a.MinInpValue = 0.5f; }, 0.5f, 0.75f },
        { "equal output limits",           [] (auto&, auto& a) { a.MinOpValue = 0.5f; a.MaxOpValue = 0.5f; }, 0.7f, 0.0f },

        // The control's output is the assignment's input: 0.7 comes from the assignment's input 0.25,
        // which the control gives at 0.25 / 0.3 of its range.
        { "one range after the other",     [] (auto& c, auto& a) { c.MaxOpValue = 0.3f; a.MinOpValue = 0.6f; }, 0.7f, 0.25f / 0.3f },
        { "reverse on both",               [] (auto& c, auto& a) { c.Reverse = a.Reverse = true; }, 0.25f, 0.25f },
        { "curve after the output range",  [] (auto&, auto& a) { a.expCurve = true; a.MinOpValue = 0.5f; }, 0.5625f, 0.5f },
    };

    TEST_F (ControlAssignmentTest, FeedbackIsMappedBackIntoTheControlsRange)
    {
        for (const auto& c : feedbackCases)
        {
            // A new control for each case keeps the settings of one case out of the next.
            auto& fresh = static_cast<RecordingControl&> (*controller.addControl (VmControl::knob));
            auto& assignment = *activeMap().addAssignment (&fresh, processor.getControllableId(), 5);
            c.setUp (fresh.getTransform(), assignment.getTransform());
            fresh.feedback.clear();
            controller.texts.clear();

            assignment.sendFeedback (5, nullptr, "text", c.parameterValue);

            ASSERT_EQ (fresh.feedback.size(), 1u) << c.what;
            EXPECT_NEAR (fresh.feedback[0], c.expected, 1.0e-6f) << c.what;
            EXPECT_EQ (controller.texts, juce::StringArray ("text")) << c.what;

            // An assignment ignores feedback for a parameter other than its own, so the count
            // stays at one.
            assignment.sendFeedback (6, nullptr, "other", c.parameterValue);
            EXPECT_EQ (fresh.feedback.size(), 1u) << c.what << ": another parameter";
        }
    }

    //==============================================================================
    // A value sent in comes back as that value: a control given back its last value stays where the hand
    // left it. Each of the 128 positions of a 7-bit control goes in through the control, sets the
    // parameter and comes back with the parameter's change. Where the shaping reads only part of the
    // control's range, a position beyond it comes back as the end of that part, which gives the same
    // value.
    struct RoundTripCase
    {
        const char* what;
        std::function<void (ControllerTransformOptions& control, ControllerTransformOptions& assignment)> setUp;
        // The part of the control's range that its shaping reads. The expected feedback is the
        // sent position held within these limits; the defaults leave it as it is.
        float low = 0.0f, high = 1.0f;
    };

    // Reverse comes before the input range, which gives the last row its limits: 1 - x lies in 0.2
    // to 0.6 when x lies in 0.4 to 0.8. A position of 0.3 becomes 0.7, is held at 0.6 and comes
    // back as 0.4. In the row with the range upside down, 0.25 sets 0.8 - 0.6 * 0.25 = 0.65, and
    // (0.65 - 0.8) / -0.6 is 0.25 again.
    const RoundTripCase roundTripCases[] =
    {
        { "initial transforms",                    [] (auto&, auto&) {} },
        { "reverse on the assignment",             [] (auto&, auto& a) { a.Reverse = true; } },
        { "reverse on the control",                [] (auto& c, auto&) { c.Reverse = true; } },
        { "reverse on both",                       [] (auto& c, auto& a) { c.Reverse = a.Reverse = true; } },
        { "output 0 to 0.5",                       [] (auto&, auto& a) { a.MaxOpValue = 0.5f; } },
        { "reverse, output 0 to 0.5",              [] (auto&, auto& a) { a.Reverse = true; a.MaxOpValue = 0.5f; } },
        { "reverse, output 0.5 to 1",              [] (auto&, auto& a) { a.Reverse = true; a.MinOpValue = 0.5f; } },
        { "fader curve, reverse, output 0 to 0.5", [] (auto& c, auto& a) { c.expCurve = true; a.Reverse = true; a.MaxOpValue = 0.5f; } },
        { "curve on the assignment, output 0.5 to 1", [] (auto&, auto& a) { a.expCurve = true; a.MinOpValue = 0.5f; } },
        { "output range upside down",              [] (auto&, auto& a) { a.MinOpValue = 0.8f; a.MaxOpValue = 0.2f; } },
        { "control reads 0.25 to 0.75 into 0.2 to 0.8",
                                                   [] (auto& c, auto&) { c.MinInpValue = 0.25f; c.MaxInpValue = 0.75f; c.MinOpValue = 0.2f; c.MaxOpValue = 0.8f; },
                                                   0.25f, 0.75f },
        { "assignment reads 0.2 to 0.6, reversed", [] (auto&, auto& a) { a.MinInpValue = 0.2f; a.MaxInpValue = 0.6f; a.Reverse = true; },
                                                   0.4f, 0.8f },
    };

    TEST_F (ControlAssignmentTest, FeedbackOfEachPositionSentInIsThatPosition)
    {
        for (const auto& c : roundTripCases)
        {
            SCOPED_TRACE (c.what);
            auto& fresh = static_cast<RecordingControl&> (*controller.addControl (VmControl::knob));
            c.setUp (fresh.getTransform(), activeMap().addAssignment (&fresh, processor.getControllableId(), 7)->getTransform());

            for (int position = 0; position < 128; ++position)
            {
                const auto sent = (float) position / 127.0f;
                fresh.feedback.clear();
                fresh.setValueFromInput (sent);
                drainFeedback();

                // One feedback is due even when the parameter keeps its value. In the case that
                // reads from 0.25, positions 0 to 31 all set the same value, and each still has to
                // be answered.
                ASSERT_EQ (fresh.feedback.size(), 1u) << position;
                EXPECT_NEAR (fresh.feedback[0], juce::jlimit (c.low, c.high, sent), 1.0e-5f) << position;
            }

            // The control stays with the controller, so its assignment is removed to keep later
            // cases from feeding it through the shared parameter.
            activeMap().removeAssignmentsForControl (&fresh);
        }
    }

    // A toggle shows its state where the control flips it: on at the press's position, off at the
    // release's, whichever of the two came last, so that an LED shows the state and a motor fader rests
    // where a press would flip it. Reverse on one transform leaves the press flipping; on both, the
    // release flips, and the state shows at the release's position.
    struct ToggleCase
    {
        const char* what;
        std::function<void (ControllerTransformOptions& control, ControllerTransformOptions& assignment)> setUp;
        // The first is the input that changes the state, the second the one that leaves it alone.
        // They are also the positions at which on and off are shown.
        float flips, restates;
    };

    // The last row has its input range end at 100 / 127, so a press at that velocity counts as a
    // full one. The on state then shows at 100 / 127, about 0.787, and not at 1.
    const ToggleCase toggleCases[] =
    {
        { "toggle on the assignment",           [] (auto&, auto& a) { a.Toggle = true; }, 1.0f, 0.0f },
        { "toggle on the control",              [] (auto& c, auto&) { c.Toggle = true; }, 1.0f, 0.0f },
        { "reverse on the assignment",          [] (auto&, auto& a) { a.Toggle = a.Reverse = true; }, 1.0f, 0.0f },
        { "reverse on the control",             [] (auto& c, auto&) { c.Toggle = c.Reverse = true; }, 1.0f, 0.0f },
        { "reverse on both",                    [] (auto& c, auto& a) { c.Toggle = c.Reverse = a.Reverse = true; }, 0.0f, 1.0f },
        { "a button learned at velocity 100",   [] (auto& c, auto&) { c.Toggle = true; c.MaxInpValue = 100.0f / 127.0f; }, 100.0f / 127.0f, 0.0f },
    };

    TEST_F (ControlAssignmentTest, AToggleShowsItsStateWhereTheControlFlipsIt)
    {
        for (const auto& c : toggleCases)
        {
            SCOPED_TRACE (c.what);
            auto& fresh = static_cast<RecordingControl&> (*controller.addControl (VmControl::button));
            c.setUp (fresh.getTransform(), activeMap().addAssignment (&fresh, processor.getControllableId(), 8)->getTransform());
            // The cases share this parameter, and the steps below assume that it starts off.
            processor.values[8] = 0.0f;

            struct Step { float input, parameter, shown; };
            // Two full presses: the first flip turns the parameter on, the restating input keeps
            // it on, the second flip turns it off and the last input keeps it off. In the second
            // and third steps the shown position differs from the input just sent, so feedback
            // that merely echoed the input would fail there.
            const Step steps[] = { { c.flips, 1.0f, c.flips }, { c.restates, 1.0f, c.flips },
                                   { c.flips, 0.0f, c.restates }, { c.restates, 0.0f, c.restates } };

            for (const auto& step : steps)
            {
                fresh.feedback.clear();
                fresh.setValueFromInput (step.input);
                drainFeedback();

                EXPECT_EQ (processor.values[8], step.parameter) << "after " << step.input;
                ASSERT_EQ (fresh.feedback.size(), 1u);
                EXPECT_NEAR (fresh.feedback[0], step.shown, 1.0e-6f) << "after " << step.input;
            }

            activeMap().removeAssignmentsForControl (&fresh);
        }
    }

    // A gain moved from a control is shown on every control on it, the moving one too, also when the
    // controls were mapped before they ever moved (as after every load, which keeps no input flags).
    TEST_F (ControlAssignmentTest, AGainMovedFromAControlIsShownOnEveryControlOnIt)
    {
        constexpr int outputGain = 0x3005;
        auto& other = static_cast<RecordingControl&> (*controller.addControl (VmControl::fader));
        // The case depends on controls that have not sent input yet: a new assignment copies this
        // flag, and without it feedback is held back from the control that caused it.
        ASSERT_FALSE (control.getTransform().receivedInput);
        assign (outputGain);
        activeMap().addAssignment (&other, processor.getControllableId(), outputGain);
        other.feedback.clear();

        control.setValueFromInput (0.5f);
        drainFeedback();
        // The middle of the control sets a gain of 2, yet both controls must show 0.5: feedback
        // carries the position, not the gain.
        EXPECT_FLOAT_EQ (processor.getOutputGain(), 2.0f);
        EXPECT_EQ (control.feedback, std::vector<float> { 0.5f }) << "the moving control";
        EXPECT_EQ (other.feedback, std::vector<float> { 0.5f }) << "another control on the same gain";
    }

    TEST_F (ControlAssignmentTest, ConnectingShowsThePresentValueOnceAndListsTheAssignmentOnce)
    {
        processor.values[5] = 0.4f;
        auto& assignment = *activeMap().addAssignment (&control, processor.getControllableId(), 5);

        EXPECT_EQ (control.feedback, std::vector<float> { 0.4f });
        EXPECT_EQ (controller.texts, juce::StringArray ("P5=0.400"));
        EXPECT_EQ (controller.assignmentChanges, 1);

        // The assignment is already connected by addAssignment(). Connecting again must not list
        // it twice, or each change would reach the control two times.
        assignment.connect();
        EXPECT_EQ (control.getNumControlListeners(), 1);

        control.feedback.clear();
        processor.sendUpdateToControlls (5, 0.6f);
        drainFeedback();
        EXPECT_EQ (control.feedback, std::vector<float> { 0.6f }) << "served once";
    }

    TEST_F (ControlAssignmentTest, InputDrivesTheParameterThroughBothTransforms)
    {
        // The curve squares the input, so 0.5 arrives as 0.25. That value then counts as on for
        // the toggle, which is why the first press gives 0 and the second 1. No release is needed
        // between them.
        auto& assignment = assign();
        control.getTransform().expCurve = true;
        control.setValueFromInput (0.5f);
        EXPECT_FLOAT_EQ (processor.values[5], 0.25f);

        control.getTransform().expCurve = false;
        assignment.getTransform().Toggle = true;
        control.setValueFromInput (1.0f);
        EXPECT_EQ (processor.values[5], 0.0f) << "a press flips the parameter that was on";
        control.setValueFromInput (1.0f);
        EXPECT_EQ (processor.values[5], 1.0f);
    }

    TEST_F (ControlAssignmentTest, AnEncoderUsesTheControlsModeNotTheAssignments)
    {
        auto& assignment = assign();
        control.getTransform().relativeInputMode = 2;
        assignment.getTransform().relativeInputMode = 0;
        processor.values[5] = 0.5f;

        // In mode 2 this input is a step of 0.008 up from 0.5. Read as a plain position it would
        // set 65 / 127, about 0.512, which the tolerance tells apart.
        control.setValueFromInput (65.0f / 127.0f);
        EXPECT_NEAR (processor.values[5], 0.508f, 1.0e-5f);
    }

    // An encoder in mode 1 counts up with small values and down with values near 127; 121, between the
    // two, leaves the parameter where it is.
    TEST_F (ControlAssignmentTest, AnEncoderInModeOneMovesTheParameterByItsStepsAndNotAt121)
    {
        assign();
        control.getTransform().relativeInputMode = 1;

        struct Case { int v; float expected; };
        // One count is worth 0.04 / 7. Small values count up by v, large ones down by 128 - v: 122
        // takes off 6 counts and gives about 0.166, while 127 takes off one and gives about 0.194.
        const Case cases[] = { { 1, 0.2f + 0.04f / 7.0f }, { 120, 0.2f + 0.04f * 120.0f / 7.0f },
                               { 121, 0.2f }, { 122, 0.2f - 0.04f * 6.0f / 7.0f }, { 127, 0.2f - 0.04f / 7.0f } };

        for (const auto& c : cases)
        {
            // Steps add to the present value, so each case has to start again from 0.2.
            processor.values[5] = 0.2f;
            control.setValueFromInput ((float) c.v / 127.0f);
            EXPECT_NEAR (processor.values[5], juce::jlimit (0.0f, 1.0f, c.expected), 1.0e-5f) << "v " << c.v;
        }
    }

    TEST_F (ControlAssignmentTest, ANewAssignmentTakesTheControlsEncoderModeAndInputFlag)
    {
        // Both are set before the mapping is made, since the assignment copies them at that
        // moment.
        control.getTransform().relativeInputMode = 3;
        control.getTransform().receivedInput = true;
        auto& assignment = assign();

        EXPECT_EQ (assignment.getTransform().relativeInputMode, 3);
        EXPECT_TRUE (assignment.getTransform().receivedInput);
        EXPECT_FALSE (assignment.getTransform().Relative || assignment.getTransform().Toggle);
    }

    TEST_F (ControlAssignmentTest, NoEchoToTheSourceControlUntilItHasSentInput)
    {
        auto& assignment = assign();

        // The second argument names the control that the change came from. Until it has sent input
        // it gets no echo; the same call after the input below is shown.
        assignment.sendFeedback (5, &control, {}, 0.3f);
        EXPECT_TRUE (control.feedback.empty());

        control.setValueFromInput (0.6f);
        control.feedback.clear();
        assignment.sendFeedback (5, &control, {}, 0.3f);
        EXPECT_EQ (control.feedback, std::vector<float> { 0.3f });
    }

    TEST_F (ControlAssignmentTest, OnlyIfSelectedHoldsInputFeedbackAndNameBackUntilTheProcessorIsSelected)
    {
        auto& assignment = assign();
        assignment.getTransform().selectMode = true;
        processor.values[5] = 0.2f;

        // While the processor is not selected, the input is dropped and not kept for later:
        // selecting it below shows the old 0.2, neither this 0.9 nor the feedback of 0.5.
        control.setValueFromInput (0.9f);
        EXPECT_EQ (processor.values[5], 0.2f);
        assignment.sendFeedback (5, nullptr, {}, 0.5f);
        EXPECT_TRUE (control.feedback.empty());
        EXPECT_EQ (control.getAssignedParameterName(), juce::String());

        processor.setSelected (true);
        EXPECT_EQ (control.feedback, std::vector<float> { 0.2f }) << "selecting sends the current value";
        EXPECT_EQ (control.getAssignedParameterName(), "Knob5");

        control.setValueFromInput (0.9f);
        EXPECT_FLOAT_EQ (processor.values[5], 0.9f);
        processor.setSelected (false);
    }

    TEST_F (ControlAssignmentTest, ADeletedControlLeavesTheAssignmentInertAndUnsaved)
    {
        auto& assignment = assign();
        // The assignment stays in the map but loses its pointer to the control. The test does not
        // touch the control reference after this.
        controller.removeControl (&control);

        EXPECT_EQ (assignment.getControl(), nullptr);
        assignment.sendFeedback (5, nullptr, {}, 0.5f);

        juce::ValueTree tree ("Assignment");
        assignment.writeToTree (tree);
        // The tree stays empty, so a save carries no trace of a mapping whose control is gone.
        EXPECT_EQ (tree.getNumProperties(), 0);
        EXPECT_EQ (tree.getNumChildren(), 0);

        // With its control gone the assignment is found under a null control, and removing the
        // assignments of null is the way to clear it out.
        EXPECT_TRUE (activeMap().hasAssignment (nullptr, processor.getControllableId(), 5));
        activeMap().removeAssignmentsForControl (nullptr);
        EXPECT_EQ (activeMap().getNumAssignments(), 0);
    }

    //==============================================================================
    TEST_F (ControlAssignmentTest, FeedbackFromTwoThreadsReachesTheControlInOrderWithTheText)
    {
        assign();
        constexpr int perThread = 400;

        auto report = [this] (int parameterId)
        {
            // Values rise in steps of 0.001, which the three decimals of the text can still tell
            // apart, so no two reports of one parameter look alike.
            for (int i = 1; i <= perThread; ++i)
                processor.sendUpdateToControlls (parameterId, (float) i / 1000.0f);
        };

        // Both parameters go to the same control, so the reports of the two threads end up mixed
        // in one list.
        activeMap().addAssignment (&controller.control (0), processor.getControllableId(), 6);
        control.feedback.clear();
        controller.texts.clear();

        std::thread a (report, 5), b (report, 6);
        // Joining first makes sure that all 800 reports are queued before the single drain hands
        // them on.
        a.join(); b.join();
        drainFeedback();

        ASSERT_EQ (control.feedback.size(), (size_t) (2 * perThread));
        ASSERT_EQ (controller.texts.size(), 2 * perThread);

        // Holds the last value seen for each parameter. A missing entry starts at 0, below the
        // first report of 0.001. Order is required within a parameter; how the two threads
        // interleave is left open.
        std::map<juce::String, float> last;

        for (int i = 0; i < controller.texts.size(); ++i)
        {
            const auto parameter = controller.texts[i].upToFirstOccurrenceOf ("=", false, false);
            const auto value = controller.texts[i].fromFirstOccurrenceOf ("=", false, false).getFloatValue();
            EXPECT_GT (value, last[parameter]) << i;
            // Texts and values are recorded in separate lists, so equal indexes must belong to the
            // same report.
            EXPECT_NEAR (control.feedback[(size_t) i], value, 1.0e-3f) << i;
            last[parameter] = value;
        }
    }

    TEST_F (ControlAssignmentTest, AnAssignmentDeletedWhileFeedbackIsHandedOnIsNotServedAfterwards)
    {
        assign();
        auto& later = static_cast<RecordingControl&> (*controller.addControl (VmControl::fader));
        // Connecting sends feedback too, so the callback that deletes is set after this line and
        // does not fire early.
        activeMap().addAssignment (&later, processor.getControllableId(), 5);

        // The assignment connected last is served first; serving it deletes the other one.
        later.onFeedback = [this] { activeMap().removeAssignmentsForControl (&control); };
        later.feedback.clear();
        control.feedback.clear();

        // Both changes are queued before the drain. Serving 0.5 deletes the other assignment in
        // the middle of the round, and it must then miss the rest of this round as well as the 0.7
        // that was already waiting.
        processor.sendUpdateToControlls (5, 0.5f);
        processor.sendUpdateToControlls (5, 0.7f);
        drainFeedback();

        EXPECT_EQ (later.feedback, (std::vector<float> { 0.5f, 0.7f }));
        EXPECT_TRUE (control.feedback.empty());
        EXPECT_EQ (activeMap().getNumAssignments(), 1);
    }
}
