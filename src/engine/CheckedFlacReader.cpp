/*
 * Decodes FLAC through libFLAC and refuses frames whose channel count differs from the header's.
 * The constructor reads the header, counts the frames if no length is given, and decodes the first
 * frame; a failure leaves its text in problem, which the opener checks before using the reader.
 * Later, readSamples() has decodeFrom() fetch the frame holding a sample, libFLAC calls back into
 * Callbacks::write, and takeFrame() stores the single frame that reads copy from. The callbacks
 * run inside the decoder calls and change the reader's fields, so calls must not overlap.
 */
#include "engine/CheckedFlacReader.h"
#include "engine/BoundedAudioFileReader.h"

#include <FLAC/stream_decoder.h>

#include <limits>

namespace
{
    const char* const flacFormatName = "FLAC file";
}

//==============================================================================
/** The library's decoder, owned. */
struct CheckedFlacReader::Decoder
{
    Decoder() : get (FLAC__stream_decoder_new()) {}
    ~Decoder()                  { if (get != nullptr) FLAC__stream_decoder_delete (get); }

    FLAC__StreamDecoder* const get;
};

//==============================================================================
struct CheckedFlacReader::Callbacks
{
    static CheckedFlacReader& reader (void* client)     { return *static_cast<CheckedFlacReader*> (client); }

    static FLAC__StreamDecoderReadStatus read (const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* bytes, void* client)
    {
        // A read that brings nothing is the end: the decoder would otherwise ask again for ever.
        const auto wanted = (int) juce::jmin (*bytes, (size_t) std::numeric_limits<int>::max());
        const auto got = reader (client).input->read (buffer, wanted);
        *bytes = (size_t) juce::jmax (0, got);

        // A failed read is kept apart from the end of the file: an abort makes decodeFrom() fail,
        // while an end of stream lets readSamples() fill up with silence.
        if (got < 0)
            return FLAC__STREAM_DECODER_READ_STATUS_ABORT;

        return got == 0 ? FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM : FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
    }

    static FLAC__StreamDecoderSeekStatus seek (const FLAC__StreamDecoder*, FLAC__uint64 offset, void* client)
    {
        auto& input = *reader (client).input;
        const auto length = input.getTotalLength();

        // The negative length must be ruled out first, since the cast would turn -1 into a huge
        // limit. An offset equal to the length is allowed.
        if (length < 0 || offset > (FLAC__uint64) length)
            return FLAC__STREAM_DECODER_SEEK_STATUS_ERROR;

        return input.setPosition ((juce::int64) offset) ? FLAC__STREAM_DECODER_SEEK_STATUS_OK : FLAC__STREAM_DECODER_SEEK_STATUS_ERROR;
    }

    static FLAC__StreamDecoderTellStatus tell (const FLAC__StreamDecoder*, FLAC__uint64* offset, void* client)
    {
        const auto position = reader (client).input->getPosition();

        if (position < 0)
            return FLAC__STREAM_DECODER_TELL_STATUS_ERROR;

        *offset = (FLAC__uint64) position;
        return FLAC__STREAM_DECODER_TELL_STATUS_OK;
    }

    static FLAC__StreamDecoderLengthStatus length (const FLAC__StreamDecoder*, FLAC__uint64* streamLength, void* client)
    {
        const auto total = reader (client).input->getTotalLength();

        if (total < 0)
            return FLAC__STREAM_DECODER_LENGTH_STATUS_UNSUPPORTED;

        *streamLength = (FLAC__uint64) total;
        return FLAC__STREAM_DECODER_LENGTH_STATUS_OK;
    }

    static FLAC__bool eof (const FLAC__StreamDecoder*, void* client)
    {
        return reader (client).input->isExhausted();
    }

