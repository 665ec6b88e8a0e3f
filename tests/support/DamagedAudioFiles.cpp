/*
 * Builds small audio files byte by byte, with channel counts, rates and samples that ordinary
 * recordings do not have, and copies others from the tests' data folder. The constructor makes a
 * fresh folder and fills it, while the static writers put a file wherever the caller asks. WAVs go
 * through writeWav and AIFFs through writeAiff, which store the numbers they are given without
 * judging them. A FLAC that changes its channel count is spliced from two encodings made in
 * memory. The folder is deleted with the object, so its files must not be needed after that.
 */
#include "support/DamagedAudioFiles.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <cstring>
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
            // Bytes in one frame across its channels: 3000 channels of 16 bits give 6000, which
            // still fits the header's 16-bit field.
            const auto blockAlign = numChannels * bitsPerSample / 8;
            juce::MemoryOutputStream out;
            out.write ("RIFF", 4);
            // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format
            // chunk and 8 for the head of the data chunk make 36, so an empty block gives a
            // 44-byte file.
            out.writeInt (36 + (int) data.getSize());
            out.write ("WAVEfmt ", 8);
            out.writeInt (16);
            out.writeShort ((short) format);
            out.writeShort ((short) numChannels);
            out.writeInt ((int) sampleRate);
            // Unsigned arithmetic lets the product wrap: 2147483647 Hz with 4-byte frames is
            // stored as 4294967292.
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
            // The extended number holds an exponent biased by 16383 and a 64-bit mantissa whose
            // leading 1 is written out. For 48000 the exponent is 15, stored as 16398, and the
            // mantissa is 48000 / 32768 = 1.46484375, scaled by 2^63.
            const auto exponent = (int) std::floor (std::log2 (sampleRate));
            juce::MemoryOutputStream comm;
            comm.writeShortBigEndian ((short) numChannels);
            comm.writeIntBigEndian (numFrames);
            comm.writeShortBigEndian ((short) bitsPerSample);
            comm.writeShortBigEndian ((short) (16383 + exponent));
            // The scaled mantissa is 2^63 or more, too large for a signed 64-bit integer, so it is
            // converted to unsigned first and then keeps its bits.
            comm.writeInt64BigEndian ((juce::int64) (juce::uint64) (sampleRate / std::pow (2.0, exponent) * std::pow (2.0, 63)));

            juce::MemoryOutputStream body;
            body.write ("AIFFCOMM", 8);
            body.writeIntBigEndian ((int) comm.getDataSize());
            body << comm.getMemoryBlock();
            body.write ("SSND", 4);
            // The extra 8 bytes are the offset and block size, both zero, that stand before the
            // samples.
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

        /** A FLAC file of one second at 0.5, its frames of a fixed size. */
        juce::MemoryBlock encodeFlac (int numChannels)
        {
            juce::AudioBuffer<float> content (numChannels, rate);
            content.clear();

            for (int ch = 0; ch < numChannels; ++ch)
                juce::FloatVectorOperations::fill (content.getWritePointer (ch), 0.5f, rate);

            // The writer and its stream end with the inner block, which completes the encoded data
            // before it is returned.
            juce::MemoryBlock encoded;
            {
                auto* out = new juce::MemoryOutputStream (encoded, false);
                std::unique_ptr<juce::AudioFormatWriter> writer (juce::FlacAudioFormat().createWriterFor (out, rate, (unsigned int) numChannels, 16, {}, 0));

                if (writer == nullptr)
                {
                    // A writer that was created owns the stream; when none was, the stream is
                    // still ours to delete.
                    delete out;
                    return {};
                }

                writer->writeFromAudioSampleBuffer (content, 0, rate);
            }

            return encoded;
        }

        /** Where the frames of an encoded FLAC file begin: after "fLaC" and its metadata blocks, each
            frame at a sync code of a fixed block size (the bytes FF F8), which a constant signal's
            frames hold nowhere else. */
        juce::Array<int> findFlacFrames (const juce::MemoryBlock& flac)
        {
            const auto* bytes = static_cast<const juce::uint8*> (flac.getData());
            const auto size = (int) flac.getSize();
            juce::Array<int> frames;

            if (size < 8 || std::memcmp (bytes, "fLaC", 4) != 0)
                return frames;

            auto position = 4;

            for (bool last = false; ! last && position + 4 <= size;)
            {
                // The top bit of a block's first byte marks the last metadata block, and the next
                // three bytes are its length, high byte first. A 34-byte block at position 4 moves
                // the position to 42.
                last = (bytes[position] & 0x80) != 0;
                position += 4 + ((bytes[position + 1] << 16) | (bytes[position + 2] << 8) | bytes[position + 3]);
            }

            // A metadata length that points past the end leaves position beyond size, so no frame
            // is reported.
            for (; position + 1 < size; ++position)
                if (bytes[position] == 0xff && bytes[position + 1] == 0xf8)
                    frames.add (position);

            return frames;
        }

        // The count is of samples over both channels, so one second of stereo at 48 kHz takes
        // 96000 values, or 384000 bytes.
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

        // Ten frames of 3000 channels at 2 bytes each make 60000 bytes of real samples, so the
        // data matches what the header announces.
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
        // The fixed seed gives the same noise in each run, so a failure can be repeated. Random
        // bits read as floats can be NaN or infinite as well as very large.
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
        // These names must stay in step with the files the constructor copies and writes, since
        // nothing else ties the two together.
        return { "seven-channels.flac", "header-seven-channels-fuzzed.flac", "decoder-never-ends.flac", "spin.wav", "spin.aiff",
                 "nan.wav", "inf.wav", "huge.wav", "noise-float.wav", "ogg-rate-4g.ogg", "ogg-rate-2g.ogg",
                 "rate-2g-stereo.wav", "rate-2g-mono.wav", "rate-100m.wav", "rate-25m.wav" };
    }

    void DamagedAudioFiles::writeFloatWav (const juce::File& file, const juce::MemoryBlock& samples, int bitsPerSample)
    {
        // The sample width changes the header alone; the bytes are written as they come, so the
        // caller must lay them out to match it.
        writeWav (file, 3, 2, bitsPerSample, samples);
    }

    void DamagedAudioFiles::writePcm (const juce::File& file, int numChannels, int bitsPerSample, int numFrames, double sampleRate)
    {
        // The block is zero-filled, and zero is silence in signed 16-bit PCM. Both formats can
        // share it because zeros read the same in either byte order.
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

    // Joins the start of a mono file to the frames of a stereo one. The mono metadata stays in
    // front, so a decoder learns of the second channel from the frame headers alone.
    bool DamagedAudioFiles::writeFlacTurningStereo (const juce::File& file, int numMonoFrames)
    {
        const auto mono = encodeFlac (1), stereo = encodeFlac (2);
        const auto monoFrames = findFlacFrames (mono), stereoFrames = findFlacFrames (stereo);

        // The cut needs a mono frame after the last one kept. One second in frames of 4096 samples
        // gives 12 frames, so numMonoFrames may be 11 at most.
        if (monoFrames.size() <= numMonoFrames || stereoFrames.isEmpty())
            return false;

        juce::MemoryOutputStream out;
        // The offset of frame numMonoFrames is also the length of everything before it: with 2,
        // the metadata and frames 0 and 1 are copied.
        out.write (mono.getData(), (size_t) monoFrames[numMonoFrames]);
        out.write (static_cast<const char*> (stereo.getData()) + stereoFrames[0], stereo.getSize() - (size_t) stereoFrames[0]);
        return file.replaceWithData (out.getData(), out.getDataSize());
    }
}
