/*
 * Loads each test plug-in through JUCE's hosting classes, runs single blocks through it and
 * compares the output sample by sample. The fixture finds and prepares an instance for the format
 * under test, and the test bodies then feed it an impulse, a note or a ramp. Most comparisons are
 * exact, which works because the chosen inputs and factors are fractions that a float holds
 * without rounding.
 */
#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

// The in-tree test plug-ins, hosted from their build folder in both formats: other tests rely on their
// output being exactly what their headers promise.
namespace
{
    constexpr double sampleRate = 48000.0;
    // Must stay above the gain plug-in's latency of 100 samples, so that an impulse comes out in
    // the same block it went into.
    constexpr int blockSize = 256;

    // The test parameter is the format's name, which also names the subfolder the plug-ins are
    // loaded from. Instances are locals of the test bodies, so they are gone before the format
    // manager is.
    class TestPlugins  : public ::testing::TestWithParam<const char*>
    {
    protected:
        TestPlugins()   { formats.addDefaultFormats(); }

        // Gives an instance ready for processBlock(), or null when the format, the plug-in or its
        // loading fails; callers must assert on that before they use it.
        std::unique_ptr<juce::AudioPluginInstance> create (const juce::String& name)
        {
            const juce::String formatName (GetParam());
            const auto folder = juce::File (VELMORA_TEST_PLUGINS_DIR).getChildFile (formatName);
            juce::AudioPluginFormat* format = nullptr;

            for (auto* f : formats.getFormats())
                if (f->getName() == formatName)
                    format = f;

            if (format == nullptr)
                return {};

            // LV2 plug-ins are named by URIs, known to the format once it has searched their folder.
            juce::String fileOrIdentifier;

            // A VST3 is found by path, ending in "/VelmoraTestGain.vst3", and an LV2 by a URI
            // ending in "/VelmoraTestGain". The leading slash keeps a longer name with the same
            // ending from matching.
            for (auto& found : format->searchPathsForPlugins (juce::FileSearchPath (folder.getFullPathName()), true))
                if (found.endsWith ("/" + name) || found.endsWith ("/" + name + ".vst3"))
                    fileOrIdentifier = found;

            juce::OwnedArray<juce::PluginDescription> types;
            format->findAllTypesForFile (types, fileOrIdentifier);

            // None means the plug-in was not found or could not be read; with several it would be
            // unclear which one to host.
            if (types.size() != 1)
                return {};

            juce::String error;
            auto instance = formats.createPluginInstance (*types[0], sampleRate, blockSize, error);

            if (instance != nullptr)
                instance->prepareToPlay (sampleRate, blockSize);

            return instance;
        }

        static juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin, const juce::String& name)
        {
            for (auto* p : plugin.getParameters())
                if (p->getName (100) == name)
                    return p;

            return nullptr;
        }

