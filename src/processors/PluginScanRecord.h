#pragma once

#include <juce_core/juce_core.h>

#include <set>

/**
    How far the plug-in scanner got in its current pass over one format, kept in a file of the per-user
    folder so that a scanner started again after a crash knows which plug-in brought it down and goes on
    with the ones it had not reached.

    The scanner notes each file before it loads it and again once it is done with it: a file begun but
    not done is the one that was loading when the last run ended. The record is cleared when the pass
    ends, whether it finished or was cancelled, so the next pass starts from the beginning.
*/
class PluginScanRecord
{
public:
    /** Reads the record of the format's current pass (empty when there is none). */
    explicit PluginScanRecord (const juce::String& formatName);

    /** True when the file was scanned earlier in this pass. */
    bool isDone (const juce::String& fileOrIdentifier) const;

    /** The file that was loading when the last run ended, or an empty string. */
    const juce::String& getInterruptedFile() const noexcept     { return loading; }

    /** How many files this pass has done. */
    size_t getNumDone() const noexcept                          { return done.size(); }

    /** Notes that the file is about to be loaded; false when the record could not be written. */
    bool begin (const juce::String& fileOrIdentifier);

    /** Notes that the file is done, whatever came of it; false when the record could not be written. */
    bool markDone (const juce::String& fileOrIdentifier);

    /** Ends the pass: the record is deleted. */
    void clear();

private:
    bool write() const;

    juce::File file;
    std::set<juce::String> done;
    juce::String loading;

    JUCE_DECLARE_NON_COPYABLE (PluginScanRecord)
};