    static FLAC__StreamDecoderWriteStatus write (const FLAC__StreamDecoder*, const FLAC__Frame* frame, const FLAC__int32* const buffer[], void* client)
    {
        auto& r = reader (client);

        // While counting, no samples are stored and channels are not compared; decodeFrom (0) in
        // the constructor does that afterwards. For a file of 1000 bytes the count stops once it
        // passes 4,096,000 samples.
        if (r.countingOnly)
        {
            // Bounded as any compressed file's length is, so counting a damaged file's frames ends.
            r.lengthInSamples += frame->header.blocksize;
            return r.lengthInSamples > r.input->getTotalLength() * BoundedAudioFileReader::maxCompressedFramesPerByte ? FLAC__STREAM_DECODER_WRITE_STATUS_ABORT
                                                                                   : FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
        }

        // The decoder hands over only as many channels as the frame holds.
        if (frame->header.channels != r.numChannels)
        {
            // With 2 channels in the header and 1 in the frame, takeFrame() would read a channel
            // pointer that the decoder did not supply. The flag is not cleared again here, so
            // later calls of decodeFrom() fail as well.
            r.damagedFrame = true;
            r.frameChannels = frame->header.channels;
            return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
        }

        r.takeFrame ((int) frame->header.blocksize, frame->header.bits_per_sample, buffer);
        return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
    }

    static void metadata (const FLAC__StreamDecoder*, const FLAC__StreamMetadata* block, void* client)
    {
        auto& r = reader (client);

        // Other block types end the test before the increment, so only STREAMINFO blocks are
        // counted. The first one sets the fields; a further one just raises the count, which
        // openStream() then rejects.
        if (block->type != FLAC__METADATA_TYPE_STREAMINFO || ++r.numStreamInfos > 1)
            return;

        const auto& info = block->data.stream_info;
        r.sampleRate = info.sample_rate;
        r.bitsPerSample = info.bits_per_sample;
        r.numChannels = info.channels;
        r.lengthInSamples = (juce::int64) info.total_samples;
    }

    static void error (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void*)
    {
        // Lost sync and damaged frames: the decoder goes on at the next frame it finds.
    }
};

//==============================================================================
CheckedFlacReader::CheckedFlacReader (juce::InputStream* in)
    : AudioFormatReader (in, flacFormatName)
{
    usesFloatingPointData = false;

    // The constructor cannot return a failure, so openStream() has already put the reason in
    // problem.
    if (! openStream())
        return;

    if (lengthInSamples == 0)
        countLength();

    // The first frame shows what the audio holds, before anyone reads it.
    if (lengthInSamples > 0 && ! decodeFrom (0))
        problem = damagedFrame ? "the file's header says " + juce::String (numChannels) + " channels, but its audio holds " + juce::String (frameChannels)
                               : "the file's first frame cannot be decoded";
}

CheckedFlacReader::~CheckedFlacReader() = default;

// Leaves the decoder just behind the metadata, with rate, bits, channels and length filled in by
// the metadata callback during the call.
bool CheckedFlacReader::openStream()
{
    decoder = std::make_unique<Decoder>();

    if (decoder->get == nullptr
         || FLAC__stream_decoder_init_stream (decoder->get, Callbacks::read, Callbacks::seek, Callbacks::tell, Callbacks::length, Callbacks::eof,
                                              Callbacks::write, Callbacks::metadata, Callbacks::error, this) != FLAC__STREAM_DECODER_INIT_STATUS_OK)
    {
        problem = "the file is not a readable FLAC file";
        return false;
    }

    // Another STREAMINFO later in the header is damage: the framework's reader would have taken it.
    if (! FLAC__stream_decoder_process_until_end_of_metadata (decoder->get) || numStreamInfos != 1
         || numChannels == 0 || numChannels > maxFlacChannels || sampleRate <= 0.0 || bitsPerSample == 0)
    {
        problem = "the file's FLAC header is damaged";
        return false;
    }

    return true;
}

void CheckedFlacReader::countLength()
{
    // The header gives no length: the frames are counted once, as the framework's reader does.
    countingOnly = true;
    FLAC__stream_decoder_process_until_end_of_stream (decoder->get);
    countingOnly = false;

    const auto counted = lengthInSamples;
    // The reset goes back to the start and the header is read again, so its STREAMINFO must count
    // as the first once more. That reading sets lengthInSamples to the header's 0, which is why
    // the count is saved before and put back after.
    numStreamInfos = 0;

    if (! FLAC__stream_decoder_reset (decoder->get) || ! FLAC__stream_decoder_process_until_end_of_metadata (decoder->get))
    {
        // The zero length also keeps the constructor from trying the first frame, whose failure
        // would replace this text.
        problem = "the file's FLAC header is damaged";
        lengthInSamples = 0;
        return;
    }

    lengthInSamples = counted;
}

