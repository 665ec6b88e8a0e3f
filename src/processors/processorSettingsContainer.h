#pragma once

#include "processors/MidiProperties.h"
#include "processors/ProcessingState.h"

class SnapshotFilter;

/**
    A detached copy of one processor's settings: its uid and name, its processing state and its MIDI
    properties. Captured from a processor, written to and read from value trees (projects, global
    snapshots) and applied back whole or through a snapshot filter. A plain value owned by its user;
    message thread only.
*/
class processorSettingsContainer
{
public:
    processorSettingsContainer();
    virtual ~processorSettingsContainer();

    /** Appends one "ProcessorSettingsContainer" child to the parent. */
    virtual void writeToValueTree (juce::ValueTree& parent) const;

    /** Writes the node that capturing the processor and writeToValueTree() would append, in
        juce::ValueTree's binary form, without building it (for a project's fingerprint). */
    static void writeToStream (VmProcessorBase& processor, juce::OutputStream& out);

    /** Reads the parent's first "ProcessorSettingsContainer" child; without one nothing changes. */
    virtual void readFromValueTree (const juce::ValueTree& parent);

    /** Applies the categories that the filter lets through; isolate only with applyIsolate. */
    virtual void applyToProcessor (VmProcessorBase& processor, const SnapshotFilter& filter, bool applyIsolate);

    /** Applies everything; with restoreIdentity also the uid, the name and the isolate state. */
    virtual void restoreToProcessor (VmProcessorBase& processor, bool restoreIdentity);

    virtual void captureFromProcessor (VmProcessorBase& processor);

    /** A gain read from a file; one that is no number (StoredNumber) reads as unity. */
    static float readStoredGain (const juce::var& stored);

    ProcessingState processingState;
    VmProcessorBase::MidiProperties midi { VmProcessorBase::MidiProperties::Use::copyOnly };
    juce::uint32 uid = 0;
    juce::String name;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (processorSettingsContainer)
};