        juce::AudioPluginFormatManager formats;
    };

    // Each TEST_P below runs once per format, so a promise has to hold in both.
    INSTANTIATE_TEST_SUITE_P (Formats, TestPlugins, ::testing::Values ("VST3", "LV2"));

    TEST_P (TestPlugins, GainDelaysByItsLatencyAndScalesByItsParameters)
    {
        auto plugin = create ("VelmoraTestGain");
        ASSERT_NE (plugin, nullptr);
        EXPECT_EQ (plugin->getName(), "Velmora Test Gain");
        EXPECT_EQ (plugin->getTotalNumInputChannels(), 2);
        EXPECT_EQ (plugin->getTotalNumOutputChannels(), 2);

        auto* gain = findParameter (*plugin, "Gain");
        auto* invert = findParameter (*plugin, "Invert");
        ASSERT_NE (gain, nullptr);
        ASSERT_NE (invert, nullptr);

        juce::MidiBuffer midi;
        // The channels get different levels, so swapped or mixed channels would show in the
        // output.
        auto processImpulse = [&] (juce::AudioPluginInstance& p)
        {
            juce::AudioBuffer<float> buffer (2, blockSize);
            buffer.clear();
            buffer.setSample (0, 0, 1.0f);
            buffer.setSample (1, 0, 0.5f);
            p.processBlock (buffer, midi);
            return buffer;
        };

        auto output = processImpulse (*plugin);
        EXPECT_EQ (plugin->getLatencySamples(), 100);
        EXPECT_EQ (output.getSample (0, 100), 1.0f);
        EXPECT_EQ (output.getSample (1, 100), 0.5f);
        // This overload looks at all channels: samples 0 to 99 here and 101 to 255 below, so only
        // sample 100 may sound.
        EXPECT_EQ (output.getMagnitude (0, 100), 0.0f);
        EXPECT_EQ (output.getMagnitude (101, blockSize - 101), 0.0f);

        gain->setValueNotifyingHost (0.125f);   // 0.25 on its range of 0 to 2
        invert->setValueNotifyingHost (1.0f);
        output = processImpulse (*plugin);
        // The gain of 0.25, inverted, turns 1.0 into -0.25 and 0.5 into -0.125. The first impulse
        // has already left the delay and does not disturb this block.
        EXPECT_EQ (output.getSample (0, 100), -0.25f);
        EXPECT_EQ (output.getSample (1, 100), -0.125f);

        juce::MemoryBlock state;
        plugin->getStateInformation (state);
        // A second instance has had no parameter set by hand, so the values checked below can only
        // come from the state.
        auto restored = create ("VelmoraTestGain");
        ASSERT_NE (restored, nullptr);
        restored->setStateInformation (state.getData(), (int) state.getSize());

        // An LV2 host hears of the restored values from the plug-in's first run.
        output = processImpulse (*restored);
        EXPECT_EQ (output.getSample (0, 100), -0.25f);
        EXPECT_EQ (findParameter (*restored, "Gain")->getValue(), 0.125f);
        EXPECT_EQ (findParameter (*restored, "Invert")->getValue(), 1.0f);
    }

    TEST_P (TestPlugins, NoteLevelPlaysTheVelocityOfTheHeldNote)
    {
        auto plugin = create ("VelmoraTestNoteLevel");
        ASSERT_NE (plugin, nullptr);
        EXPECT_EQ (plugin->getTotalNumInputChannels(), 0);
        EXPECT_EQ (plugin->getTotalNumOutputChannels(), 2);
        EXPECT_TRUE (plugin->getPluginDescription().isInstrument);

        juce::MidiBuffer midi;
        // The note is held from sample 10 up to, but not including, sample 50: 40 samples at 100 /
        // 127, about 0.787.
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 10);
        midi.addEvent (juce::MidiMessage::noteOff (1, 60), 50);
        juce::AudioBuffer<float> buffer (2, blockSize);
        buffer.clear();
        plugin->processBlock (buffer, midi);

        const auto velocity = juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100).getFloatVelocity();

        for (int ch = 0; ch < 2; ++ch)
        {
            EXPECT_EQ (buffer.getMagnitude (ch, 0, 10), 0.0f);
            EXPECT_FLOAT_EQ (buffer.getSample (ch, 10), velocity);
            EXPECT_FLOAT_EQ (buffer.getSample (ch, 49), velocity);
            // A range of length zero means the lowest and highest of the 40 samples are equal, so
            // the level is constant throughout the note.
            EXPECT_FLOAT_EQ (buffer.findMinMax (ch, 10, 40).getLength(), 0.0f);
            EXPECT_EQ (buffer.getMagnitude (ch, 50, blockSize - 50), 0.0f);
        }
    }

    TEST_P (TestPlugins, MonoHalvesItsOneChannel)
    {
        auto plugin = create ("VelmoraTestMono");
        ASSERT_NE (plugin, nullptr);
        EXPECT_EQ (plugin->getTotalNumInputChannels(), 1);
        EXPECT_EQ (plugin->getTotalNumOutputChannels(), 1);

        juce::AudioBuffer<float> buffer (1, blockSize);

        // A ramp has another value at every sample, so a shift by even one sample would show.
        // Sample 128 goes in as 0.5 and must come out as 0.25.
        for (int i = 0; i < blockSize; ++i)
            buffer.setSample (0, i, (float) i / blockSize);

        juce::MidiBuffer midi;
        plugin->processBlock (buffer, midi);

        // ASSERT stops at the first wrong sample instead of reporting up to 256 of them.
        for (int i = 0; i < blockSize; ++i)
            ASSERT_EQ (buffer.getSample (0, i), 0.5f * (float) i / blockSize) << "sample " << i;
    }
}
