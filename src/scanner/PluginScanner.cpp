/*
 * Loads plug-in files one after another and stores each outcome in the list before marking the
 * file done in the record. scan and scanFiles first settle the file that the last run left
 * interrupted, then pass their files through scanFile. They clear the record only when every file
 * went through, so after a failure the next run can carry on from it.
 */
#include "scanner/PluginScanner.h"
#include "processors/PluginListFile.h"

#include <utility>

namespace
{
    // JUCE's default VST path lacks the lxvst folders, where Debian's Linux VST plug-ins live.
    const juce::String vstSearchPath ("/usr/lib/vst;/usr/lib/lxvst;/usr/local/lib/vst;/usr/local/lib/lxvst;"
                                      "~/.vst;~/.lxvst");
    const juce::String vst3SearchPath ("~/.vst3;/usr/lib/vst3;/usr/local/lib/vst3");
}

PluginScanner::PluginScanner (juce::AudioPluginFormat& f, PluginListFile& l, const juce::FileSearchPath& path)
    : format (f), listFile (l), searchPath (path), record (f.getName())
{
    if (auto xml = listFile.getProperties().getXmlValue (PluginListFile::knownPluginListKey))
        knownAtStart.recreateFromXml (*xml);

    timedOutAtStart = listFile.getTimedOutFiles();
}

juce::FileSearchPath PluginScanner::getSearchPath (juce::AudioPluginFormat& f)
{
    if (dynamic_cast<juce::VSTPluginFormat*> (&f) != nullptr)
        return juce::FileSearchPath (vstSearchPath);

    if (dynamic_cast<juce::VST3PluginFormat*> (&f) != nullptr)
        return juce::FileSearchPath (vst3SearchPath);

    return f.getDefaultLocationsToSearch();
}

bool PluginScanner::recordCrashOfLastRun()
{
    auto crashed = record.getInterruptedFile();

    if (crashed.isEmpty())
        return true;

    // Saved before it is marked done: the other way round, a failed save would lose the crash for
    // good.
    if (! listFile.saveScanResult (format.getName(), crashed, {}, PluginListFile::ScanOutcome::crashed)
         || ! record.markDone (crashed))
        return false;

    // knownAtStart was read in the constructor, before this crash was saved.
    knownAtStart.addToBlacklist (crashed);
    return true;
}

bool PluginScanner::scan()
{
    if (! recordCrashOfLastRun())
        return false;

    for (auto& file : format.searchPathsForPlugins (searchPath, true, false))
        if (! scanFile (file, false))
            return false;

    record.clear();
    return true;
}

bool PluginScanner::scanFiles (const juce::StringArray& files)
{
    if (! recordCrashOfLastRun())
        return false;

    for (auto& file : files)
        if (! scanFile (file, true))
            return false;

    record.clear();
    return true;
}

bool PluginScanner::scanFile (const juce::String& file, bool evenWhenListed)
{
    // Holds for scanFiles as well: a file finished earlier in this pass is not loaded twice.
    if (record.isDone (file))
        return true;

    if (! evenWhenListed
         && (knownAtStart.getBlacklistedFiles().contains (file)
              || timedOutAtStart.contains (file)
              || knownAtStart.isListingUpToDate (file, format)))
        return true;

    // The exchange empties the member before the call, so later files find nothing to call.
    if (beforeFirstLoad != nullptr)
        std::exchange (beforeFirstLoad, nullptr)();

    // Must come before the load, so that a crash inside findAllTypesForFile leaves the file on
    // record as interrupted.
    if (! record.begin (file))
        return false;

    juce::OwnedArray<juce::PluginDescription> typesFound;
    format.findAllTypesForFile (typesFound, file);

    return listFile.saveScanResult (format.getName(), file, typesFound, PluginListFile::ScanOutcome::scanned)
        && record.markDone (file);
}
