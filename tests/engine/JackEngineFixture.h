#pragma once

#include "engine/JackDataModule.h"
#include "engine/WaitForNewGraph.h"
#include "support/JackTestClient.h"
#include "support/ProgramJackPorts.h"

#include <gtest/gtest.h>

namespace velmora::test
{
    /** The whole engine on a real audio thread: a private JACK dummy server, the program's data module
        with the device it opens there, and a test client whose two outputs feed the device's inputs and
        whose two inputs record the device's outputs. */
    class JackEngineFixture  : public ::testing::Test
    {
    protected:
        using Router = AudioEngine::Router;

        void SetUp() override
        {
            jack.start (tester, { 2, 2, 0, 0 });

            if (HasFatalFailure())
                return;

            ASSERT_EQ (core().getCurrentAudioDeviceType(), "JACK");

            for (int i = 0; i < 2; ++i)
            {
                ASSERT_TRUE (tester.connect (tester.getAudioOutputName (i), velmora::test::programJackPort ("in_" + juce::String (i + 1))));
                ASSERT_TRUE (tester.connect (velmora::test::programJackPort ("out_" + juce::String (i + 1)), tester.getAudioInputName (i)));
            }
        }

        void TearDown() override
        {
            tester.close();
            dataModule = nullptr;
        }

        AudioCore& core()                   { return dataModule->getAudioCore(); }
        Router& router()                    { return core().getRouter(); }

        /** One period of a constant level, for the test client to play in a loop. */
        static juce::AudioBuffer<float> constantSignal (float level)
        {
            juce::AudioBuffer<float> signal (1, JackTestServer::periodFrames);
            juce::FloatVectorOperations::fill (signal.getWritePointer (0), level, JackTestServer::periodFrames);
            return signal;
        }

        /** What is recorded from now on went through the graph of the router's latest changes. */
        void waitForNewGraph()              { velmora::test::waitForNewGraph (tester); }

        /** Records both device outputs for that long without delivering messages. */
        std::pair<juce::AudioBuffer<float>, juce::AudioBuffer<float>> recordOutputs (double seconds)
        {
            tester.recordFor (seconds);
            return { tester.getRecordedAudio (0), tester.getRecordedAudio (1) };
        }

        /** Index of the first sample that is not 0, or -1. */
        static int firstSoundAt (const juce::AudioBuffer<float>& recorded)
        {
            for (int i = 0; i < recorded.getNumSamples(); ++i)
                if (recorded.getSample (0, i) != 0.0f)
                    return i;

            return -1;
        }

        /** True when, from the start sample on, all but a few blocks hold the level. The dummy server
            runs without real-time scheduling, so on a loaded machine a block now and then misses its
            cycle; that is the machine, not the engine. */
        static testing::AssertionResult holdsLevel (const juce::AudioBuffer<float>& recorded, int start, float level)
        {
            const auto length = recorded.getNumSamples() - start;

            if (start < 0 || length <= 0)
                return testing::AssertionFailure() << "nothing was recorded from sample " << start;

            int atLevel = 0, firstOther = -1;

            for (int i = start; i < recorded.getNumSamples(); ++i)
            {
                if (std::abs (recorded.getSample (0, i) - level) <= 1.0e-6f)
                    ++atLevel;
                else if (firstOther < 0)
                    firstOther = i;
            }

            if (atLevel >= length - 4 * JackTestServer::periodFrames)
                return testing::AssertionSuccess();

            return testing::AssertionFailure() << atLevel << " of " << length << " samples hold " << level
                                               << "; the first other one, sample " << firstOther << ", is "
                                               << recorded.getSample (0, firstOther);
        }

        static bool isSilent (const juce::AudioBuffer<float>& recorded)
        {
            return recorded.getNumSamples() > 0 && recorded.getMagnitude (0, 0, recorded.getNumSamples()) == 0.0f;
        }

        JackDataModule jack;
        DataModule::Ptr& dataModule { jack.dataModule };
        JackTestClient tester;
    };
}
