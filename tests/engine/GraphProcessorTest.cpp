/*
 * Drives the transport side of GraphProcessor through its fields and methods, without opening an
 * audio device. Most tests write fields such as samplePosition and tempoBpm directly, call a
 * method, and read the fields or getPosition() back. Where change messages matter, a ChangeCounter
 * is attached first and take() gives the number that arrived since the last take(). The beat clock
 * tests depend on the order of calls, because the result of a Start or Stop depends on whether the
 * transport was already playing. The last test calls the device callback by hand to show how
 * blocks move the position.
 */
#include "app/DispatchMessages.h"
#include "engine/GraphProcessor.h"

#include <gtest/gtest.h>

#include <limits>

using velmora::test::ChangeCounter;

namespace
{
    // One transport state and the position expected from it. Seconds are position / sampleRate,
    // ppq is seconds * bpm / 60, and a bar lasts numerator * 4 / denominator quarters. The last
    // bar start is the ppq rounded down to a whole number of bars.
    struct PositionCase
    {
        double sampleRate, bpm;
        int numerator, denominator;
        juce::int64 position;
        double seconds, ppq;
        std::optional<double> lastBarStart;     // none: no time signature reported
    };

    // Third row traced: 240000 / 48000 is 5 s, 5 * 90 / 60 is 7.5 quarters, and two whole bars of
    // 3 fit, so the bar began at 6. The second row is one sample short of quarter 4, so its bar
    // still starts at 0. A numerator or denominator of 0 gives no bar length, but seconds and ppq
    // are still reported.
    const PositionCase positionCases[] = {
        { 48000, 120, 4, 4, 96000,  2.0,          4.0,          4.0 },
        { 48000, 120, 4, 4, 95999,  95999 / 48000.0, 95999 / 24000.0, 0.0 },
        { 48000, 90,  6, 8, 240000, 5.0,          7.5,          6.0 },     // a bar of 6/8 is 3 quarters
        { 44100, 60,  3, 4, 0,      0.0,          0.0,          0.0 },
        { 48000, 100, 0, 4, 48000,  1.0,          100 / 60.0,   std::nullopt },
        { 48000, 100, 7, 0, 48000,  1.0,          100 / 60.0,   std::nullopt },
    };
}

TEST (GraphProcessorTransport, GivesThePositionInSecondsQuartersAndBars)
{
    for (const auto& c : positionCases)
    {
        GraphProcessor transport;
        transport.sampleRate = c.sampleRate;
        transport.tempoBpm = c.bpm;
        transport.timeSigNumerator = c.numerator;
        transport.timeSigDenominator = c.denominator;
        transport.samplePosition = c.position;

        const auto info = transport.getPosition();
        // The position is dereferenced from here on, so an empty one has to end the test.
        ASSERT_TRUE (info.hasValue());
        SCOPED_TRACE (juce::String (c.position) + " at " + juce::String (c.numerator) + "/" + juce::String (c.denominator));

        EXPECT_EQ (*info->getTimeInSamples(), c.position);
        EXPECT_DOUBLE_EQ (*info->getTimeInSeconds(), c.seconds);
        EXPECT_DOUBLE_EQ (*info->getBpm(), c.bpm);
        EXPECT_DOUBLE_EQ (*info->getPpqPosition(), c.ppq);
        EXPECT_FALSE (info->getIsPlaying());
        // The transport leaves these optional values unset in all the cases, also while a time
        // signature is present.
        EXPECT_FALSE (info->getLoopPoints().hasValue() || info->getFrameRate().hasValue() || info->getBarCount().hasValue());

        if (c.lastBarStart)
        {
            ASSERT_TRUE (info->getTimeSignature().hasValue());
            EXPECT_EQ (info->getTimeSignature()->numerator, c.numerator);
            EXPECT_EQ (info->getTimeSignature()->denominator, c.denominator);
            EXPECT_DOUBLE_EQ (*info->getPpqPositionOfLastBarStart(), *c.lastBarStart);
        }
        else
        {
            EXPECT_FALSE (info->getTimeSignature().hasValue());
            EXPECT_FALSE (info->getPpqPositionOfLastBarStart().hasValue());
        }
    }
}

TEST (GraphProcessorTransport, PlaysStopsAndRewindsWithAChangeMessageEachTime)
{
    GraphProcessor transport;
    ChangeCounter changes (transport);

    transport.play();
    EXPECT_TRUE (transport.playing.load());
    EXPECT_TRUE (transport.getPosition()->getIsPlaying());
    // No audio callback runs here, so the position is moved by hand to give stop() something to
    // keep.
    transport.samplePosition = 5000;
    transport.stop();
    EXPECT_FALSE (transport.playing.load());
    EXPECT_EQ (transport.samplePosition.load(), 5000) << "stopping keeps the position";
    transport.rewind();
    EXPECT_EQ (transport.samplePosition.load(), 0);
    // Change messages that are pending together arrive as one, so three calls guarantee only at
    // least one message.
    EXPECT_GE (changes.take(), 1);

    transport.offsetSamples = 256;
    transport.rewind();
    EXPECT_EQ (transport.samplePosition.load(), 0) << "the clock offset counts only while following the clock";
    // The same offset of 256 is ignored by the rewind above and becomes the rewind target once the
    // transport is active.
    transport.setActive (true);
    transport.rewind();
    EXPECT_EQ (transport.samplePosition.load(), 256);
}

