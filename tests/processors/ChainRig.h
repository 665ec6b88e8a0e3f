/*
 * Helpers for tests that send audio through a ProcessorChain owned by a DataModule's chain
 * manager. ChainRig adds a chain, gives it its buses and prepares it; a test then inserts
 * containers around ChainTestInstance plug-ins, feeds constant input through run and can check the
 * result with expectConstant. The destructor takes the chain out of the manager again, so the
 * DataModule must outlive the rig. The static helpers need no rig and also suit chains from
 * addStereoChain, which itself neither prepares its chain nor removes it.
 */
#pragma once

#include "ChainTestInstance.h"
#include "TestProcessor.h"

#include "app/UniqueId.h"
#include "processors/ChainManager.h"
#include "processors/PluginContainer.h"
#include "processors/ProcessorChain.h"
#include "processors/ProcessorManager.h"

#include <functional>

namespace processortest
{
    /* Reads channels 0 and 1, so the buffer needs at least two; a buffer without samples passes.
       ASSERT stops at the first differing sample, which gives one message rather than one per
       sample, but it returns from this function only and the calling test goes on. */
    inline void expectConstant (const juce::AudioBuffer<float>& buffer, float left, float right, const juce::String& what)
    {
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            ASSERT_FLOAT_EQ (buffer.getSample (0, i), left) << what << " sample " << i;
            ASSERT_FLOAT_EQ (buffer.getSample (1, i), right) << what << " sample " << i;
        }
    }

    /** A new chain of the manager with one stereo input and one stereo output bus. */
    inline std::shared_ptr<ProcessorChain> addStereoChain (ChainManager& chains, const juce::String& name)
    {
        auto chain = chains.addChain (name, false, {}, false, nullptr);

        ProcessorChain::ChainSettings settings;
        settings.name = name;
        settings.busLayout.inputBuses.add (juce::AudioChannelSet::stereo());
        settings.busLayout.outputBuses.add (juce::AudioChannelSet::stereo());
        chain->applyChainSettings (settings, false, false);
        return chain;
    }

    /** A chain of the chain manager with a given bus layout, prepared at 48 kHz, and removed again. */
    class ChainRig
    {
    public:
        static constexpr double sampleRate = 48000.0;

        ChainRig (DataModule& dm, int numInputs = 2, int numOutputs = 2, int blockSize = 512)
            : dataModule (dm), blockSize (blockSize)
        {
            chain = getChainManager().addChain ("Rig", false, {}, false, nullptr);

            ProcessorChain::ChainSettings settings;
            settings.name = "Rig";
            settings.busLayout.inputBuses.add (ChainTestInstance::setFor (numInputs));
            settings.busLayout.outputBuses.add (ChainTestInstance::setFor (numOutputs));
            /* The buses are set before prepareToPlay, so the chain is prepared with the layout the
               test asked for. */
            chain->applyChainSettings (settings, false, false);
            chain->prepareToPlay (sampleRate, blockSize);
        }

        ~ChainRig()
        {
            getChainManager().removeChain (chain);
        }

        ChainManager& getChainManager()     { return dataModule.getProcessorManager().getChainManager(); }

        /** A container around a test instance, inserted into the chain. */
        std::shared_ptr<PluginContainer> add (ChainTestInstance::Options options, int index = -1)
        {
            auto plugin = makePlugin (dataModule, options);
            chain->addProcessor (plugin, index);
            return plugin;
        }

        /* The container is not in a chain yet and gets a fresh uid, by which idsOf can tell it
           from others. */
        static std::shared_ptr<PluginContainer> makePlugin (DataModule& dm, ChainTestInstance::Options options)
        {
            auto plugin = std::make_shared<PluginContainer> (dm, std::make_unique<ChainTestInstance> (options));
            plugin->setUid (createUniqueId());
            return plugin;
        }

        /** One block of silence with a single 1.0 on channel 0 at the position, through the chain. */
        static juce::AudioBuffer<float> processImpulse (ProcessorChain& chain, int numChannels, int numSamples, int position)
        {
            /* The position must lie within 0 and numSamples - 1. The place of the peak in the
               result shows the delay: with position 100, a peak at 164 means 64 samples. */
            juce::AudioBuffer<float> block (numChannels, numSamples);
            block.clear();
            block.setSample (0, position, 1.0f);
            juce::MidiBuffer midi;
            chain.processBlock (block, midi);
            return block;
        }

        /** Changes the chain's settings as the settings dialog of an existing chain does. */
        void applySettings (const std::function<void (ProcessorChain::ChainSettings&)>& change)
        {
            ProcessorChain::ChainSettings settings;
            /* The current settings are read first, so the callback needs to touch only the fields
               it wants changed; the rest go back as they were. */
            chain->getChainSettings (settings);
            change (settings);
            chain->applyChainSettings (settings, true, true);
        }

        static std::vector<juce::uint32> idsOf (const ProcessorChain& chain)
        {
            std::vector<juce::uint32> ids;

            for (const auto& plugin : chain.getProcessors())
                ids.push_back (plugin->getUid());

            return ids;
        }

        /* The container must host a ChainTestInstance, as one from makePlugin does, because the
           result of the cast is dereferenced directly. */
        static ChainTestInstance& instanceOf (PluginContainer& plugin)
        {
            return *dynamic_cast<ChainTestInstance*> (plugin.getHostedInstance());
        }

        /** Runs blocks of constant left and right input and returns the last output. */
        juce::AudioBuffer<float> run (float left, float right, int numBlocks, juce::MidiBuffer* midi = nullptr)
        {
            /* Two channels whatever bus layout the rig was given. numBlocks must be at least 1,
               since nothing else fills the buffer. */
            juce::AudioBuffer<float> buffer (2, blockSize);
            juce::MidiBuffer ownMidi;

            for (int i = 0; i < numBlocks; ++i)
            {
                /* The chain works in place, so the input is written anew for each block. Without
                   this a gain of 0.5 would turn 1.0 into 0.5 in the first block and 0.25 in the
                   second. */
                juce::FloatVectorOperations::fill (buffer.getWritePointer (0), left, blockSize);
                juce::FloatVectorOperations::fill (buffer.getWritePointer (1), right, blockSize);
                /* The MIDI buffer is not cleared between blocks: events the chain leaves in it go
                   into the next block too. */
                chain->processBlock (buffer, midi != nullptr ? *midi : ownMidi);
            }

            return buffer;
        }

        DataModule& dataModule;
        const int blockSize;
        std::shared_ptr<ProcessorChain> chain;
    };
}
