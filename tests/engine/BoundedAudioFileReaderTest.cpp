// The one opener of audio cues' files, against damaged files: what a cue cannot play is refused from the
// header, with words for the user; what opens reads to its end.

#include "engine/BoundedAudioFileReader.h"
#include "engine/TestAudioFiles.h"
#include "support/DamagedAudioFiles.h"
#include "support/DescriptorShortage.h"
#include "support/FilePermissionsHold.h"

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>

namespace boundedaudiofilereadertest
{
    using velmora::test::DamagedAudioFiles;

    juce::File testData()
    {
        return juce::File (juce::SystemStats::getEnvironmentVariable ("VELMORA_TEST_DATA", {}));
    }

    struct Opener
    {
        Opener()    { formats.registerBasicFormats(); }

        BoundedAudioFileReader::Opened open (const juce::File& file)   { return BoundedAudioFileReader::open (formats, file); }

        juce::AudioFormatManager formats;
    };

    /** Reads the whole file in blocks of a cue's stream; false when a read fails. */
    bool readToTheEnd (juce::AudioFormatReader& reader)
    {
        juce::AudioBuffer<float> block ((int) reader.numChannels, 8192);

        for (juce::int64 start = 0; start < reader.lengthInSamples; start += block.getNumSamples())
            if (! reader.read (&block, 0, block.getNumSamples(), start, true, true))
                return false;

        return true;
    }
}

using namespace boundedaudiofilereadertest;

TEST (BoundedAudioFileReader, RefusesFromTheHeaderWhatACueCannotPlay)
{
    DamagedAudioFiles files (testData());
    for (auto bits : { 8, 16, 24 })
        DamagedAudioFiles::writeFloatWav (files.get ("float" + juce::String (bits) + ".wav"), juce::MemoryBlock (4800, true), bits);

    DamagedAudioFiles::writePcm (files.get ("just-above.wav"), 2, 16, 10, 768001.0);
    DamagedAudioFiles::writePcm (files.get ("wide.aiff"), 2, 30000, 2);
    files.get ("text.txt").replaceWithText ("no audio");
    files.get ("not-audio.wav").replaceWithText ("no audio");
    files.get ("folder.wav").createDirectory();

    const std::pair<const char*, const char*> cases[] =
    {
        { "seven-channels.flac",               "the file's header says 7 channels, but its audio holds 2" },
        { "header-seven-channels-fuzzed.flac", "the file's header says 7 channels, but its audio holds 2" },
        { "decoder-never-ends.flac",           "the file's FLAC header is damaged" },
        { "spin.wav",                          "the file's frames of 3000 channels of 16 bits are 6000 bytes, more than the 5760 bytes an audio cue reads at once" },
        { "spin.aiff",                         "the file's frames of 3000 channels of 16 bits are 6000 bytes, more than the 5760 bytes an audio cue reads at once" },
        { "float8.wav",                        "the file's floating-point samples are 8 bits, neither 32 nor 64" },
        { "float16.wav",                       "the file's floating-point samples are 16 bits, neither 32 nor 64" },
        { "float24.wav",                       "the file's floating-point samples are 24 bits, neither 32 nor 64" },
        { "wide.aiff",                         "the file's samples of 30000 bits are no size an audio cue reads" },
        { "rate-2g-stereo.wav",                "the file's sample rate of 2147483647 Hz is above the 768000 Hz an audio cue plays at most" },
        { "rate-2g-mono.wav",                  "the file's sample rate of 2147483647 Hz is above the 768000 Hz an audio cue plays at most" },
        { "rate-100m.wav",                     "the file's sample rate of 100000000 Hz is above the 768000 Hz an audio cue plays at most" },
        { "rate-25m.wav",                      "the file's sample rate of 25000000 Hz is above the 768000 Hz an audio cue plays at most" },
        { "just-above.wav",                    "the file's sample rate of 768001 Hz is above the 768000 Hz an audio cue plays at most" },
        { "ogg-rate-4g.ogg",                   "the file's sample rate of 4294967295 Hz is above the 768000 Hz an audio cue plays at most" },
        { "ogg-rate-2g.ogg",                   "the file's sample rate of 2147483647 Hz is above the 768000 Hz an audio cue plays at most" },
        { "missing.wav",                       "the file is missing" },
        { "folder.wav",                        "the path names no regular file" },
        { "text.txt",                          "no audio format reads files ending in \".txt\"" },
        { "not-audio.wav",                     "the file is not a readable WAV file" },
    };

    Opener opener;

    for (auto [name, refusal] : cases)
    {
        SCOPED_TRACE (name);
        const auto opened = opener.open (files.get (name));
        EXPECT_EQ (opened.reader, nullptr);
        EXPECT_EQ (opened.problem, juce::String (refusal));
    }

    EXPECT_EQ (opener.open (juce::File()).problem, juce::String()) << "no path is no problem";
}

