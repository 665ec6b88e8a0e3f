/*
 * Searches for the preset files of plug-ins on a background thread and passes them to a callback
 * on that same thread. queue() adds a description and starts the thread when none is searching;
 * run() then takes descriptions until takeNext() refuses one. The queue and the searching flag
 * share queueLock, so a new entry is either seen by the running thread or starts a fresh one.
 */
#include "processors/PluginPresetsFinder.h"

#include <mutex>

PluginPresetsFinder::PluginPresetsFinder (juce::File userFolder, juce::File systemFolder, ResultCallback callback)
    : juce::Thread ("PresetFinderThread"),
      userPresetFolder (std::move (userFolder)),
      systemPresetFolder (std::move (systemFolder)),
      onResult (std::move (callback))
{
    jassert (onResult != nullptr);
}

PluginPresetsFinder::~PluginPresetsFinder()
{
    // The search looks at the exit flag between files, so waiting cannot hang on a long folder.
    stopThread (-1);
}

juce::File PluginPresetsFinder::getDefaultUserPresetFolder()
{
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".vst3").getChildFile ("presets");
}

juce::File PluginPresetsFinder::getDefaultSystemPresetFolder()
{
    return juce::File ("/usr/share/vst3/presets");
}

//==============================================================================
void PluginPresetsFinder::queue (const juce::PluginDescription& description)
{
    std::scoped_lock lock (queueLock);
    queued.add (description);

    if (searching)
        return;

    // A thread that found the queue empty is leaving run() and cannot take this one: let it end first.
    waitForThreadToExit (-1);
    // Waiting with queueLock held cannot deadlock, as a thread that has cleared searching in
    // takeNext() does not take the lock again.
    searching = true;
    startThread();
}

bool PluginPresetsFinder::isSearching()
{
    std::scoped_lock lock (queueLock);
    return searching;
}

bool PluginPresetsFinder::takeNext (juce::PluginDescription& next)
{
    std::scoped_lock lock (queueLock);

    if (queued.isEmpty() || threadShouldExit())
    {
        // Cleared under the lock that found the queue empty; otherwise queue() could add an entry,
        // still see a search running and leave the entry without a thread.
        searching = false;
        return false;
    }

    // Newest first: with A, B and C queued, C is taken, then B, then A.
    next = queued.removeAndReturn (queued.size() - 1);
    return true;
}

void PluginPresetsFinder::run()
{
    juce::PluginDescription description;

    while (takeNext (description))
    {
        const auto pattern = getFilePattern (description.pluginFormatName);
        const auto folder = findPresetFolder (description);

        // Such a description gets no callback at all, unlike a folder without matching files,
        // which reports an empty list.
        if (pattern.isEmpty() || folder == juce::File())
            continue;

        auto files = findFiles (folder, pattern);

        // A search cut short by the exit flag holds a partial list, which is not reported.
        if (! threadShouldExit())
            onResult (description, files);
    }
}

//==============================================================================
juce::String PluginPresetsFinder::getFilePattern (const juce::String& formatName)
{
    if (formatName == "VST3")       return "*.vstpreset";
    if (formatName == "AudioUnit")  return "*.aupreset";
    if (formatName == "LV2")        return {};
    return "*.*";
}

bool PluginPresetsFinder::isSafeFolderName (const juce::String& name)
{
    // Maker and name become path elements, so a separator or ".." in them could lead outside the
    // preset folders.
    return name.isNotEmpty() && name != "." && name != ".."
            && ! name.containsAnyOf ("/\\") && ! name.containsChar (0);
}

juce::File PluginPresetsFinder::findPresetFolder (const juce::PluginDescription& description) const
{
    const auto& maker = description.manufacturerName;
    const auto& name = description.name;

    if (! isSafeFolderName (maker) || ! isSafeFolderName (name))
        return {};

    // The first existing folder wins, even an empty one; user and system presets are not merged.
    for (const auto& base : { userPresetFolder, systemPresetFolder })
    {
        // Joined as text: the framework reads a child name that starts with "~" as a home folder.
        const auto separator = juce::File::getSeparatorString();
        const juce::File folder (base.getFullPathName() + separator + maker + separator + name);

        if (folder.isDirectory())
            return folder;
    }

    return {};
}

juce::Array<juce::File> PluginPresetsFinder::findFiles (const juce::File& folder, const juce::String& pattern)
{
    juce::Array<juce::File> files;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, pattern, juce::File::findFiles))
    {
        if (threadShouldExit())
            break;

        files.add (entry.getFile());
    }

    return files;
}
