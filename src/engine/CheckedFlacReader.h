#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>
#include <vector>

/**
    Reads a FLAC file for an audio cue, holding every frame to the channels its header announces.

    The framework's FLAC reader copies as many channels out of each decoded frame as the header
    (STREAMINFO) says, trusting the frame to hold them: a damaged header of 7 channels over frames of 2
    then has it copy from pointers the decoder never set, which ends the program when a seek lands in
    the middle of a frame. Its stream callbacks also answer a failed seek with a read that returns
    nothing yet never reports the end, which some damaged files turn into a decoder that never returns.

    This reader refuses, while it opens, a header that is damaged or does not match the first frame,
    and fails any later read that meets a frame of other channels; its callbacks end the decoding at the
    stream's end or at any error. Samples come as the framework's integer readers give them (32-bit,
    left-justified).

    One thread at a time, like any reader.
*/
class CheckedFlacReader  : public juce::AudioFormatReader
{
public:
    /** Takes the stream, reads the header and decodes the first frame. */
    explicit CheckedFlacReader (juce::InputStream*);
    ~CheckedFlacReader() override;

    /** Why the file cannot be played, or empty when it opened. */
    const juce::String& getProblem() const noexcept           { return problem; }

    bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                      juce::int64 startSampleInFile, int numSamples) override;

    /** FLAC allows at most 8 channels. */
    static constexpr unsigned int maxFlacChannels = 8;

private:
    struct Callbacks;
    struct Decoder;

    bool openStream();
    bool decodeFrom (juce::int64 sample);
    void takeFrame (int length, unsigned int bits, const int* const* channels);
    void countLength();

    std::unique_ptr<Decoder> decoder;
    juce::String problem;
    int numStreamInfos = 0;
    bool countingOnly = false, damagedFrame = false, failed = false;
    unsigned int frameChannels = 0;

    // The last frame decoded: its samples (left-justified) and where they lie in the file.
    std::vector<std::vector<int>> frame;
    juce::int64 frameStart = 0, nextFrameStart = 0;
    int frameLength = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CheckedFlacReader)
};
