/*
 * Feeds blocks with known peaks to a meter source and reads back the levels, clip flags and MIDI
 * activity it keeps. A louder block sets a channel's level at once and a quieter one multiplies it
 * by 0.9, while a clip flag stays until it is cleared. Since a source remembers earlier blocks,
 * the order of the updates decides the expected numbers. The last test measures on one thread
 * while another changes the channel counts.
 */
#include <gtest/gtest.h>

#include "processors/ChangeCounter.h"
#include "processors/MeterSource.h"

#include <thread>

namespace
{
    // Makes one channel per peak. With 64 samples the peak is at sample 32 and half of it at
    // sample 1, so the measured level must be the largest value and not the first one found. At
    // least 4 samples are needed, or the half value would overwrite the peak.
    juce::AudioBuffer<float> withPeaks (std::initializer_list<float> peaks, int numSamples = 64)
    {
        juce::AudioBuffer<float> buffer ((int) peaks.size(), numSamples);
        // A new AudioBuffer's samples are not initialised, and stray values could exceed the
        // peaks.
        buffer.clear();
        int channel = 0;

        // Negative peaks count by their magnitude.
        for (auto peak : peaks)
        {
            buffer.setSample (channel, numSamples / 2, peak);
            buffer.setSample (channel++, 1, peak * 0.5f);
        }

        return buffer;
    }

    struct ClipCase
    {
        float peak;
        bool clips;
    };

    TEST (MeterSource, ClipsAbove098Only)
    {
        // The bound itself does not clip: 0.98 passes and 0.9801 is flagged, with either sign.
        const ClipCase cases[] = { { 0.98f, false }, { 0.9801f, true }, { -0.9801f, true }, { 0.5f, false }, { 1.5f, true } };

        for (const auto [peak, clips] : cases)
        {
            // Each case needs a new source, as a clip flag or a higher level from the case before
            // would stay.
            MeterSource source;
            source.setNumChannels (1, 1);
            source.updateInputLevels (withPeaks ({ peak }));

            EXPECT_EQ (source.getInputClip (0), clips) << peak;
            EXPECT_FLOAT_EQ (source.getInputLevel (0), std::abs (peak)) << peak;
            EXPECT_FALSE (source.getOutputClip (0));
        }
    }

    TEST (MeterSource, ClipStaysUntilCleared)
    {
        MeterSource source;
        source.setNumChannels (2, 2);
        source.updateInputLevels (withPeaks ({ 1.0f, 0.1f }));
        source.updateOutputLevels (withPeaks ({ 0.1f, 1.0f }));
        // This quiet block follows the clipped one and must not take back the flag of input 0.
        source.updateInputLevels (withPeaks ({ 0.1f, 0.1f }));

        EXPECT_TRUE (source.getInputClip (0));
        EXPECT_FALSE (source.getInputClip (1));
        EXPECT_TRUE (source.getOutputClip (1));

        source.clearClipIndicators();

        for (int channel = 0; channel < 2; ++channel)
        {
            EXPECT_FALSE (source.getInputClip (channel));
            EXPECT_FALSE (source.getOutputClip (channel));
        }
    }

    TEST (MeterSource, LevelsFallByAFactorPerQuieterBlock)
    {
        MeterSource source;
        source.setNumChannels (1, 0);
        source.updateInputLevels (withPeaks ({ 0.8f }));

        juce::AudioBuffer<float> silent (1, 64);
        silent.clear();
        source.updateInputLevels (silent);
        EXPECT_FLOAT_EQ (source.getInputLevel (0), 0.8f * 0.9f);

        source.updateInputLevels (silent);
        EXPECT_FLOAT_EQ (source.getInputLevel (0), 0.8f * 0.9f * 0.9f);

        source.updateInputLevels (withPeaks ({ 0.6f }));
        // The stored level was 0.648, so a peak of 0.6 counts as quieter: the level falls by the
        // factor to 0.5832, below the peak itself, and is not set to 0.6.
        EXPECT_FLOAT_EQ (source.getInputLevel (0), 0.8f * 0.9f * 0.9f * 0.9f);

        // 0.75 is above the stored 0.5832 and replaces it at once.
        source.updateInputLevels (withPeaks ({ 0.75f }));
        EXPECT_FLOAT_EQ (source.getInputLevel (0), 0.75f);
    }

    TEST (MeterSource, MeasuresOnlyTheChannelsBothHave)
    {
        MeterSource source;
        source.setNumChannels (2, 3);

        // The source has two inputs, so the block's third channel is ignored.
        source.updateInputLevels (withPeaks ({ 0.1f, 0.2f, 0.9f }));
        EXPECT_FLOAT_EQ (source.getInputLevel (0), 0.1f);
        EXPECT_FLOAT_EQ (source.getInputLevel (1), 0.2f);

        source.updateOutputLevels (withPeaks ({ 0.3f, 0.4f, 0.5f }));
        source.updateOutputLevels (withPeaks ({ 0.6f }));
        EXPECT_FLOAT_EQ (source.getOutputLevel (0), 0.6f);
        EXPECT_FLOAT_EQ (source.getOutputLevel (1), 0.4f);   // not in the buffer: unchanged
        EXPECT_FLOAT_EQ (source.getOutputLevel (2), 0.5f);
    }

