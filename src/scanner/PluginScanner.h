#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "processors/PluginScanRecord.h"

#include <functional>

class PluginListFile;

/**
    Scans the installed plug-ins of one format into "Plugins.xml", one file at a time, saving each
    result as soon as it is known. A plug-in that brings the process down therefore costs only itself:
    the run started after the crash blacklists it (the plug-in manager lists it as crashed) and goes on
    with the files the crashed run had not reached.

    A file that loads but holds no plug-in goes into the failed list. Files that are blacklisted, listed
    as timed out (the program kills a scanner that hangs in one), or whose listing is still up to date,
    are not loaded again.
*/
class PluginScanner
{
public:
    /** Looks for the format's plug-ins in the folders of the search path, recursively. */
    PluginScanner (juce::AudioPluginFormat& format, PluginListFile& listFile, const juce::FileSearchPath& searchPath);

    /** Where the format's plug-ins are looked for by default. */
    static juce::FileSearchPath getSearchPath (juce::AudioPluginFormat& format);

    /** Scans what this pass has not done yet. True when the whole format is done and saved; false when
        a result or the pass's record could not be written.
    */
    bool scan();

    /** Scans just these files (plug-in files, or identifiers such as LV2 URIs), also when the list
        holds them as blacklisted, timed out or up to date; as scan() otherwise. */
    bool scanFiles (const juce::StringArray& files);

    /** Called once, just before the first plug-in of this run is loaded. */
    std::function<void()> beforeFirstLoad;

private:
    /** Blacklists the plug-in that brought the last run down; false when that could not be saved. */
    bool recordCrashOfLastRun();
    bool scanFile (const juce::String& fileOrIdentifier, bool evenWhenListed);

    juce::AudioPluginFormat& format;
    PluginListFile& listFile;
    const juce::FileSearchPath searchPath;
    PluginScanRecord record;

    // The list as this run found it, for the blacklist and up-to-date checks.
    juce::KnownPluginList knownAtStart;
    juce::StringArray timedOutAtStart;

    JUCE_DECLARE_NON_COPYABLE (PluginScanner)
};
