#pragma once

#include <juce_core/juce_core.h>

namespace velmora::test
{
    /** A temporary folder of damaged audio files, each a small case of a fault that once reached the
        speakers or ended the program, removed with the object:

        - copied from the tests' data folder ("audio-files"): "seven-channels.flac", a stereo FLAC of 0.3 s
          of noise whose header (STREAMINFO) says 7 channels, two files a fuzzer found,
          "header-seven-channels-fuzzed.flac" and "decoder-never-ends.flac", and "ogg-rate-4g.ogg" and
          "ogg-rate-2g.ogg", stereo Ogg Vorbis files whose identification header says 4,294,967,295 Hz
          and 2,147,483,647 Hz
        - "spin.wav", "spin.aiff": 16-bit PCM that announces 3,000 channels over 10 frames, one frame
          more than the framework's WAV and AIFF readers buffer
        - "nan.wav", "inf.wav", "huge.wav", "noise-float.wav": 32-bit float WAVs of NaN, +inf, 1e30 and
          random bytes, 1 s of stereo at 48 kHz
        - "rate-2g-stereo.wav", "rate-2g-mono.wav", "rate-100m.wav", "rate-25m.wav": 44-byte headers of
          16-bit PCM WAVs whose rate is 2,147,483,647 Hz (stereo and mono), 100 MHz and 25 MHz (stereo)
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

        /** Writes a PCM WAV or AIFF (by the extension) of silence with that header. */
        static void writePcm (const juce::File&, int numChannels, int bitsPerSample, int numFrames, double sampleRate = 48000.0);

        /** Writes the 44-byte header of a 16-bit PCM WAV with no samples, at that rate. */
        static void writeRateHeader (const juce::File&, int numChannels, juce::uint32 sampleRate);

        /** Writes a FLAC file of one second at 48 kHz whose header and first numMonoFrames frames (of
            4096 samples, at 0.5) are mono and whose further frames are stereo: it opens, and a read
            that reaches its first stereo frame fails. False when the frames were not found. */
        static bool writeFlacTurningStereo (const juce::File&, int numMonoFrames);

        const juce::File folder;
    };
}
