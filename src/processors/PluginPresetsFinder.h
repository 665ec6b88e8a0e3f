#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "processors/RecursivePriorityMutex.h"

#include <functional>

/**
    Looks for the preset files of plug-in types on a thread of its own, "PresetFinderThread", which runs
    only while types are queued: the last queued type is searched first.

    A type's presets lie in "<maker>/<plug-in name>/" (any depth below it) of the per-user preset folder
    or, when the plug-in has no folder there, of the system's. VST3 presets are "*.vstpreset" files;
    LV2 plug-ins bring their presets as programs, so LV2 types are not searched; other formats take
    every file. A maker or plug-in name that could leave the preset folder ("..", a slash) is not used
    as a folder name and the type is not searched.

    The result callback runs on the finder's thread, once per type whose folder exists.
*/
class PluginPresetsFinder  : public juce::Thread
{
public:
    using ResultCallback = std::function<void (const juce::PluginDescription&, const juce::Array<juce::File>&)>;

    PluginPresetsFinder (juce::File userPresetFolder, juce::File systemPresetFolder, ResultCallback onResult);

    /** Stops the search, waiting for the file being looked at. */
    ~PluginPresetsFinder() override;

    /** "~/.vst3/presets" */
    static juce::File getDefaultUserPresetFolder();

    /** "/usr/share/vst3/presets" */
    static juce::File getDefaultSystemPresetFolder();

    /** Message thread: queues the type and starts the thread when it is not running. */
    void queue (const juce::PluginDescription& description);

    /** Whether types are queued or being searched; false once every result has been reported. */
    bool isSearching();

    /** The folder to search for the type, or a null file when there is none. */
    juce::File findPresetFolder (const juce::PluginDescription& description) const;

    /** The file pattern of the format's presets; empty for a format that keeps no preset files. */
    static juce::String getFilePattern (const juce::String& formatName);

    /** A name that stays one folder below its parent: not empty, not "." or "..", no slash. */
    static bool isSafeFolderName (const juce::String& name);

private:
    void run() override;
    bool takeNext (juce::PluginDescription& next);
    juce::Array<juce::File> findFiles (const juce::File& folder, const juce::String& pattern);

    const juce::File userPresetFolder, systemPresetFolder;
    const ResultCallback onResult;

    RecursivePriorityMutex queueLock;
    juce::Array<juce::PluginDescription> queued;

    // Under queueLock: false once run has seen the queue empty and is on its way out.
    bool searching = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginPresetsFinder)
};