// The highest rate a cue plays opens and reads, and so do the lowest rates the formats hold.
TEST (BoundedAudioFileReader, FilesAtTheHighestAndLowestRatesOpenAndRead)
{
    DamagedAudioFiles files (testData());
    Opener opener;

    for (auto [name, rate] : { std::pair ("top.wav", 768000.0), std::pair ("top.aiff", 768000.0), std::pair ("one-hertz.wav", 1.0),
                               std::pair ("phone.aiff", 8000.0) })
    {
        SCOPED_TRACE (name);
        DamagedAudioFiles::writePcm (files.get (name), 2, 16, 20000, rate);
        auto opened = opener.open (files.get (name));
        ASSERT_NE (opened.reader, nullptr) << opened.problem;
        EXPECT_EQ (opened.reader->sampleRate, rate);
        EXPECT_EQ (opened.reader->lengthInSamples, 20000);
        EXPECT_TRUE (readToTheEnd (*opened.reader));
    }
}

// A file of more channels than a cue plays opens and reads to its end, however many, as long as a frame
// fits the framework reader's buffer of 5760 bytes (1440 channels of 32 bits); a larger frame is refused
// from the header.
TEST (BoundedAudioFileReader, AFileOfAnyChannelsOpensWhileAFrameFitsTheReadersBuffer)
{
    DamagedAudioFiles files (testData());
    Opener opener;

    struct Case { int numChannels, bitsPerSample; bool opens; };
    const Case cases[] = { { 17, 16, true }, { 24, 24, true }, { 1440, 32, true }, { 1441, 32, false }, { 2881, 16, false } };

    for (const auto* extension : { "wav", "aiff" })
    {
        for (const auto& c : cases)
        {
            const auto name = juce::String (c.numChannels) + "x" + juce::String (c.bitsPerSample) + "." + extension;
            SCOPED_TRACE (name);
            DamagedAudioFiles::writePcm (files.get (name), c.numChannels, c.bitsPerSample, 3000);
            auto opened = opener.open (files.get (name));

            if (! c.opens)
            {
                EXPECT_EQ (opened.reader, nullptr);
                EXPECT_TRUE (opened.problem.startsWith ("the file's frames of " + juce::String (c.numChannels) + " channels")) << opened.problem;
                continue;
            }

            ASSERT_NE (opened.reader, nullptr) << opened.problem;
            EXPECT_EQ (opened.reader->numChannels, (unsigned int) c.numChannels);
            ASSERT_EQ (opened.reader->lengthInSamples, 3000);

            // Every channel, at once: the widest frame read through the framework's buffer.
            juce::AudioBuffer<float> all (c.numChannels, 3000);
            EXPECT_TRUE (opened.reader->read (&all, 0, all.getNumSamples(), 0, true, true));
        }
    }
}