void CheckedFlacReader::takeFrame (int length, unsigned int bits, const int* const* channels)
{
    // Samples are moved to the top of 32 bits, as the framework expects of integer readers: at 16
    // bits the shift is 16, so 1 becomes 65536 and -1 becomes -65536. The shift is done unsigned
    // because shifting a negative int left is undefined before C++20.
    const auto shift = 32 - (int) juce::jlimit (1u, 32u, bits);
    frame.resize (numChannels);

    for (unsigned int ch = 0; ch < numChannels; ++ch)
    {
        // The storage only grows: a frame of 1000 samples after one of 4096 leaves old samples
        // behind it, so reads must go by frameLength and not by the vector's size.
        auto& samples = frame[ch];

        if ((int) samples.size() < length)
            samples.resize ((size_t) length);

        for (int i = 0; i < length; ++i)
            samples[(size_t) i] = (int) ((juce::uint32) channels[ch][i] << shift);
    }

    frameStart = nextFrameStart;
    frameLength = length;
}

bool CheckedFlacReader::decodeFrom (juce::int64 sample)
{
    // Worked out before frameLength is cleared below. With a frame at 0 of 4096 samples held,
    // asking for 4096 decodes on, while asking for 5000 seeks. Clearing the length drops the old
    // frame, so a failed decode leaves nothing to copy from.
    const auto followsOn = frameLength > 0 && sample == frameStart + frameLength;
    nextFrameStart = sample;
    frameLength = 0;

    // Decoding on from the last frame needs no seek; any other place does, and its frame then begins
    // at the sample asked for.
    const auto ok = followsOn ? FLAC__stream_decoder_process_single (decoder->get) != 0
                              : FLAC__stream_decoder_seek_absolute (decoder->get, (FLAC__uint64) sample) != 0;

    if (! ok || damagedFrame)
        return false;

    // Success without a frame is accepted only at the end of the stream; readSamples() recognises
    // that by the zero frameLength.
    return frameLength > 0 || FLAC__stream_decoder_get_state (decoder->get) == FLAC__STREAM_DECODER_END_OF_STREAM;
}

bool CheckedFlacReader::readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                                     juce::int64 startSampleInFile, int numSamples)
{
    // Zeroes what lies past the file's length and shortens numSamples to match. A start beyond the
    // end makes it negative, so the loop is skipped and clearRest() needs its lower limit of 0.
    clearSamplesBeyondAvailableLength (destChannels, numDestChannels, startOffsetInDestBuffer, startSampleInFile, numSamples, lengthInSamples);

    auto clearRest = [&]
    {
        for (int ch = 0; ch < numDestChannels; ++ch)
            if (destChannels[ch] != nullptr)
                juce::zeromem (destChannels[ch] + startOffsetInDestBuffer, sizeof (int) * (size_t) juce::jmax (0, numSamples));
    };

    while (numSamples > 0)
    {
        const auto inFrame = startSampleInFile >= frameStart && startSampleInFile < frameStart + frameLength;

        if (! inFrame)
        {
            // Each turn decodes a frame or ends: a read never goes round without getting further.
            if (failed || ! decodeFrom (startSampleInFile))
            {
                // Once set, this makes later reads that need a new frame fail at once, without
                // asking the decoder again.
                failed = true;
                clearRest();
                return false;
            }

            if (frameLength == 0)
                break;

            continue;
        }

        const auto offset = (size_t) (startSampleInFile - frameStart);
        // With a frame at 4096 of 4096 samples, a read of 500 from 8000 takes 192 at offset 3904;
        // the next turn decodes the frame at 8192 for the other 308.
        const auto count = (int) juce::jmin ((juce::int64) numSamples, frameStart + frameLength - startSampleInFile);

        for (int ch = 0; ch < numDestChannels; ++ch)
        {
            if (destChannels[ch] == nullptr)
                continue;

            // Destination channels the file does not have are silenced, such as the second one
            // when a mono file is read into two.
            if (ch < (int) numChannels)
                std::copy_n (frame[(size_t) ch].data() + offset, count, destChannels[ch] + startOffsetInDestBuffer);
            else
                juce::zeromem (destChannels[ch] + startOffsetInDestBuffer, sizeof (int) * (size_t) count);
        }

        startSampleInFile += count;
        startOffsetInDestBuffer += count;
        numSamples -= count;
    }

    // The file's audio ended before the length its header gave: the rest is silence.
    clearRest();
    return true;
}
