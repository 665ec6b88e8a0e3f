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

    enabled = shouldBeEnabled;

    if (shouldBeEnabled)
    {
        hasPreviousFrame = false;
        startTimer (timerIntervalMs);
    }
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
        ltc_decoder_write_float (decoder, buffer.getWritePointer (0), (size_t) buffer.getNumSamples(), 0);

        LTCFrameExt decoded;

        while (ltc_decoder_read (decoder, &decoded) > 0)
        {
            // A full queue means the message thread has stalled; newer frames are dropped.
            const auto scope = frameFifo.write (1);

            if (scope.blockSize1 > 0)
                frameSlots[(size_t) scope.startIndex1] = decoded.ltc;
        }
    }

    buffer.clear();
}

void LTCreader::timerCallback()
{
    for (;;)
    {
        LTCFrame frame;

        {
            const auto scope = frameFifo.read (1);

            if (scope.blockSize1 == 0)
                return;

            frame = frameSlots[(size_t) scope.startIndex1];
        }

        SMPTETimecode time {};
        ltc_frame_to_time (&time, &frame, 0);

        const auto follows = hasPreviousFrame && followsOn (previousFrame, time, frame.dfbit != 0);

        if (follows && ! previousHandedOn)
            handOn (previousFrame);

        if (follows)
            handOn (time);

        previousFrame = time;
        hasPreviousFrame = true;
        previousHandedOn = follows;
    }
}

void LTCreader::handOn (const SMPTETimecode& time)
{
    currentTimecode.hours = time.hours;
    currentTimecode.minutes = time.mins;
    currentTimecode.seconds = time.secs;
    currentTimecode.frames = time.frame;

    listeners.call ([this] (Listener& l) { l.timecodeReceived (currentTimecode); });
}
