#include "engine/LTCreader.h"

namespace
{
    // About one frame at 48000 Hz and 30 frames per second; the decoder follows the actual speed.
    constexpr int audioFramesPerVideoFrame = 1600;

    // The last frame of a second is at least this one, at the slowest rate (24 per second).
    constexpr int lowestLastFrame = 23;

    // Drop-frame timecode starts most minutes at frame 2.
    constexpr int firstDropFrame = 2;

    constexpr int secondsPerDay = 24 * 60 * 60;

    // LTC counts at most 30 frames a second.
    constexpr int framesPerSecondAtMost = 30;

    constexpr double bitsPerFrame = LTC_FRAME_BIT_COUNT;

    // A frame whose bits begin within this many bits of the end of the frame before it lies right after
    // it in the input: the decoder found the sync word between them.
    constexpr double adjacentBits = 2.0;

    // Bits that begin further than this after the frame before came after a pause of the timecode (it
    // stopped and started again): no frame was cut there. Between the two, the decoder lost a sync word
    // and slid on through bits that may belong to two frames.
    constexpr double pauseBits = 2.0 * bitsPerFrame;

    // A running source's frames differ in length by far less than this part of a bit (the decoder
    // places a frame's start to about a sample); a hole inside a frame takes at least a bit of samples.
    constexpr double lengthToleranceBits = 0.5;

    int secondOfDay (const SMPTETimecode& t)
    {
        return (t.hours * 60 + t.mins) * 60 + t.secs;
    }

    /** Whether next is the frame after previous: one frame on in the same second, or the first frame
        of the next second (midnight wrapping) after a frame that can end a second. */
    bool followsOn (const SMPTETimecode& previous, const SMPTETimecode& next, bool dropFrame)
    {
        const auto previousSecond = secondOfDay (previous);
        const auto nextSecond = secondOfDay (next);

        if (nextSecond == previousSecond)
            return next.frame == previous.frame + 1;

        const auto startsSecond = next.frame == 0 || (dropFrame && next.frame == firstDropFrame);
        return startsSecond && previous.frame >= lowestLastFrame && nextSecond == (previousSecond + 1) % secondsPerDay;
    }

    /** One frame on in the direction the timecode plays (a reversed frame runs back). */
    bool followsInPlay (const SMPTETimecode& previous, const SMPTETimecode& next, bool reverse, bool dropFrame)
    {
        return reverse ? followsOn (next, previous, dropFrame) : followsOn (previous, next, dropFrame);
    }

    /** A time some generator can send: anything else is bits from two frames. */
    bool canBeSent (const SMPTETimecode& t)
    {
        return t.hours < 24 && t.mins < 60 && t.secs < 60 && t.frame < framesPerSecondAtMost;
    }
}

juce::AudioProcessor::BusesProperties LTCreader::getReaderBuses()
{
    return BusesProperties()
               .withInput ("TC input", juce::AudioChannelSet::mono(), true);
}

LTCreader::LTCreader (DataModule& dm)
    : EngineProcessor (dm, getReaderBuses()),
      decoder (ltc_decoder_create (audioFramesPerVideoFrame, decoderQueueSize))
{
    jassert (decoder != nullptr);
}

LTCreader::~LTCreader()
{
    stopTimer();

    if (decoder != nullptr)
        ltc_decoder_free (decoder);

    listeners.clear();
}

void LTCreader::setEnabled (bool shouldBeEnabled)
{
    if (enabled.load() == shouldBeEnabled)
        return;

    if (shouldBeEnabled)
    {
        // Frames decoded before the reader was switched off are not handed on now; the decoder still
        // holds the bits of a frame begun then, which the next block marks off.
        frameFifo.read (frameFifo.getNumReady());
        resumePending = true;
    }

    enabled = shouldBeEnabled;

    if (shouldBeEnabled)
        startTimer (timerIntervalMs);
    else
        stopTimer();
}

void LTCreader::addListener (Listener* listener)
{
    listeners.add (listener);
}

void LTCreader::removeListener (Listener* listener)
{
    listeners.remove (listener);
}

