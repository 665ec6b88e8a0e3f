#pragma once

#include "processors/InternalPlugin.h"

/**
    Stands in for a plug-in that could not be created on this machine (not installed, not scanned or
    failing to load). It keeps the missing plug-in's description and the last state it was given, so
    its container keeps its place, settings and snapshots and is saved back unchanged. Audio and MIDI
    pass through untouched; its editor tells the user what is missing.
*/
class DummyPlugin  : public InternalPlugin
{
public:
    explicit DummyPlugin (const juce::PluginDescription& missingPlugin);
    ~DummyPlugin() override;

    /** The editor: a black page saying which plug-in is missing and how to replace it. */
    class DummyPluginUi;

    /** The missing plug-in's descriptive name followed by its format in brackets. */
    const juce::String getName() const override;

    void prepareToPlay (double, int) override                       {}
    void releaseResources() override                                {}

    /** Leaves audio and MIDI as they are. */
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}

    bool canAddBus (bool) const override                            { return true; }
    double getTailLengthSeconds() const override                    { return 0.0; }
    bool acceptsMidi() const override                               { return true; }
    bool producesMidi() const override                              { return true; }

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override                                 { return true; }

    int getNumPrograms() override                                   { return 0; }
    int getCurrentProgram() override                                { return 0; }
    void setCurrentProgram (int) override                           {}
    const juce::String getProgramName (int) override                { return {}; }
    void changeProgramName (int, const juce::String&) override      {}

    /** The state last given to setStateInformation, byte for byte. */
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    /** The parameter values last given (from the project, or by a snapshot recall), kept to be written
        back: the missing plug-in's own parameters are unknown here. */
    void setStoredParameterValues (const juce::Array<float>& values)   { storedParameterValues = values; }
    const juce::Array<float>& getStoredParameterValues() const noexcept { return storedParameterValues; }

    /** The missing plug-in's description, so that the container is saved as that plug-in. */
    void fillInPluginDescription (juce::PluginDescription& description) const override;

    /** The type id and name the missing plug-in was saved with, so that saving writes them back
        unchanged. A description rebuilt from a saved element, or a known type found for it, does not
        give them again. */
    void setSavedType (const juce::String& savedTypeId, const juce::String& savedTypeName);

    /** The saved type id, else the description's identifier string. */
    juce::String getTypeId() const;

    /** The saved type name, else the description's descriptive name. */
    juce::String getTypeName() const;

private:
    const juce::PluginDescription description;
    juce::MemoryBlock stateData;
    juce::Array<float> storedParameterValues;
    juce::String typeId, typeName;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DummyPlugin)
};

//==============================================================================
class DummyPlugin::DummyPluginUi  : public juce::AudioProcessorEditor
{
public:
    explicit DummyPluginUi (DummyPlugin& owner);
    ~DummyPluginUi() override;

    void paint (juce::Graphics&) override;

    const juce::String& getDescriptionLine() const noexcept         { return descriptionLine; }
    const juce::String& getHelpText() const noexcept                { return helpText; }

private:
    const juce::String descriptionLine, helpText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DummyPluginUi)
};
