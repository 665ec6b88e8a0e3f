#pragma once

#include <juce_core/juce_core.h>

namespace velmora::test
{
    /** A temporary folder of damaged audio files, each a small case of a fault that once reached the
        speakers or ended the program, removed with the object:

        - copied from the tests' data folder ("audio-files"): "seven-channels.flac", a stereo FLAC of 0.3 s
          of noise whose header (STREAMINFO) says 7 channels, and two files a fuzzer found,
          "header-seven-channels-fuzzed.flac" and "decoder-never-ends.flac"
        - "spin.wav", "spin.aiff": 16-bit PCM that announces 3,000 channels over 10 frames, one frame
          more than the framework's WAV and AIFF readers buffer
        - "nan.wav", "inf.wav", "huge.wav", "noise-float.wav": 32-bit float WAVs of NaN, +inf, 1e30 and
          random bytes, 1 s of stereo at 48 kHz
    */
    class DamagedAudioFiles
    {
    public:
        /** Writes the files; testData is the tests' data folder. */
        explicit DamagedAudioFiles (const juce::File& testData);
        ~DamagedAudioFiles();

        static juce::StringArray getNames();
        juce::File get (const juce::String& name) const     { return folder.getChildFile (name); }

        /** Writes a float WAV (format 3) of two channels at 48 kHz from these bytes, one sample each. */
        static void writeFloatWav (const juce::File&, const juce::MemoryBlock& samples, int bitsPerSample = 32);

        /** Writes a 16-bit PCM WAV or AIFF (by the extension) of silence with that header. */
        static void writePcm (const juce::File&, int numChannels, int bitsPerSample, int numFrames);

        const juce::File folder;
    };
}
