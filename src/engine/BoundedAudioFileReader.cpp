#include "engine/BoundedAudioFileReader.h"
#include "engine/RegularFile.h"

std::unique_ptr<juce::AudioFormatReader> BoundedAudioFileReader::open (juce::AudioFormatManager& formats, const juce::File& file)
{
    if (! RegularFile::exists (file))
        return {};

    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));

    if (reader == nullptr || reader->sampleRate <= 0.0 || reader->numChannels == 0)
        return {};

    const auto fileBytes = juce::jmax ((juce::int64) 0, file.getSize());
    const auto frameBytes = (juce::int64) reader->numChannels * juce::jmax (1, (int) reader->bitsPerSample / 8);

    // Uncompressed formats hold one frame in a fixed number of bytes; the others are bounded generously.
    const auto uncompressed = reader->getFormatName() == "WAV file" || reader->getFormatName() == "AIFF file";
    const auto maxFrames = uncompressed ? fileBytes / frameBytes : fileBytes * maxCompressedFramesPerByte;

    reader->lengthInSamples = juce::jlimit ((juce::int64) 0, maxFrames, reader->lengthInSamples);
    return reader;
}