    TEST (MeterSource, ResizingKeepsExistingChannelsAndStartsNewOnesAtZero)
    {
        MeterSource source;
        EXPECT_EQ (source.getNumInputLevels(), 0);
        EXPECT_EQ (source.getNumOutputLevels(), 0);

        source.setNumChannels (1, 1);
        source.updateInputLevels (withPeaks ({ 1.0f }));
        // One call resizes both sides separately: the inputs grow from 1 to 3 and the outputs go
        // from 1 to none.
        source.setNumChannels (3, 0);

        EXPECT_EQ (source.getNumInputLevels(), 3);
        EXPECT_EQ (source.getNumOutputLevels(), 0);
        EXPECT_FLOAT_EQ (source.getInputLevel (0), 1.0f);
        EXPECT_TRUE (source.getInputClip (0));
        EXPECT_FLOAT_EQ (source.getInputLevel (2), 0.0f);
        EXPECT_FALSE (source.getInputClip (2));
    }

    // Every block is measured, whether or not a meter shows the source: a clip while no meter is shown
    // is flagged, and the level goes on falling from what was measured, never back to 0 at once.
    TEST (MeterSource, MeasuresEveryBlockWithOrWithoutAMeter)
    {
        MeterSource source;
        source.setNumChannels (1, 1);
        source.updateInputLevels (withPeaks ({ 1.0f }));
        source.updateOutputLevels (withPeaks ({ 0.5f }));
        EXPECT_FLOAT_EQ (source.getInputLevel (0), 1.0f);
        EXPECT_TRUE (source.getInputClip (0));
        EXPECT_FLOAT_EQ (source.getOutputLevel (0), 0.5f);

        juce::AudioBuffer<float> silent (1, 64);
        silent.clear();
        source.updateOutputLevels (silent);
        EXPECT_FLOAT_EQ (source.getOutputLevel (0), 0.5f * 0.9f);
        EXPECT_FLOAT_EQ (source.getInputLevel (0), 1.0f) << "a side not measured keeps its level";
    }

    TEST (MeterSource, AnnouncesNewChannelCounts)
    {
        processortest::ChangeCounter counter;

        MeterSource source;
        source.addChangeListener (&counter);
        source.setNumChannels (2, 2);
        // Change messages are normally delivered later by the message loop; this call delivers a
        // waiting one now, so the count can be checked straight away.
        source.dispatchPendingMessages();
        EXPECT_EQ (counter.changes, 1);

        source.updateInputLevels (withPeaks ({ 0.5f, 0.5f }));
        source.dispatchPendingMessages();
        // New levels are not announced, so a listener hears of channel counts only and has to read
        // the levels itself.
        EXPECT_EQ (counter.changes, 1);

        source.removeChangeListener (&counter);
    }

    TEST (MeterSource, MidiActivityFallsTo0In100BlocksWithoutMidi)
    {
        MeterSource source;
        juce::MidiBuffer withMidi, empty;
        withMidi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);

        source.updateMidiActivity (withMidi);
        EXPECT_EQ (source.getMidiActivity(), 100);

        // The activity goes down by 1 per block without MIDI: 99 after the first and 0 after the
        // hundredth. The further block below the loop shows that it stops at 0.
        for (int block = 1; block <= 100; ++block)
        {
            source.updateMidiActivity (empty);
            ASSERT_EQ (source.getMidiActivity(), 100 - block);
        }

        source.updateMidiActivity (empty);
        EXPECT_EQ (source.getMidiActivity(), 0);
    }

    // A meter that holds a weak reference gets null once the source is gone, and so can tell that
    // there is nothing left to read.
    TEST (MeterSource, WeakReferencesSeeItGo)
    {
        auto source = std::make_unique<MeterSource>();
        juce::WeakReference<MeterSource> meter (source.get());

        source.reset();
        EXPECT_EQ (meter.get(), nullptr);
    }

    // The audio thread measures while the message thread resizes: measuring never waits, and a block
    // measured while the lists are busy is skipped rather than torn.
    TEST (MeterSource, MeasuringAndResizingRunSideBySide)
    {
        MeterSource source;
        source.setNumChannels (2, 2);
        std::atomic<bool> stop { false };
        // Four channels are as many as either side gets below, so each channel in use has data to
        // measure.
        const auto block = withPeaks ({ 0.5f, 0.5f, 0.5f, 0.5f });

        std::thread audio ([&]
        {
            while (! stop.load())
            {
                source.updateInputLevels (block);
                source.updateOutputLevels (block);
            }
        });

        // The inputs go 1, 2, 3, 4 while the outputs go 4, 3, 2, 1, so each step changes both
        // sides.
        for (int i = 0; i < 2000; ++i)
            source.setNumChannels (1 + i % 4, 4 - i % 4);

        stop = true;
        // The thread uses this function's variables by reference, so it must end before they go.
        // Once it has, no resize runs beside the last measurement, which therefore cannot be
        // skipped.
        audio.join();

        // Louder than the blocks before: a block no louder than the stored level only lets it fall.
        source.setNumChannels (4, 4);
        source.updateInputLevels (withPeaks ({ 0.7f, 0.7f, 0.7f, 0.7f }));
        EXPECT_FLOAT_EQ (source.getInputLevel (3), 0.7f);
    }
}
