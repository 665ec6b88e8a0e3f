#include "support/DamagedAudioFiles.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <limits>

namespace velmora::test
{
    namespace
    {
        constexpr int rate = 48000;

        /** A RIFF WAVE file with a plain 16-byte format chunk. */
        void writeWav (const juce::File& file, int format, int numChannels, int bitsPerSample, const juce::MemoryBlock& data,
                       juce::uint32 sampleRate = rate)
        {
            const auto blockAlign = numChannels * bitsPerSample / 8;
            juce::MemoryOutputStream out;
            out.write ("RIFF", 4);
            out.writeInt (36 + (int) data.getSize());
            out.write ("WAVEfmt ", 8);
            out.writeInt (16);
            out.writeShort ((short) format);
            out.writeShort ((short) numChannels);
            out.writeInt ((int) sampleRate);
            out.writeInt ((int) (sampleRate * (juce::uint32) blockAlign));
            out.writeShort ((short) blockAlign);
            out.writeShort ((short) bitsPerSample);
            out.write ("data", 4);
            out.writeInt ((int) data.getSize());
            out << data;
            file.replaceWithData (out.getData(), out.getDataSize());
        }

        /** An AIFF file: its COMM chunk with the rate as an 80-bit extended number, then the samples. */
        void writeAiff (const juce::File& file, int numChannels, int bitsPerSample, int numFrames, const juce::MemoryBlock& data,
                        double sampleRate = rate)
        {
            const auto exponent = (int) std::floor (std::log2 (sampleRate));
            juce::MemoryOutputStream comm;
            comm.writeShortBigEndian ((short) numChannels);
            comm.writeIntBigEndian (numFrames);
            comm.writeShortBigEndian ((short) bitsPerSample);
            comm.writeShortBigEndian ((short) (16383 + exponent));
            comm.writeInt64BigEndian ((juce::int64) (juce::uint64) (sampleRate / std::pow (2.0, exponent) * std::pow (2.0, 63)));

            juce::MemoryOutputStream body;
            body.write ("AIFFCOMM", 8);
            body.writeIntBigEndian ((int) comm.getDataSize());
            body << comm.getMemoryBlock();
            body.write ("SSND", 4);
            body.writeIntBigEndian (8 + (int) data.getSize());
            body.writeIntBigEndian (0);
            body.writeIntBigEndian (0);
            body << data;

            juce::MemoryOutputStream out;
            out.write ("FORM", 4);
            out.writeIntBigEndian ((int) body.getDataSize());
            out << body.getMemoryBlock();
            file.replaceWithData (out.getData(), out.getDataSize());
        }

        juce::MemoryBlock repeatedFloat (float value, int count)
        {
            juce::MemoryOutputStream out;

            for (int i = 0; i < count; ++i)
                out.writeFloat (value);

            return out.getMemoryBlock();
        }
    }

    DamagedAudioFiles::DamagedAudioFiles (const juce::File& testData)
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getChildFile ("velmora-damaged-audio-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64())))
    {
        folder.createDirectory();

        for (auto* kept : { "seven-channels.flac", "decoder-never-ends.flac", "header-seven-channels-fuzzed.flac", "ogg-rate-4g.ogg", "ogg-rate-2g.ogg" })
            testData.getChildFile ("audio-files").getChildFile (kept).copyFileTo (get (kept));

        writePcm (get ("spin.wav"), 3000, 16, 10);
        writePcm (get ("spin.aiff"), 3000, 16, 10);

        writeRateHeader (get ("rate-2g-stereo.wav"), 2, 2147483647u);
        writeRateHeader (get ("rate-2g-mono.wav"), 1, 2147483647u);
        writeRateHeader (get ("rate-100m.wav"), 2, 100000000u);
        writeRateHeader (get ("rate-25m.wav"), 2, 25000000u);

        const int numSamples = rate * 2;
        writeFloatWav (get ("nan.wav"), repeatedFloat (std::numeric_limits<float>::quiet_NaN(), numSamples));
        writeFloatWav (get ("inf.wav"), repeatedFloat (std::numeric_limits<float>::infinity(), numSamples));
        writeFloatWav (get ("huge.wav"), repeatedFloat (1.0e30f, numSamples));

        juce::MemoryBlock noise ((size_t) numSamples * 4);
        juce::Random random (6);
        random.fillBitsRandomly (noise.getData(), noise.getSize());
        writeFloatWav (get ("noise-float.wav"), noise);
    }

    DamagedAudioFiles::~DamagedAudioFiles()
    {
        folder.deleteRecursively();
    }

    juce::StringArray DamagedAudioFiles::getNames()
    {
        return { "seven-channels.flac", "header-seven-channels-fuzzed.flac", "decoder-never-ends.flac", "spin.wav", "spin.aiff",
                 "nan.wav", "inf.wav", "huge.wav", "noise-float.wav", "ogg-rate-4g.ogg", "ogg-rate-2g.ogg",
                 "rate-2g-stereo.wav", "rate-2g-mono.wav", "rate-100m.wav", "rate-25m.wav" };
    }

    void DamagedAudioFiles::writeFloatWav (const juce::File& file, const juce::MemoryBlock& samples, int bitsPerSample)
    {
        writeWav (file, 3, 2, bitsPerSample, samples);
    }

    void DamagedAudioFiles::writePcm (const juce::File& file, int numChannels, int bitsPerSample, int numFrames, double sampleRate)
    {
        juce::MemoryBlock silence ((size_t) numChannels * (size_t) bitsPerSample / 8 * (size_t) numFrames, true);

        if (file.hasFileExtension ("aiff"))
            writeAiff (file, numChannels, bitsPerSample, numFrames, silence, sampleRate);
        else
            writeWav (file, 1, numChannels, bitsPerSample, silence, (juce::uint32) sampleRate);
    }

    void DamagedAudioFiles::writeRateHeader (const juce::File& file, int numChannels, juce::uint32 sampleRate)
    {
        writeWav (file, 1, numChannels, 16, {}, sampleRate);
    }
}
