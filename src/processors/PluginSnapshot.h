#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "processors/SnapshotBase.h"

class DummyPlugin;
class PluginContainer;

/**
    The complete state of one hosted plug-in: its own state chunk and the normalised values of all its
    parameters, with the type of plug-in it was taken from. Message thread only; capture and recall call
    the plug-in without a lock against the audio thread.
*/
class PluginSnapshot  : public SnapshotBase
{
public:
    PluginSnapshot();
    ~PluginSnapshot() override;

    /** Whether two type identifiers name the same plug-in type: their first two "-" parts are equal,
        ignoring case. Identifiers of fewer than two parts match nothing.
    */
    static bool pluginTypeIdsMatch (const juce::String& a, const juce::String& b);

    /** Whether pluginTypeId is exactly the processor's type identifier. */
    bool matchesProcessor (VmProcessorBase& processor) override;

    /** Takes the chunk, the parameter values (a placeholder's kept ones) and the current program of a
        plug-in container; other processors are not captured. With ask, while updates are confirmed,
        the user is asked first without waiting, and OK captures later (unless the snapshot or the
        processor is gone by then) and has the plug-in's list say it changed. */
    bool update (VmProcessorBase& processor, bool ask, bool notify) override;

    /** Loads the chunk (when asked), then sets every stored parameter value over it; the stored
        values are first extended with zeros to the plug-in's parameters (never cut). A placeholder
        keeps the values instead. An isolated processor, and one of another plug-in type unless "forceSnapshots" is
        set, are left alone.
    */
    void recall (VmProcessorBase& processor, bool loadChunks, const ExcludedParameters* excluded = nullptr) override;

    /** A "PluginSnapshot" element. */
    juce::ValueTree writeToValueTree() const override;
    void readFromValueTree (const juce::ValueTree& tree, bool readUid) override;

    /** Writes the element that a snapshot newly captured from the plug-in would write, less its id and
        time (which change with every capture), in juce::ValueTree's binary form without building it:
        for a project's fingerprint. The state chunk is read into the block given, which keeps its
        memory from one plug-in to the next. */
    static void writePresentStateToStream (PluginContainer& container, juce::OutputStream& out, juce::MemoryBlock& chunk);

    /** Steps only the plug-in's parameters that exist; a parameter without a stored value heads for 0. */
    void applyParameterValues (VmProcessorBase& processor, const juce::Array<float>& steps,
                               const ExcludedParameters* excluded = nullptr) override;

    int getNumParameterValues() const override                  { return parameterValues.size(); }
    float getParameterValue (int index) const override          { return parameterValues[index]; }

    /** Takes the other's chunk, values, name, time, type and program; its id too unless keepOwnUid. */
    void copyFrom (const PluginSnapshot& other, bool keepOwnUid);

    juce::String pluginTypeId;
    juce::Array<float> parameterValues;
    juce::MemoryBlock chunkData;

    /** False only after reading a tree whose parameters element held no value. */
    bool hasParameterValues = true;

    /** The program at capture, kept for information: recall does not change the program. */
    int loadedPreset = 0;

    /** Whether updating a snapshot asks the user first ("PluginSnapshotConfirm", on by default; never
        without settings). */
    static bool isConfirmingUpdates();

    /** The question asked before an update; the snapshot panel asks it without waiting. */
    static constexpr const char* updateSnapshotTitle = "Update Snapshot";

    /** "Do you want to update " and the name and "?". */
    static juce::String getUpdateQuestion (const juce::String& snapshotName);

    /** The parameters a snapshot stores, by index: the hosted instance's, or the container's own when it
        hosts none. */
    static const juce::Array<juce::AudioProcessorParameter*>& getParametersOf (PluginContainer&);

private:
    void capture (VmProcessorBase& processor, bool notify);
    static DummyPlugin* getPlaceholder (PluginContainer&);
    static bool isForcingSnapshots();

    JUCE_DECLARE_WEAK_REFERENCEABLE (PluginSnapshot)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginSnapshot)
};
