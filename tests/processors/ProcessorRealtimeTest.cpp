/*
 * Stresses a processor from two threads at once, then checks that no note is left sounding. A
 * worker thread repeatedly runs a hand-written audio block while the test thread changes bypass,
 * mute, gain, MIDI and channel settings on the same processor. The test thread touches the block's
 * MIDI buffer only after the worker is joined, when it runs one last note release by itself and
 * inspects the keyboard state.
 */
#include "processors/TestProcessor.h"

#include <thread>

namespace
{
    using processortest::TestProcessor;

    /** One block as the processing code runs it: held notes, MIDI settings, gains, fades and meters. */
    class AudioPath
    {
    public:
        explicit AudioPath (TestProcessor& p) : processor (p)
        {
            // Reserves storage up front so that adding the three short events in a block need not
            // grow the buffer on the audio thread.
            midi.ensureSize (2048);
        }

        void processBlock (int blockNumber)
        {
            auto& properties = processor.getMidiProperties();
            auto& state = processor.getProcessingState();

            midi.clear();
            // The block number selects channel and note, so activity moves around: block 0 starts
            // note 40 on channel 1, while its note-off names note 60 on channel 9.
            midi.addEvent (juce::MidiMessage::noteOn (1 + blockNumber % 16, 40 + blockNumber % 40, (juce::uint8) 100), 0);
            midi.addEvent (juce::MidiMessage::noteOff (1 + (blockNumber + 8) % 16, 40 + (blockNumber + 20) % 40), 10);
            midi.addEvent (juce::MidiMessage::controllerEvent (1 + blockNumber % 16, 64, blockNumber % 128), 20);

            if (properties.notesOffPending.load())
                processor.releaseHeldNotes();

            properties.processMidi (midi);
            processor.updateMidiActivity (midi);

            fill (audio, 0.5f);
            state.applyInputGain (audio);
            processor.updateInputLevels (audio);
            // The copy is taken after the input gain, so both sides of the crossfade below carry
            // the same gain.
            dry.makeCopyOf (audio, true);

            if (processor.getStateFade().isRunning())
                processor.getStateFade().applyCrossfadeStep (audio, dry, audio);

            // A running fade takes precedence over the mute flag; clearing the buffer during the
            // fade would cut its ramp short.
            if (processor.getMuteFade().isRunning())
                processor.getMuteFade().applyMuteFadeStep (audio);
            else if (state.audioMute.load())
                audio.clear();

            state.applyOutputGain (audio);
            processor.updateOutputLevels (audio);
        }

        static void fill (juce::AudioBuffer<float>& buffer, float value)
        {
            for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
                juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), value, buffer.getNumSamples());
        }

        TestProcessor& processor;
        juce::MidiBuffer midi;
        // The 128 samples match the block size given to prepareToPlay in the test.
        juce::AudioBuffer<float> audio { 2, 128 }, dry { 2, 128 };
    };

    class ProcessorRealtimeTest  : public processortest::ProcessorFixture {};

    // The audio thread runs the processing path while the message thread changes every setting.
    TEST_F (ProcessorRealtimeTest, TheAudioPathRunsWhileTheMessageThreadChangesSettings)
    {
        TestProcessor processor (getDataModule(), 42);
        processor.setBusChannelCountByIndex (2, 0, true);
        processor.setBusChannelCountByIndex (2, 0, false);
        processor.prepareToPlay (48000.0, 128);

        AudioPath path (processor);
        std::atomic<bool> stop { false };
        std::atomic<int> blocks { 0 };

        std::thread audioThread ([&]
        {
            while (! stop.load())
                path.processBlock (blocks++);
        });

        auto& properties = processor.getMidiProperties();
        const auto giveUp = juce::Time::getMillisecondCounter() + 20000;

        // Runs at least 4000 changes, then continues until 2000 blocks are done or 20 seconds have
        // passed, so a stalled worker cannot hang the test.
        for (int i = 0; i < 4000 || (blocks.load() < 2000 && juce::Time::getMillisecondCounter() < giveUp); ++i)
        {
            // The periods 3, 5, 7 and 11 share no factor, so every on/off combination of these
            // four switches occurs within 1155 passes.
            processor.setProcessingEnabled (i % 3 != 0, true);
            processor.setBypassed (i % 5 == 0, true);
            processor.setAudioMuted (i % 7 == 0, true);
            processor.setMidiMuted (i % 11 == 0, true, false);
            processor.setInputGain ((float) (i % 9) * 0.5f, true);
            processor.setOutputGain ((float) (i % 4), true);

            properties.setMidiChannel (1 + i % 16, i % 4 == 0, false);
            properties.filter.enabled = i % 2 == 0;
            properties.filter.setEntries ({ { filterController, filterOneNumber, 0, 0, i % 128 } });
            properties.keyZone.enabled = i % 6 == 0;
            properties.keyZone.setLowerNote (i % 60);
            properties.modifiers.enabled = i % 8 == 0;
            // Transpose sweeps from -12 to 12.
            properties.modifiers.transpose = i % 25 - 12;

            if (i % 50 == 0)
                processor.setNumChannels (2 + i % 3, 2);

            if (i % 500 == 0)
                processor.takeFeedback();
        }

        stop = true;
        // Joining must come before path.midi is used below, since the worker writes to that buffer
        // in every block.
        audioThread.join();
        EXPECT_GE (blocks.load(), 2000) << "the audio thread stalled";

        // After the last change every held note is released in the next block.
        processor.setProcessingEnabled (true, false);
        // The loop may end with processing on or off; enabling it first makes this call a real
        // switch to disabled.
        processor.setProcessingEnabled (false, false);
        properties.setMidiChannel (VmProcessorBase::MidiProperties::allChannels, false, false);
        properties.keyZone.enabled = false;
        path.midi.clear();
        processor.releaseHeldNotes();
        // The buffer was emptied first, so no new note-on can enter with this final pass.
        properties.processMidi (path.midi);

        for (int channel = 1; channel <= 16; ++channel)
            for (int note = 0; note < 128; ++note)
                ASSERT_FALSE (properties.keyboardState.isNoteOn (channel, note)) << channel << " " << note;

        EXPECT_FALSE (properties.notesOffPending.load());
    }
}