// With no file descriptor left the file is not called missing or unreadable: the reason says what is
// short, and the same file opens once descriptors are free again.
TEST (BoundedAudioFileReader, AFileThatFindsNoDescriptorFreeSaysSoAndOpensLater)
{
    velmora::test::TestAudioFiles audio (48000.0);
    const auto file = audio.write ("take.wav", 2, 4800, [] (int, int) { return 0.5f; });
    Opener opener;

    {
        velmora::test::DescriptorShortage shortage (0, 0);
        ASSERT_TRUE (shortage.apply());
        const auto opened = opener.open (file);
        EXPECT_EQ (opened.reader, nullptr);
        EXPECT_EQ (opened.problem, juce::String (BoundedAudioFileReader::tooManyOpenFiles));
    }

    const auto opened = opener.open (file);
    ASSERT_NE (opened.reader, nullptr) << opened.problem;
    EXPECT_TRUE (readToTheEnd (*opened.reader));
}

// A file that cannot be read says why as the system reports it, whether at its opening or at a read
// later: a file renamed away (or its drive gone) is missing, not damaged; one the program may not read,
// or in a folder it may not look into, lacks permission; only a file whose audio fails the decoder is
// damaged. Each read is made from a seek, as a cue's next GO makes one.
TEST (BoundedAudioFileReader, AFailureNamesTheCauseTheSystemReports)
{
    velmora::test::TestAudioFiles audio (48000.0);
    Opener opener;

    using Change = std::function<bool (const juce::File&)>;
    const Change lockFile = [] (const juce::File& file) { return ::chmod (file.getFullPathName().toRawUTF8(), 0) == 0; };
    const Change lockFolder = [] (const juce::File& file) { return ::chmod (file.getParentDirectory().getFullPathName().toRawUTF8(), 0) == 0; };
    const Change renameAway = [] (const juce::File& file) { return file.moveFileTo (file.getSiblingFile ("renamed-" + file.getFileName())); };

    struct Case
    {
        const char* what;
        const char* name;       // in a folder of its own; a name of "turning" is the FLAC file that turns stereo
        Change beforeOpening, onceOpened;
        const char* problem;
    };

    const Case cases[] =
    {
        { "missing",                            "never.flac",     nullptr,    nullptr,    BoundedAudioFileReader::fileMissing },
        { "unreadable",                         "locked.wav",     lockFile,   nullptr,    BoundedAudioFileReader::noPermission },
        { "in a folder that cannot be read",    "inside.wav",     lockFolder, nullptr,    BoundedAudioFileReader::noPermission },
        { "renamed once opened",                "moved.flac",     nullptr,    renameAway, BoundedAudioFileReader::fileMissing },
        { "its folder locked once opened",      "closed.flac",    nullptr,    lockFolder, BoundedAudioFileReader::noPermission },
        { "damaged beyond its opening frames",  "turning.flac",   nullptr,    nullptr,    "reading the file failed: it is damaged" },
    };

    // Run as the superuser, permissions hold only once his overrides are lowered.
    velmora::test::FilePermissionsHold hold;
    ASSERT_TRUE (hold.holds());
    juce::StringArray folders;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const juce::String name (c.name);
        const auto folder = audio.folder.getChildFile (name.upToFirstOccurrenceOf (".", false, false));
        ASSERT_TRUE (folder.createDirectory());
        folders.add (folder.getFullPathName());
        const auto file = folder.getChildFile (name);

        if (name.startsWith ("turning"))
            ASSERT_TRUE (DamagedAudioFiles::writeFlacTurningStereo (file, 2));
        else if (name != "never.flac")
            ASSERT_EQ (audio.write (name.upToFirstOccurrenceOf (".", false, false) + "/" + name, 1, 48000, [] (int, int) { return 0.5f; }), file);

        if (c.beforeOpening != nullptr)
            ASSERT_TRUE (c.beforeOpening (file));

        auto opened = opener.open (file);

        if (c.beforeOpening != nullptr || ! file.exists())
        {
            EXPECT_EQ (opened.reader, nullptr);
            EXPECT_EQ (opened.problem, juce::String (c.problem));
            continue;
        }

        ASSERT_NE (opened.reader, nullptr) << opened.problem;

        if (c.onceOpened != nullptr)
            ASSERT_TRUE (c.onceOpened (file));

        juce::AudioBuffer<float> block (1, 8192);
        EXPECT_FALSE (opened.reader->read (&block, 0, block.getNumSamples(), 20000, true, false));
        EXPECT_EQ (opened.reader->getProblem(), juce::String (c.problem));
    }

    // Left open again, so the folder can go.
    for (const auto& folder : folders)
        ::chmod (folder.toRawUTF8(), 0700);
}