TEST (GraphProcessorTransport, TakesEveryFinitePositiveTempoAndRefusesTheRest)
{
    // A refused tempo leaves the 120 a new transport starts with, so that is the expected value in
    // the unusable cases.
    struct TempoCase { double bpm; bool usable; double expected; };
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    const TempoCase cases[] = { { 140.0, true, 140.0 },  { 999.0, true, 999.0 },
                                { 5.0, true, 5.0 }, { 0.5, true, 0.5 }, { 12000.0, true, 12000.0 },
                                { 0.0, false, 120.0 }, { -30.0, false, 120.0 },
                                { nan, false, 120.0 }, { inf, false, 120.0 }, { -inf, false, 120.0 } };

    for (const auto& c : cases)
    {
        GraphProcessor transport;
        ChangeCounter changes (transport);
        transport.setTempo (c.bpm);
        EXPECT_EQ (transport.tempoBpm.load(), c.expected) << "setTempo " << c.bpm;
        EXPECT_EQ (changes.take(), 1) << "a change message follows in every case";

        // The tempo decides for all three values: with NaN the numerator stays at 4 although 3/8
        // would be valid by itself.
        transport.setTempoAndTimeSignature (3, 8, c.bpm);
        EXPECT_EQ (transport.tempoBpm.load(), c.expected) << "setTempoAndTimeSignature " << c.bpm;
        EXPECT_EQ (transport.timeSigNumerator.load(), c.usable ? 3 : 4) << "all three or none";
        EXPECT_EQ (changes.take(), 1);

        // The transport is stopped already, so this Stop can change nothing but the tempo.
        transport.handleBeatClock (MidiBeatClockListener::Stop, c.bpm);
        EXPECT_EQ (transport.tempoBpm.load(), c.expected) << "clock tempo " << c.bpm;
    }

    GraphProcessor transport;
    ChangeCounter changes (transport);
    transport.setTempoAndTimeSignature (0, 4, 100.0);
    EXPECT_EQ (transport.timeSigNumerator.load(), 0) << "the time signature itself is stored unchecked";
    transport.setTimeSignatureNumerator (0);
    // Unlike the combined call above, the single setter ignores a value that is not positive, so
    // the denominator stays at 4.
    transport.setTimeSignatureDenominator (-1);
    EXPECT_EQ (transport.timeSigNumerator.load(), 0);
    EXPECT_EQ (transport.timeSigDenominator.load(), 4);
    transport.setTimeSignatureNumerator (5);
    transport.setTimeSignatureDenominator (16);
    EXPECT_EQ (transport.timeSigNumerator.load(), 5);
    EXPECT_EQ (transport.timeSigDenominator.load(), 16);
    EXPECT_EQ (changes.take(), 1) << "five changes, coalesced";
}

TEST (GraphProcessorTransport, FollowsTheBeatClockWithoutRepeatingItself)
{
    GraphProcessor transport;
    transport.setActive (true);
    transport.offsetSamples = 100;
    // Differs from the offset of 100, so an unwanted rewind would show.
    transport.samplePosition = 9000;

    transport.handleBeatClock (MidiBeatClockListener::Stop, 125.0);
    EXPECT_EQ (transport.samplePosition.load(), 9000) << "a stop while stopped does not rewind";
    EXPECT_EQ (transport.tempoBpm.load(), 125.0) << "but the clock tempo is taken";

    transport.handleBeatClock (MidiBeatClockListener::Continue, 125.0);
    EXPECT_TRUE (transport.playing.load());
    EXPECT_EQ (transport.samplePosition.load(), 9000) << "continue resumes where the transport stopped";
    transport.samplePosition = 12000;
    // Start arrives while playing, so the position must stay at 12000 instead of going to the
    // offset. The tempo changes from 125 to 126 to show that it is still taken.
    transport.handleBeatClock (MidiBeatClockListener::Start, 126.0);
    EXPECT_EQ (transport.samplePosition.load(), 12000) << "a repeated state changes nothing but the tempo";
    EXPECT_EQ (transport.tempoBpm.load(), 126.0);

    transport.handleBeatClock (MidiBeatClockListener::Stop, 126.0);
    EXPECT_FALSE (transport.playing.load());
    EXPECT_EQ (transport.samplePosition.load(), 100) << "stopping from play rewinds to the clock offset";
    transport.handleBeatClock (MidiBeatClockListener::Start, 126.0);
    EXPECT_TRUE (transport.playing.load());
    EXPECT_EQ (transport.samplePosition.load(), 100) << "start resumes from the rewound position";
}

TEST (GraphProcessorTransport, AMutedDeviceBlockIsSilentAndStillMovesAPlayingTransport)
{
    GraphProcessor transport;
    transport.engineMuted = true;

    // One buffer serves as input and output. It is filled with 0.7 so that silence can only come
    // from the callback clearing it.
    juce::AudioBuffer<float> device (2, 64);
    for (int channel = 0; channel < 2; ++channel)
        juce::FloatVectorOperations::fill (device.getWritePointer (channel), 0.7f, 64);

    transport.audioDeviceIOCallbackWithContext (device.getArrayOfReadPointers(), 2, device.getArrayOfWritePointers(), 2, 64, {});
    EXPECT_EQ (device.getMagnitude (0, 64), 0.0f);
    EXPECT_EQ (transport.samplePosition.load(), 0) << "a stopped transport stays";

    transport.play();
    transport.audioDeviceIOCallbackWithContext (device.getArrayOfReadPointers(), 2, device.getArrayOfWritePointers(), 2, 64, {});
    transport.audioDeviceIOCallbackWithContext (device.getArrayOfReadPointers(), 2, device.getArrayOfWritePointers(), 2, 64, {});
    // Two blocks of 64 samples since play(); the block before it, run while stopped, added
    // nothing.
    EXPECT_EQ (transport.samplePosition.load(), 128);
}
