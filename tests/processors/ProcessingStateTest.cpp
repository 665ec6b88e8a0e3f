/*
 * Checks the plain data side of ProcessingState: its defaults, its gain ramps and its copying. A
 * gain has a target, set by the caller, and a previous value, from which the next block's ramp
 * starts; applying the gain ramps between them and then stores the target as the previous value.
 * Input and output keep separate pairs, so one ramp must not disturb the other.
 */
#include <gtest/gtest.h>

#include "processors/ProcessingState.h"

namespace
{
    // With all samples at 1, what is read back after a gain call is the gain itself.
    juce::AudioBuffer<float> ones (int numSamples)
    {
        juce::AudioBuffer<float> buffer (2, numSamples);

        for (int channel = 0; channel < 2; ++channel)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), 1.0f, numSamples);

        return buffer;
    }

    TEST (ProcessingState, StartsEnabledAtUnityGain)
    {
        const ProcessingState state;

        EXPECT_TRUE (state.enabled.load());
        EXPECT_FALSE (state.bypassed.load());
        EXPECT_FALSE (state.audioMute.load());
        EXPECT_FALSE (state.isolate);
        EXPECT_FALSE (state.muteAffectsInput.load());
        EXPECT_EQ (state.inputGain.load(), 1.0f);
        EXPECT_EQ (state.outputGain.load(), 1.0f);
        EXPECT_EQ (state.previousInputGain.load(), 1.0f);
        EXPECT_EQ (state.previousOutputGain.load(), 1.0f);
    }

    // A gain change ramps over one block on every channel and then holds.
    TEST (ProcessingState, GainsRampOverOneBlock)
    {
        ProcessingState state;
        // Only the target changes here; the previous gain is still 1, which is where the ramp has
        // to begin.
        state.outputGain = 3.0f;

        auto first = ones (100);
        state.applyOutputGain (first);

        for (int channel = 0; channel < 2; ++channel)
        {
            EXPECT_FLOAT_EQ (first.getSample (channel, 0), 1.0f);
            // Sample 50 of 100 lies half way: 1 + 2 x 50 / 100 = 2.
            EXPECT_NEAR (first.getSample (channel, 50), 2.0f, 1.0e-5f);
            EXPECT_NEAR (first.getSample (channel, 99), 1.0f + 2.0f * 99.0f / 100.0f, 1.0e-5f);
        }

        // Without this update the next block would ramp from 1 again instead of holding at 3.
        EXPECT_EQ (state.previousOutputGain.load(), 3.0f);

        auto second = ones (100);
        state.applyOutputGain (second);
        EXPECT_FLOAT_EQ (second.getSample (1, 0), 3.0f);
        EXPECT_FLOAT_EQ (second.getSample (1, 99), 3.0f);

        // The input gain has its own ramp.
        state.inputGain = 0.0f;
        auto input = ones (10);
        state.applyInputGain (input);
        EXPECT_FLOAT_EQ (input.getSample (0, 0), 1.0f);
        // From 1 down to 0 over 10 samples, sample 5 is at 1 - 5 / 10 = 0.5.
        EXPECT_NEAR (input.getSample (0, 5), 0.5f, 1.0e-6f);
        EXPECT_EQ (state.previousInputGain.load(), 0.0f);
        EXPECT_EQ (state.previousOutputGain.load(), 3.0f);
    }

    TEST (ProcessingState, CopiesEveryField)
    {
        ProcessingState state;
        // The values set here all differ from the defaults, so a field that a copy leaves out
        // shows up as a failure. A new field needs a line here and a check below.
        state.enabled = false;
        state.bypassed = true;
        state.audioMute = true;
        state.isolate = true;
        state.inputGain = 0.5f;
        state.outputGain = 2.0f;
        state.muteAffectsInput = true;
        state.previousInputGain = 0.25f;
        state.previousOutputGain = 1.5f;

        const ProcessingState copy (state);
        ProcessingState assigned;
        // Assigning to an object that already exists runs the assignment operator; initialising it
        // from state would only test the copy constructor again.
        assigned = state;

        // The cast gives both list entries the same pointer type, which the initializer list needs
        // to be deduced.
        for (const ProcessingState* s : { &copy, static_cast<const ProcessingState*> (&assigned) })
        {
            EXPECT_FALSE (s->enabled.load());
            EXPECT_TRUE (s->bypassed.load());
            EXPECT_TRUE (s->audioMute.load());
            EXPECT_TRUE (s->isolate);
            EXPECT_EQ (s->inputGain.load(), 0.5f);
            EXPECT_EQ (s->outputGain.load(), 2.0f);
            EXPECT_TRUE (s->muteAffectsInput.load());
            EXPECT_EQ (s->previousInputGain.load(), 0.25f);
            EXPECT_EQ (s->previousOutputGain.load(), 1.5f);
        }
    }
}
