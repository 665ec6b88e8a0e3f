#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "processors/PluginListFile.h"

class DataModule;

/**
    The catalogue of plug-in types: the known plug-ins that the scanner process writes into
    "Plugins.xml". One instance, built by the data module before the audio core, which reads the list
    at once. Its change message says that the list was read again. Message thread only.
*/
class PluginTypeManager  : public juce::ChangeListener,
                           public juce::ChangeBroadcaster
{
public:
    explicit PluginTypeManager (DataModule&);
    ~PluginTypeManager() override;

    /** Reads the known plug-ins again from "Plugins.xml"; a file without a list keeps the present one. */
    void loadPluginList();

    juce::KnownPluginList& getKnownPlugins() noexcept           { return knownPlugins; }
    const juce::File& getCrashedPluginsFile() const noexcept    { return crashedPluginsFile; }

    void changeListenerCallback (juce::ChangeBroadcaster*) override {}

private:
    const juce::File crashedPluginsFile;
    juce::KnownPluginList knownPlugins;
    std::unique_ptr<PluginListFile> pluginListFile;
    DataModule& dataModule;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginTypeManager)
};
