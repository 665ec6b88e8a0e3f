/*
 * Gives tests real audio files with known content. The constructor makes a temporary folder,
 * write() renders a generator function into a buffer and encodes it there at the object's sample
 * rate, and the destructor deletes the folder, so the returned files are usable only while the
 * object lives.
 */
#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>

namespace velmora::test
{
    using SampleGenerator = std::function<float (int channel, int sample)>;

    /** A folder of generated audio files, removed with the object. */
    class TestAudioFiles
    {
    public:
        explicit TestAudioFiles (double rate) : sampleRate (rate)  { folder.createDirectory(); }
        ~TestAudioFiles()    { folder.deleteRecursively(); }

        /** Writes numSamples of the generator's signal with the format of the extension; an empty
            file object when the format cannot write it. */
        juce::File write (const juce::String& name, int numChannels, int numSamples, const SampleGenerator& generator)
        {
            const auto file = folder.getChildFile (name);
            std::unique_ptr<juce::AudioFormat> format;

            /* Any extension other than these three, not just "ogg", ends up as Ogg Vorbis. */
            if (file.hasFileExtension ("wav"))       format = std::make_unique<juce::WavAudioFormat>();
            else if (file.hasFileExtension ("aiff")) format = std::make_unique<juce::AiffAudioFormat>();
            else if (file.hasFileExtension ("flac")) format = std::make_unique<juce::FlacAudioFormat>();
            else                                     format = std::make_unique<juce::OggVorbisAudioFormat>();

            juce::AudioBuffer<float> content (numChannels, numSamples);

            /* The generator runs through one whole channel before the next, which matters if it
               keeps state: two channels of three samples are asked for as (0, 0), (0, 1), (0, 2),
               (1, 0) and so on. */
            for (int c = 0; c < numChannels; ++c)
                for (int s = 0; s < numSamples; ++s)
                    content.setSample (c, s, generator (c, s));

            /* FileOutputStream opens an existing file at its end, so each name should be written
               once per object. */
            auto stream = std::make_unique<juce::FileOutputStream> (file);
            std::unique_ptr<juce::AudioFormatWriter> writer (format->createWriterFor (stream.get(), sampleRate, (unsigned int) numChannels,
                                                                                      file.hasFileExtension ("ogg") ? 16 : 24, {},
                                                                                      file.hasFileExtension ("ogg") ? 8 : 0));
            /* Without a writer the stream still belongs to the unique_ptr above, which closes it. */
            if (writer == nullptr)
                return {};

            /* The writer now owns the stream and deletes it; keeping it here too would delete it
               twice. The writer goes when write() returns, so the caller gets a finished, closed
               file. */
            stream.release();
            writer->writeFromAudioSampleBuffer (content, 0, numSamples);
            return file;
        }

        const double sampleRate;
        /* The random part keeps test programs running at the same time out of each other's
           folders. */
        const juce::File folder { juce::File::getSpecialLocation (juce::File::tempDirectory)
                                     .getChildFile ("velmora-audio-cue-test-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64())) };
    };
}
