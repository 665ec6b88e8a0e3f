#pragma once

#include "engine/LTCreader.h"

#include <ltc.h>

#include <cstring>
#include <vector>

namespace velmora::test
{
    /** Linear timecode as a float signal, made with libltc's encoder, starting at the given time. */
    inline std::vector<float> encodeTimecode (int hours, int minutes, int seconds, int frame, int numFrames, double fps,
                                              double sampleRate = 48000.0)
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
            ltc_encoder_encode_frame (encoder);
            const auto n = ltc_encoder_copy_buffer (encoder, frameSamples.data());

            for (int s = 0; s < n; ++s)
                signal.push_back (((float) frameSamples[(size_t) s] - 128.0f) / 128.0f);

            ltc_encoder_inc_timecode (encoder);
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
