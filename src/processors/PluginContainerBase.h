#pragma once

#include "processors/VmProcessorBase.h"

class ProcessorChain;

//==============================================================================
/**
    Turns one hosted plug-in instance (a loaded plug-in, or the placeholder of a missing one) into a
    processor: it owns the instance, forwards the framework's processor interface to it, keeps the bus
    layouts of both in step and takes over the instance's latency.

    Created, attached and destroyed on the message thread. Change reports that the plug-in makes on
    another thread reach the processor listeners on the message thread.
*/
class PluginContainerBase  : public VmProcessorBase,
                             public juce::AudioProcessorListener
{
public:
    /** The container's buses copy the instance's: every input bus, then every output bus. */
    PluginContainerBase (DataModule& dataModule, std::unique_ptr<juce::AudioPluginInstance> instance);
    ~PluginContainerBase() override;

    /** The bus properties of a container for the instance: names, default layouts and whether each bus
        is enabled by default. */
    static BusesProperties getBusesOf (juce::AudioPluginInstance& instance);

    juce::AudioPluginInstance* getHostedInstance() const noexcept  { return hostedInstance.get(); }

    /** Channel counts of the first input and output bus (0 when absent), for the chain's mono handling. */
    std::atomic<int> mainInputChannels { 0 }, mainOutputChannels { 0 };

    /** Set whenever the plug-in reports a parameter change; the mirroring service takes and clears it. */
    std::atomic<bool> parametersDirty { false };

    //==============================================================================
    // Chain membership: set by the chain when it takes the container and left as they are when it
    // lets it go.

    bool isInChain() override                                       { return inChain; }
    ProcessorChain* getParentChain() const noexcept                 { return parentChain; }
    void setParentChain (ProcessorChain* chain) noexcept;

    /** The chain of the container while the chain manager still holds it, found by the chain id, so
        that a chain removed before the container is never reached; null for a free container. */
    std::shared_ptr<ProcessorChain> findLiveParentChain();

    //==============================================================================
    // juce::AudioProcessor, forwarded to the hosted instance

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    bool canAddBus (bool isInput) const override;
    bool canRemoveBus (bool isInput) const override;
    bool supportsDoublePrecisionProcessing() const override;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool supportsMPE() const override;
    bool isMidiEffect() const override;
    void reset() override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void getCurrentProgramStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    void setCurrentProgramStateInformation (const void* data, int sizeInBytes) override;
    void numChannelsChanged() override;
    void numBusesChanged() override;
    void processorLayoutsChanged() override;
    void setPlayHead (juce::AudioPlayHead* newPlayHead) override;

    //==============================================================================
    // Bus layouts

    /** The layout extended to the instance's bus counts: missing input buses disabled, missing output
        buses with the instance's current layout of that bus. Further buses are kept. */
    BusesLayout fitBusesLayoutToPlugin (const BusesLayout& layout) const;

    /** Applies the layout (or its fitted form, when the plug-in supports that) to the instance, then
        the layout the instance actually took to the container; the layout is changed to it. The caller
        suspends and prepares around it.
    */
    void applyBusesLayout (BusesLayout& layout);

    /** Asks the instance to resize its bus (to at most what it supports); the container then takes
        the layout the instance has, taken or not. True when the bus has the count asked for. */
    bool setBusChannelCountByIndex (int numChannels, int busIndex, bool isInput) override;

    /** The largest count from 1 to limit that the plug-in's bus supports; 0 when it supports none or
        has no such bus. The plug-in is asked while suspended and released, then prepared again. */
    int getWidestSupportedChannels (int busIndex, bool isInput, int limit);

    /** Gives the container the instance's present layout, the one the plug-in accepted: the buffers the
        container is handed must fit the plug-in. False when the bus counts differ and nothing changed.
        The caller suspends and prepares around it. */
    bool takeLayoutOfInstance();

    int getProcessorType() override                                 { return hostedPlugin; }

    //==============================================================================
    // juce::AudioProcessorListener, registered on the hosted instance

    /** Any thread: queues controller feedback and marks the parameters dirty. */
    void audioProcessorParameterChanged (juce::AudioProcessor*, int parameterIndex, float newValue) override;

    /** Takes over a changed latency and tells the listeners, on the message thread. */
    void audioProcessorChanged (juce::AudioProcessor*, const juce::AudioProcessorListener::ChangeDetails&) override;

protected:
    bool isBusesLayoutSupported (const BusesLayout& layout) const override;
    bool canApplyBusesLayout (const BusesLayout& layout) const override;
    bool canApplyBusCountChange (bool isInput, bool isAddingBuses, BusProperties& outProperties) override;

    /** Message thread: takes over the instance's latency and tells the chain and the listeners. */
    void handlePluginChange();

    std::unique_ptr<juce::AudioPluginInstance> hostedInstance;

    /** Audio thread: copies the block into dryBuffer, within the size it was prepared for. */
    void copyIntoDryBuffer (const juce::AudioBuffer<float>& buffer) noexcept;

    /** The unprocessed input of a block while the enable/bypass crossfade runs. */
    juce::AudioBuffer<float> dryBuffer;

    bool inChain = false;
    ProcessorChain* parentChain = nullptr;

private:
    /** A change the plug-in reported on another thread (the audio thread among them), which must not
        post a message: it reached the message thread through the feedback collector. */
    void reportedChangeArrived() override                   { handlePluginChange(); }

    bool isLayoutSupportedByInstance (const BusesLayout& layout) const;

    /** Runs a question to the plug-in's buses or a change of them while the container is suspended and
        the plug-in released, then prepares both again; returns what the change returned. */
    bool changeInstanceLayout (const std::function<bool()>& change);

    // The size dryBuffer was prepared with; a block only ever uses part of it.
    int dryBufferChannels = 0, dryBufferSamples = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginContainerBase)
};
