#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/**
    Finds the known plug-in type that a saved type identifier names, even when the plug-in moved or its
    identifier changed slightly since the project was saved. Three stages, the first that finds a type
    wins: the list's own identifier match; a score of the identifier's parts (format, name, unique id);
    the identifier without its last part.
*/
struct PluginTypeResolver
{
    /** The known type, or null when no stage finds one. */
    static std::unique_ptr<juce::PluginDescription> findType (const juce::KnownPluginList& knownPlugins,
                                                              const juce::String& savedId);

    static std::unique_ptr<juce::PluginDescription> findByScore (const juce::Array<juce::PluginDescription>& types,
                                                                 const juce::String& savedId);

    static std::unique_ptr<juce::PluginDescription> findByPrefix (const juce::Array<juce::PluginDescription>& types,
                                                                  const juce::String& savedId);
};
