#include "engine/BoundedAudioFileReader.h"
#include "engine/CheckedFlacReader.h"
#include "engine/RegularFile.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace
{
    const char* const cannotOpen = "the file cannot be opened";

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

        if (reader.bitsPerSample == 0 || reader.bitsPerSample > Bounds::maxBitsPerSample)
            return "the file's samples of " + juce::String (reader.bitsPerSample) + " bits are no size an audio cue reads";

        // The decoders of the compressed formats give floats whatever size they name, a frame at a time.
        if (! isUncompressed (reader))
            return {};

        if (reader.usesFloatingPointData && reader.bitsPerSample != 32 && reader.bitsPerSample != 64)
            return "the file's floating-point samples are " + juce::String (reader.bitsPerSample) + " bits, neither 32 nor 64";

        // Counted as the framework's readers count a frame.
        if (const auto frameBytes = (juce::uint64) reader.numChannels * reader.bitsPerSample / 8; frameBytes > Bounds::maxUncompressedFrameBytes)
            return "the file's frames of " + juce::String (reader.numChannels) + " channels of " + juce::String (reader.bitsPerSample) + " bits are "
                    + juce::String (frameBytes) + " bytes, more than the " + juce::String (Bounds::maxUncompressedFrameBytes) + " bytes an audio cue reads at once";

        return {};
    }

    /** The cause, in words for the user, of an error the system reported; empty for an error of no
        cause named here. */
    juce::String describeError (int error)
    {
        switch (error)
        {
            case ENOENT: case ENOTDIR:  return BoundedAudioFileReader::fileMissing;
            case EACCES: case EPERM:    return BoundedAudioFileReader::noPermission;
            case EMFILE: case ENFILE:   return BoundedAudioFileReader::tooManyOpenFiles;
            default:                    return {};
        }
    }

    /** The cause of an error that a call on the file reported; the framework keeps only its words. */
    juce::String describeError (const juce::Result& status)
    {
        if (status.wasOk())
            return {};

        for (const auto error : { ENOENT, ENOTDIR, EACCES, EPERM, EMFILE, ENFILE })
            if (status.getErrorMessage() == juce::String (std::strerror (error)))
                return describeError (error);

        return {};
    }

    /** Why a call on the file failed, as the system reports it: the call's own error where it has a
        cause named here (no permission, no descriptor free), else what the path shows now (the file
        gone, renamed or its drive away; no permission to look; no regular file), else the call's
        error in the system's words after whatFailed, else, when the call reported no error at all,
        the reason the caller gives (the file's content). A decoder that fails on a file renamed away
        reports no error of its own, which is why the path is looked at. */
    juce::String describeFailure (const juce::File& file, const juce::Result& status, const juce::String& whatFailed,
                                  const juce::String& otherwise)
    {
        if (auto cause = describeError (status); cause.isNotEmpty())
            return cause;

        struct stat info {};

        if (::stat (file.getFullPathName().toRawUTF8(), &info) != 0)
        {
            const auto error = errno;
            const auto cause = describeError (error);
            return cause.isNotEmpty() ? cause : whatFailed + ": " + juce::String (std::strerror (error));
        }

        if (! S_ISREG (info.st_mode))
            return BoundedAudioFileReader::noRegularFile;

        return status.failed() ? whatFailed + ": " + status.getErrorMessage() : otherwise;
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
        return { {}, describeFailure (file, juce::Result::ok(), cannotOpen, noRegularFile) };

    auto* format = formats.findFormatForFileExtension (file.getFileExtension());

    if (format == nullptr)
        return { {}, "no audio format reads files ending in \"" + file.getFileExtension() + "\"" };

    auto stream = std::make_unique<juce::FileInputStream> (file);

    if (stream->failedToOpen())
        return { {}, describeFailure (file, stream->getStatus(), cannotOpen, cannotOpen) };

    // The stream lives as long as the reader's helper, which alone reads it and calls this.
    auto describeFailedRead = [file, fileStream = stream.get()]
    {
        return describeFailure (file, fileStream->getStatus(), "reading the file failed", "reading the file failed: it is damaged");
    };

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
    return { std::make_unique<WatchedAudioFileReader> (std::move (reader), std::move (givenUp), WatchedAudioFileReader::defaultDeadlineMs,
                                                       std::move (describeFailedRead)),
             {} };
}
