#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include "controllers/VmControllable.h"
#include "engine/AuxMidiInput.h"
#include "processors/MeterSource.h"
#include "processors/ProcessingFade.h"
#include "processors/ProcessingState.h"
#include "processors/vmProcessorListener.h"

class Cue;
class DataModule;

//==============================================================================
/**
    The base of every processing node: hosted plug-ins, chains and the engine's own processors.

    It gives each of them the same identity (unique id, name, owning chain), processing state with
    click-free fades and ramped gains, per-processor MIDI settings, level metering, controls for
    controllers (ids 0x3000 to 0x3008) and a queue through which other parts inject MIDI. It decides
    nothing about the audio itself: the processing code of the subclasses reads the state, gains and
    fades on the audio thread and applies them.

    Setters run on the message thread and call the listeners synchronously there. Processors are owned
    through shared pointers and referred to weakly elsewhere.
*/
class VmProcessorBase  : public juce::AudioProcessor,
                         public MeterSource,
                         public VmControllable,
                         public AuxMidiInput
{
public:
    class MidiProperties;
    class MidiKeyZone;

    /** The processor's own controls; ids below 0x3000 are a hosted plug-in's parameters. */
    enum ProcessorControlId
    {
        enableProcessingControl = 0x3000,
        bypassProcessingControl = 0x3001,
        audioMuteControl        = 0x3002,
        midiMuteControl         = 0x3003,
        inputGainControl        = 0x3004,
        outputGainControl       = 0x3005,
        isolateControl          = 0x3006,
        selectControl           = 0x3007,
        soloControl             = 0x3008
    };

    enum ProcessorType
    {
        hostedPlugin    = 1,
        processorChain  = 2,
        engineProcessor = 3
    };

    /** Controller values of the gains are the linear gain times this (unity at 0.25, the top at 4). */
    static constexpr float gainToControllerValue = 0.25f;

    /** Widest bus that a processor offers; files asking for wider ones are held to it. */
    static constexpr int maxBusChannels = 64;

    VmProcessorBase (DataModule& dataModule, const BusesProperties& buses);

    /** One stereo input bus "Input" and one stereo output bus "Output", neither active by default. */
    explicit VmProcessorBase (DataModule& dataModule);

    ~VmProcessorBase() override;

    //==============================================================================
    juce::uint32 getUid() const noexcept                    { return uid; }
    void setUid (juce::uint32 newUid) noexcept              { uid = newUid; }

    /** The uid of the chain holding this processor; 0 outside any chain. */
    juce::uint32 getChainId() const noexcept                { return chainId; }
    void setChainId (juce::uint32 newChainId) noexcept      { chainId = newChainId; }

    DataModule& getDataModule() const noexcept              { return dataModule; }

    const juce::String getName() const override             { return name; }

    /** Stores the name; with notify, calls processorChanged, processorNameChanged and nameChanged. */
    void setName (const juce::String& newName, bool notify);

    juce::Colour getColour() const noexcept                 { return colour; }
    void setColour (juce::Colour newColour) noexcept        { colour = newColour; }

    /** 1 for a placeholder of a plug-in that failed to load. */
    int getMissingPluginFlag() const noexcept               { return missingPluginFlag; }
    void setMissingPluginFlag (int flag) noexcept           { missingPluginFlag = flag; }

    /** The chain setting, mirrored into the processing state. */
    bool getMuteAffectsInput() const noexcept               { return muteAffectsInput; }
    void setMuteAffectsInput (bool shouldAffectInput) noexcept;

    /** The cue currently controlling this processor, or null. */
    Cue* getControllingCue() const noexcept                 { return controllingCue.get(); }
    void setControllingCue (const juce::WeakReference<Cue>& cue) noexcept   { controllingCue = cue; }

    //==============================================================================
    ProcessingState& getProcessingState() noexcept          { return *processingState; }
    const ProcessingState& getProcessingState() const noexcept { return *processingState; }
    ProcessingFade& getMuteFade() noexcept                  { return muteFade; }
    ProcessingFade& getStateFade() noexcept                 { return stateFade; }
    MidiProperties& getMidiProperties() noexcept            { return *midiProperties; }
    const MidiProperties& getMidiProperties() const noexcept { return *midiProperties; }

    /** The incoming MIDI kept for MIDI thru; prepareToPlay makes room for 4096 bytes. */
    juce::MidiBuffer& getMidiThruBuffer() noexcept          { return midiThruBuffer; }

    //==============================================================================
    // The state setters (message thread). Listeners are called synchronously; controller feedback is
    // sent only when notifyControllers is set.

    void setProcessingEnabled (bool shouldBeEnabled, bool notifyControllers);
    void setBypassed (bool shouldBeBypassed, bool notifyControllers);
    void setAudioMuted (bool shouldBeMuted, bool notifyControllers);

    /** With exclusive, every other processor takes the opposite state (see the processor manager). */
    void setMidiMuted (bool shouldBeMuted, bool notifyControllers, bool exclusive);
    void setIsolated (bool shouldBeIsolated, bool notifyControllers);

    /** Flips the on/off state a state button or a controller's toggle stands for (processing,
        bypass, audio mute, MIDI mute, isolate), with controller feedback; other ids change nothing. */
    void toggleState (int controlId, bool exclusiveMidiMute = false);

    void setInputGain (float gain, bool notifyControllers);
    void setOutputGain (float gain, bool notifyControllers);

    bool isProcessingEnabled() const noexcept;
    bool isBypassed() const noexcept;
    bool isAudioMuted() const noexcept;
    bool isMidiMuted() const noexcept;
    bool isIsolated() const noexcept;
    float getInputGain() const noexcept;
    float getOutputGain() const noexcept;

    /** Called by the processor manager when the user's selection changes. */
    void setSelected (bool shouldBeSelected);

    /** Listen through the PFL bus, or solo a chain in place, as the project's solo mode says. */
    void setSolo (bool solo, bool notifyControllers);

    /** Listened, or in solo-in-place mode a chain soloed in place. */
    bool isSoloed() const;

    /** Whether the processor's signal goes to the listen bus. */
    bool isListened() const noexcept                        { return listened.load(); }
    void setListened (bool shouldBeListened) noexcept       { listened = shouldBeListened; }

    /** Audio thread: queues a note-off for every held note; the next MIDI processing inserts them. */
    void releaseHeldNotes() noexcept;

    /** The "Rename Plugin" prompt, without waiting; "Next" renames and goes on to the next processor's
        prompt. */
    void showRenameDialog();

    /** A listener is held once; removal during a callback is safe. */
    void addListener (vmProcessorListener* listener);
    void removeListener (vmProcessorListener* listener);

    //==============================================================================
    // juce::AudioProcessor

    /** Subclasses extend it and call it. */
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void numChannelsChanged() override;

    //==============================================================================
    // Own virtual operations

    /** Sets the framework's suspended flag under its callback lock. */
    virtual void setProcessingSuspended (bool shouldBeSuspended);

    bool isSelected() override                              { return selected; }

    virtual bool hasRoutableAudioInput() = 0;
    virtual bool hasRoutableAudioOutput() = 0;
    virtual bool hasRoutableMidiInput() = 0;
    virtual bool hasRoutableMidiOutput() = 0;

    /** A ProcessorType. */
    virtual int getProcessorType() = 0;

    /** Appends the "Processing State" group; subclasses call this first and add their own groups. */
    void addParametersToTree (juce::ValueTree& tree) override;

    /** "Processor" followed by the uid in decimal. */
    juce::String getControllableId() override;

    bool setParameterFromController (int controlId, ControllerTransformOptions& options, VmControl* source, float value) override;

    virtual bool setBusChannelCountByIndex (int numChannels, int busIndex, bool isInput);

    /** Changes a bus's width (at most what it supports, up to 64) while the processor is suspended, then
        prepares it again and lets the router drop connections that no longer fit.
    */
    virtual bool setBusChannelCount (int numChannels, Bus* bus, bool isInput);

    /** Runs a change of the bus layout while the processor is suspended, then prepares it again and
        lets the router drop connections that no longer fit; returns what the change returned.
    */
    bool changeLayoutSuspended (const std::function<bool()>& change);

    virtual juce::String getInfoText()                      { return {}; }
    virtual juce::String getTypeId()                        { return {}; }
    virtual const juce::Array<juce::AudioProcessorParameter*>& getControllableParameters();

    float getParameterValue (int controlId) override;
    juce::String getParameterText (int controlId, float value) override;

    /** The name, a blank and "Input", "Output" or "Mute" for the gains and the audio mute. */
    juce::String getParameterShortName (int controlId) override;

    /** Plug-in containers return their in-chain flag. */
    virtual bool isInChain()                                { return false; }

    /** Called by setName when it notifies. */
    virtual void nameChanged() {}

    //==============================================================================
    /** Calls processorChanged on every listener, then the given specific callback, last added first. */
    void callProcessorListeners (void (vmProcessorListener::*specific) (VmProcessorBase*));

    /** prepareToPlay with the audio device's rate and block size, or 48000 Hz and 512 samples while no
        device is open. */
    void prepareForCurrentDevice();

    /** Calls the function with every listener, last added first. */
    template <typename Callback>
    void callListeners (Callback&& callback)                { listeners.call (std::forward<Callback> (callback)); }

protected:
    /** The new state of an on/off control: a toggle flips the current state on the press (the top of
        the output range) and ignores the release, anything else is on above the input minimum; reverse
        inverts the result. */
    static bool getSwitchState (bool current, ControllerTransformOptions& options, float value);

private:
    static BusesProperties getDefaultBuses();
    static void askForNewName (juce::WeakReference<VmProcessorBase> processor);
    void applyBooleanControl (int controlId, ControllerTransformOptions& options, float value);
    void applyGainControl (int controlId, ControllerTransformOptions& options, VmControl* source, float value);
    bool getControlState (int controlId) const;
    void applyExclusiveMidiMute (bool shouldBeMuted);
    bool isSoloInPlaceMode() const;
    void listenAlone (bool solo);
    void announceStateChange (int controlId, bool state, bool notifyControllers);
    void announceGainChange (int controlId, float gain, bool notifyControllers, VmControl* source = nullptr);

    std::unique_ptr<MidiProperties> midiProperties;
    juce::uint32 uid = 0;
    juce::uint32 chainId = 0;
    std::unique_ptr<ProcessingState> processingState;
    DataModule& dataModule;
    juce::String name;
    juce::ListenerList<vmProcessorListener> listeners;
    juce::WeakReference<Cue> controllingCue;
    juce::Colour colour { juce::Colours::transparentBlack };
    bool muteAffectsInput = false;
    ProcessingFade muteFade;
    ProcessingFade stateFade;
    juce::MidiBuffer midiThruBuffer;
    int missingPluginFlag = 0;
    bool selected = false;
    std::atomic<bool> listened { false };

    JUCE_DECLARE_WEAK_REFERENCEABLE (VmProcessorBase)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VmProcessorBase)
};