juce::String LTCreader::timecodeToString (const Timecode& tc)
{
    const auto two = [] (const std::atomic<juce::int32>& value) { return juce::String (value.load()).paddedLeft ('0', 2); };
    return two (tc.hours) + ":" + two (tc.minutes) + ":" + two (tc.seconds) + ":" + two (tc.frames);
}

void LTCreader::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // Audio thread: libltc's writer and reader both run here, so its queue never sees two threads.
    if (! enabled.load() || decoder == nullptr)
        return;

    if (buffer.getNumChannels() > 0)
    {
        if (resumePending.exchange (false))
            resumedAt = samplesFed;

        // Positions count every sample fed, so that each frame tells where its bits lay.
        const auto numSamples = buffer.getNumSamples();
        ltc_decoder_write_float (decoder, buffer.getWritePointer (0), (size_t) numSamples, samplesFed);
        samplesFed += numSamples;

        LTCFrameExt decoded;

        while (ltc_decoder_read (decoder, &decoded) > 0)
        {
            // A full queue means the message thread has stalled; newer frames are dropped.
            const auto scope = frameFifo.write (1);

            if (scope.blockSize1 > 0)
            {
                auto& slot = frameSlots[(size_t) scope.startIndex1];
                slot.frame = decoded.ltc;
                slot.firstSample = juce::jmin (decoded.off_start, decoded.off_end);
                slot.lastSample = juce::jmax (decoded.off_start, decoded.off_end);
                slot.resumedAt = resumedAt;
                slot.reverse = decoded.reverse != 0;
            }
        }
    }

    buffer.clear();
}

void LTCreader::timerCallback()
{
    for (;;)
    {
        DecodedFrame decoded;

        {
            const auto scope = frameFifo.read (1);

            if (scope.blockSize1 == 0)
                return;

            decoded = frameSlots[(size_t) scope.startIndex1];
        }

        take (decoded);
    }
}

void LTCreader::take (const DecodedFrame& decoded)
{
    // Switched on again: the frames before say nothing about those after.
    if (decoded.resumedAt != lastResumedAt)
    {
        lastResumedAt = decoded.resumedAt;
        previous = {};
        usualFrameLength = 0;
    }

    SMPTETimecode time {};
    auto frame = decoded.frame;
    ltc_frame_to_time (&time, &frame, 0);

    const auto length = (double) (decoded.lastSample - decoded.firstSample + 1);
    const auto bitLength = length / bitsPerFrame;
    const auto bitsAfterPrevious = (double) (decoded.firstSample - previous.lastSample - 1) / bitLength;

    // The marks of a frame that the decoder may have pieced together across a hole in its input.
    const auto lostSyncBefore = previous.exists && bitsAfterPrevious > adjacentBits && bitsAfterPrevious <= pauseBits;
    const auto unusualLength = usualFrameLength > 0 && std::abs (length - usualFrameLength) > lengthToleranceBits * bitLength;
    const auto bitsFromBeforeSwitchOn = (double) decoded.firstSample + bitLength < (double) decoded.resumedAt;

    const auto follows = previous.exists && ! previous.refused
                          && followsInPlay (previous.time, time, decoded.reverse, decoded.frame.dfbit != 0);

    // A frame held back is handed on once its neighbour follows it.
    if (follows && ! previous.handedOn)
    {
        handOn (previous.time);
        previous.handedOn = true;
    }

    const auto refused = bitsFromBeforeSwitchOn || ! canBeSent (time);
    const auto handedOn = ! refused && ((! lostSyncBefore && ! unusualLength) || (follows && previous.handedOn));

    if (handedOn)
        handOn (time);

    if (handedOn || (! refused && ! unusualLength))
        usualFrameLength = length;

    previous.time = time;
    previous.lastSample = decoded.lastSample;
    previous.exists = true;
    previous.handedOn = handedOn;
    previous.refused = refused;
}

void LTCreader::handOn (const SMPTETimecode& time)
{
    currentTimecode.hours = time.hours;
    currentTimecode.minutes = time.mins;
    currentTimecode.seconds = time.secs;
    currentTimecode.frames = time.frame;

    listeners.call ([this] (Listener& l) { l.timecodeReceived (currentTimecode); });
}
