#include "engine/BoundedAudioFileReader.h"
#include "engine/CheckedFlacReader.h"
#include "engine/RegularFile.h"

#include <cerrno>
#include <cstring>

namespace
{
    /** The formats that hold each frame in a fixed number of bytes, as the header's sample size says. */
    bool isUncompressed (const juce::AudioFormatReader& reader)
    {
        return reader.getFormatName() == "WAV file" || reader.getFormatName() == "AIFF file";
    }

    /** A rate in whole hertz where it is one, as headers give them. */
    juce::String describeRate (double rate)
    {
        return rate == std::floor (rate) && rate < 1.0e15 ? juce::String ((juce::int64) rate) : juce::String (rate);
    }

    /** What in the header keeps a cue from playing the file; empty when nothing does. */
    juce::String findHeaderProblem (const juce::AudioFormatReader& reader)
    {
        using Bounds = BoundedAudioFileReader;

        if (! std::isfinite (reader.sampleRate) || reader.sampleRate <= 0.0)
            return "the file has no sample rate";

        // Refused before anything is sized from it (see maxSampleRate).
        if (reader.sampleRate > Bounds::maxSampleRate)
            return "the file's sample rate of " + describeRate (reader.sampleRate) + " Hz is above the "
                    + describeRate (Bounds::maxSampleRate) + " Hz an audio cue plays at most";

        // The framework's readers give whole hertz, but a format registered with a player may not.
        if (reader.sampleRate < Bounds::minSampleRate)
            return "the file's sample rate of " + describeRate (reader.sampleRate) + " Hz is below the "
                    + describeRate (Bounds::minSampleRate) + " Hz an audio cue plays at least";

        if (reader.numChannels == 0)
            return "the file has no channels";

        if (reader.numChannels > Bounds::maxChannels)
            return "the file has " + juce::String (reader.numChannels) + " channels; an audio cue plays at most " + juce::String (Bounds::maxChannels);

        // With the channels bounded, this bounds a frame too: 16 samples of 8 bytes at most.
        if (reader.bitsPerSample == 0 || reader.bitsPerSample > Bounds::maxBitsPerSample)
            return "the file's samples of " + juce::String (reader.bitsPerSample) + " bits are no size an audio cue reads";

        // The decoders of the compressed formats give floats whatever size they name.
        if (isUncompressed (reader) && reader.usesFloatingPointData && reader.bitsPerSample != 32 && reader.bitsPerSample != 64)
            return "the file's floating-point samples are " + juce::String (reader.bitsPerSample) + " bits, neither 32 nor 64";

        return {};
    }

    /** Whether an open failed for want of a file descriptor, of the process or of the system. */
    bool isOutOfDescriptors (const juce::Result& status)
    {
        const auto message = status.getErrorMessage();
        return message == juce::String (std::strerror (EMFILE)) || message == juce::String (std::strerror (ENFILE));
    }

    /** The frames the file's size can hold: a fixed number of bytes each in the uncompressed formats,
        generously many per byte in the others. */
    juce::int64 maxFramesFor (const juce::AudioFormatReader& reader, juce::int64 fileBytes)
    {
        const auto frameBytes = (juce::int64) reader.numChannels * juce::jmax (1, (int) reader.bitsPerSample / 8);
        return isUncompressed (reader) ? fileBytes / frameBytes : fileBytes * BoundedAudioFileReader::maxCompressedFramesPerByte;
    }
}

BoundedAudioFileReader::Opened BoundedAudioFileReader::open (juce::AudioFormatManager& formats, const juce::File& file)
{
    if (file == juce::File())
        return {};

    if (! RegularFile::exists (file))
        return { {}, file.exists() ? "the path names no regular file" : "the file is missing" };

    auto* format = formats.findFormatForFileExtension (file.getFileExtension());

    if (format == nullptr)
        return { {}, "no audio format reads files ending in \"" + file.getFileExtension() + "\"" };

    auto stream = std::make_unique<juce::FileInputStream> (file);

    if (stream->failedToOpen())
        return { {}, isOutOfDescriptors (stream->getStatus()) ? tooManyOpenFiles : "the file cannot be opened" };

    auto givenUp = std::make_shared<std::atomic<bool>> (false);
    auto input = std::make_unique<WatchedAudioFileReader::Input> (std::move (stream), givenUp);
    std::unique_ptr<juce::AudioFormatReader> reader;
    juce::String problem;

    if (dynamic_cast<juce::FlacAudioFormat*> (format) != nullptr)
    {
        auto flac = std::make_unique<CheckedFlacReader> (input.release());
        problem = flac->getProblem();

        if (problem.isEmpty())
            reader = std::move (flac);
    }
    else
    {
        reader.reset (format->createReaderFor (input.release(), true));
    }

    if (reader == nullptr)
        return { {}, problem.isNotEmpty() ? problem : "the file is not a readable " + format->getFormatName() };

    if (problem = findHeaderProblem (*reader); problem.isNotEmpty())
        return { {}, problem };

    reader->lengthInSamples = juce::jlimit ((juce::int64) 0, maxFramesFor (*reader, juce::jmax ((juce::int64) 0, file.getSize())), reader->lengthInSamples);
    return { std::make_unique<WatchedAudioFileReader> (std::move (reader), std::move (givenUp)), {} };
}
