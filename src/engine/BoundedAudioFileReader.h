#pragma once

#include "engine/WatchedAudioFileReader.h"

/**
    Opens an audio file named by a project: every audio cue's file, for playing and for its waveform,
    is opened here.

    It refuses, from the header alone and before any sample is read, what a cue cannot play: anything but a
    regular file (a FIFO would block the opening thread, a folder is no file), a format no reader knows, a sample
    rate outside those a cue plays (a buffer is sized from the rate), samples of no size a reader reads, frames
    too large for the framework's readers (a frame larger than their buffer leaves their read loops going round
    without getting further), and uncompressed floating-point samples that are neither 32 nor 64 bits. A file of
    more channels than a cue plays opens: the cue plays its first ones (see maxChannels). FLAC files
    are read by CheckedFlacReader, which holds every frame to the channels of the header. The reader's length is
    held to what the file's size can hold: a damaged header that claims two thousand million frames over a few
    kilobytes would otherwise have a scan run on for ever through silence. Every read then goes through a
    WatchedAudioFileReader, so a decoder that does not come back costs only the reader's own user.

    Any thread; the opening and the header reading take the time the file system takes.
*/
struct BoundedAudioFileReader
{
    struct Opened
    {
        std::unique_ptr<WatchedAudioFileReader> reader;

        /** Why there is no reader, in words for the user; empty when there is one, or no path was given.
            The cause the system reports is named: a file that is missing (renamed, or its drive not
            mounted), one the program has no permission to read, or one that found no file descriptor
            free (it opens once descriptors are free again). */
        juce::String problem;
    };

    /** Opens the file. A read of the reader that fails later names its cause the same way (through
        the reader's problem), and calls the file damaged only where the system reports no other. */
    static Opened open (juce::AudioFormatManager&, const juce::File&);

    static constexpr const char* fileMissing = "the file is missing";
    static constexpr const char* noPermission = "the program has no permission to read the file";
    static constexpr const char* noRegularFile = "the path names no regular file";
    static constexpr const char* tooManyOpenFiles = "too many files are open: the system's limit of open files is reached";

    /** The highest sample rate an audio cue plays: 768 kHz, sixteen times 48 kHz, the highest rate that
        audio interfaces and recordings use. A cue's stream reads about a second of the file ahead and its
        transport resamples every block by the ratio of the file's rate to the device's, both sized from
        the rate: a damaged header's rate of thousands of millions would have them ask for gigabytes (and
        end the program), where this bound holds a stream of 16 channels to 48 MB. */
    static constexpr double maxSampleRate = 768000.0;

    /** The lowest: 1 Hz. A file's length in seconds, which becomes a cue's points and its duration in
        milliseconds, then stays within what those count. */
    static constexpr double minSampleRate = 1.0;

    /** The channels an audio cue plays: one for each output of the engine. A file's further channels
        are not read for playing. */
    static constexpr unsigned int maxChannels = 16;

    /** The largest sample: 64 bits. */
    static constexpr unsigned int maxBitsPerSample = 64;

    /** The largest frame (a sample of every channel) of an uncompressed file: the framework's WAV and
        AIFF readers read through a buffer of 5760 bytes, and a larger frame leaves their read loops going
        round without getting further. */
    static constexpr unsigned int maxUncompressedFrameBytes = 5760;

    /** Frames a compressed format may give per byte of file: far above any real ratio, yet bounded. */
    static constexpr juce::int64 maxCompressedFramesPerByte = 4096;
};