TEST (BoundedAudioFileReader, FloatFilesOfDamagedSamplesOpenAndReadToTheirEnd)
{
    DamagedAudioFiles files (testData());
    Opener opener;

    for (auto* name : { "nan.wav", "inf.wav", "huge.wav", "noise-float.wav" })
    {
        SCOPED_TRACE (name);
        auto opened = opener.open (files.get (name));
        ASSERT_NE (opened.reader, nullptr) << opened.problem;
        EXPECT_EQ (opened.reader->numChannels, 2u);
        EXPECT_EQ (opened.reader->lengthInSamples, 48000);
        EXPECT_TRUE (readToTheEnd (*opened.reader));
        EXPECT_FALSE (opened.reader->hasFailed());
    }
}

// The opener reads FLAC with its own reader: on a sound file it gives what the framework's reader gives,
// from the start, across frames, from a seek into the middle of a frame and to the end; with no length
// in its header it counts the frames.
TEST (BoundedAudioFileReader, ASoundFlacReadsAsTheFrameworksReaderReadsIt)
{
    velmora::test::TestAudioFiles audio (48000.0);
    const auto flac = audio.write ("ramps.flac", 2, 30000, [] (int ch, int i) { return (float) ((i * (ch + 1)) % 2000) / 2000.0f - 0.5f; });
    ASSERT_TRUE (flac.existsAsFile());

    // Bytes 21 to 25 of the file end with the 36 bits of the length.
    const auto noLength = audio.folder.getChildFile ("no-length.flac");
    {
        juce::MemoryBlock bytes;
        ASSERT_TRUE (flac.loadFileAsData (bytes));
        auto* b = static_cast<juce::uint8*> (bytes.getData());
        b[21] &= 0xf0;
        std::fill (b + 22, b + 26, (juce::uint8) 0);
        ASSERT_TRUE (noLength.replaceWithData (bytes.getData(), bytes.getSize()));
    }

    std::unique_ptr<juce::AudioFormatReader> framework (juce::FlacAudioFormat().createReaderFor (flac.createInputStream().release(), true));
    ASSERT_NE (framework, nullptr);
    Opener opener;

    for (const auto& file : { flac, noLength })
    {
        SCOPED_TRACE (file.getFileName());
        auto opened = opener.open (file);
        ASSERT_NE (opened.reader, nullptr) << opened.problem;
        EXPECT_EQ (opened.reader->numChannels, 2u);
        EXPECT_EQ (opened.reader->lengthInSamples, 30000);

        for (auto [start, length] : { std::pair (0, 30000), std::pair (4800, 9000), std::pair (4095, 3), std::pair (29000, 2000), std::pair (100, 50) })
        {
            SCOPED_TRACE (juce::String (start) + " + " + juce::String (length));
            juce::AudioBuffer<float> expected (2, length), got (2, length);
            framework->read (&expected, 0, length, start, true, true);
            ASSERT_TRUE (opened.reader->read (&got, 0, length, start, true, true));

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < length; ++i)
                    ASSERT_EQ (got.getSample (ch, i), expected.getSample (ch, i)) << "channel " << ch << ", sample " << start + i;
        }
    }
}
