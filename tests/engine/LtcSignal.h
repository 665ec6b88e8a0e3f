#pragma once

#include "engine/LTCreader.h"

#include <ltc.h>

#include <cstring>
#include <vector>

namespace velmora::test
{
    /** How a run of frames goes out: its times counting up or down, and its audio played forwards or
        backwards (as a tape played in reverse gives it). */
    enum class Play { forwards, countingDown, reversed };

    /** Linear timecode as a float signal, made with libltc's encoder, starting at the given time. */
    inline std::vector<float> encodeTimecode (int hours, int minutes, int seconds, int frame, int numFrames, double fps,
                                              double sampleRate = 48000.0, Play play = Play::forwards)
    {
        auto* encoder = ltc_encoder_create (sampleRate, fps, fps == 25.0 ? LTC_TV_625_50 : LTC_TV_525_60, 0);

        SMPTETimecode start {};
        std::strcpy (start.timezone, "+0000");
        start.hours = (unsigned char) hours;
        start.mins = (unsigned char) minutes;
        start.secs = (unsigned char) seconds;
        start.frame = (unsigned char) frame;
        ltc_encoder_set_timecode (encoder, &start);

        std::vector<float> signal;
        std::vector<ltcsnd_sample_t> frameSamples (ltc_encoder_get_buffersize (encoder));

        for (int i = 0; i < numFrames; ++i)
        {
            if (play == Play::reversed)
                ltc_encoder_encode_reversed_frame (encoder);
            else
                ltc_encoder_encode_frame (encoder);

            const auto n = ltc_encoder_copy_buffer (encoder, frameSamples.data());

            for (int s = 0; s < n; ++s)
                signal.push_back (((float) frameSamples[(size_t) s] - 128.0f) / 128.0f);

            if (play == Play::forwards)
                ltc_encoder_inc_timecode (encoder);
            else
                ltc_encoder_dec_timecode (encoder);
        }

        ltc_encoder_free (encoder);
        return signal;
    }

    /** Keeps the text of every timecode delivered, in the order of delivery. */
    struct RecordingTimecodeListener  : public LTCreader::Listener
    {
        void timecodeReceived (const LTCreader::Timecode& tc) override
        {
            received.add (LTCreader::timecodeToString (tc));
        }

        juce::StringArray received;
    };
}
