#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

/**
    Opens an audio file named by a project for a scan of the whole file. Only a regular file is opened
    (a FIFO would block the opening thread, a folder is no file), and the reader's length is held to
    what the file's size can hold: a damaged header that claims two thousand million frames over a few
    kilobytes would otherwise have the scan run on for ever through silence. Any thread; the opening
    and the header reading take the time the file system takes, so callers keep it off the message
    thread.
*/
struct BoundedAudioFileReader
{
    /** The reader, or null when the path names no regular file, no known format or a header without
        a sample rate or channels. */
    static std::unique_ptr<juce::AudioFormatReader> open (juce::AudioFormatManager&, const juce::File&);

    /** Frames a compressed format may give per byte of file: far above any real ratio, yet bounded. */
    static constexpr juce::int64 maxCompressedFramesPerByte = 4096;
};
