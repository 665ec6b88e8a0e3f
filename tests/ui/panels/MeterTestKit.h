#pragma once

#include "app/AppGlobals.h"
#include "processors/MeterSource.h"
#include "ui/panels/MeterUpdater.h"

#include <gtest/gtest.h>

namespace metertest
{
    /** The program's one meter updater for the length of a test; ticks are driven by the test. */
    struct ScopedMeterUpdater
    {
        ScopedMeterUpdater()
        {
            jassert (meterUpdater == nullptr);
            meterUpdater = &updater;
        }

        ~ScopedMeterUpdater()    { meterUpdater = nullptr; }

        void tick (int times = 1)
        {
            for (int i = 0; i < times; ++i)
                updater.timerCallback();
        }

        MeterUpdater updater;
    };

    /** One audio block of that constant level on every channel, as the audio thread measures it. */
    inline juce::AudioBuffer<float> block (int channels, float level)
    {
        juce::AudioBuffer<float> buffer (channels, 64);

        if (level == 0.0f)
            buffer.clear();
        else
            for (int c = 0; c < channels; ++c)
                juce::FloatVectorOperations::fill (buffer.getWritePointer (c), level, 64);

        return buffer;
    }
}
