#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "app/PresetLibraryIDs.h"
#include "processors/PluginPresetsFinder.h"
#include "processors/ProcessorAddRemoveListener.h"

/**
    The preset library: for every plug-in type used during the run, its programs and the preset files
    found for it, in the tree "LibraryData". It lives as long as the data module; projects coming and
    going do not clear it.

    The first plug-in of a type lists its programs at once and sends the type to the preset finder,
    whose results are handed to the message thread before they enter the tree: the tree is only ever
    touched there. Message thread only.
*/
class LibraryController  : public ProcessorAddRemoveListener
{
public:
    LibraryController (juce::File userPresetFolder = PluginPresetsFinder::getDefaultUserPresetFolder(),
                       juce::File systemPresetFolder = PluginPresetsFinder::getDefaultSystemPresetFolder());
    ~LibraryController() override;

    const juce::ValueTree& getLibraryData() const noexcept   { return libraryData; }
    PluginPresetsFinder& getPresetsFinder() noexcept          { return *finder; }

    /** The name of a type's node: the descriptive name, "-" and the format, e.g. "Echo-VST3". */
    static juce::Identifier getPluginTypeKey (const juce::PluginDescription& description);

    /** Only hosted plug-ins are listed, each type once per run; chains and the engine's processors
        are not. */
    void processorAdded (std::shared_ptr<VmProcessorBase>) override;

private:
    juce::ValueTree getOrCreatePluginNode (const juce::PluginDescription& description);
    void addPresetFiles (const juce::PluginDescription& description, const juce::Array<juce::File>& files);

    juce::ValueTree libraryData { PresetLibraryIDs::libraryData };
    std::unique_ptr<PluginPresetsFinder> finder;

    JUCE_DECLARE_WEAK_REFERENCEABLE (LibraryController)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LibraryController)
};
