#pragma once

#include "app/DataModule.h"

#include <memory>

class CueList;
class VmProcessorBase;
class vmProcessorListener;

/**
    The one process-wide facade through which code without another path to the model reaches the data
    module and its managers, and finds processors, cues and global snapshots by id, number or name.
    Ids, numbers and names that match nothing change nothing and report nothing.

    Message thread only; code that may run during shut-down tests the global `apiController` pointer
    for null first.
*/
class ApiController
{
public:
    explicit ApiController (DataModule::Ptr dataModule);
    virtual ~ApiController();

    DataModule& getDataModule() const noexcept { return *dataModule; }

    //==============================================================================
    /** The first processor with the id, or null. */
    std::shared_ptr<VmProcessorBase> getProcessorById (juce::uint32 id) const;

    /** The first hosted plug-in with the id, or null. */
    std::shared_ptr<VmProcessorBase> getPluginById (juce::uint32 id) const;

    /** Renames the first processor with the id and tells its listeners. */
    void renameProcessor (juce::uint32 id, const juce::String& newName);

    /** Adds the listener to the processor's listeners unless it is there already. */
    void addProcessorListener (juce::uint32 id, vmProcessorListener*);

    /** Removes the listener from the processor's listeners; safe from inside their callbacks. */
    void removeProcessorListener (juce::uint32 id, vmProcessorListener*);

    /** Whether a processor, a chain or a router node already has the id. */
    bool isIdInUse (juce::uint32 id) const;

    //==============================================================================
    /** Makes the chain at that 0-based position of the chain manager's list the only selected
        processor; without a window or such a chain nothing happens. */
    void selectChainByIndex (int index);

    /** The same for the first chain whose name equals the text exactly. */
    void selectChainByName (const juce::String& name);

    //==============================================================================
    /** Fires the cue with that number in the first list with that list number, without moving the
        list's next mark; when the list has no such cue, a GO on that list. */
    void fireCueInList (const juce::String& listNumber, const juce::String& cueNumber);

    /** Fires the cue with that number in the armed list without moving its next mark; an empty number
        is a GO on the armed list. */
    void fireCue (const juce::String& cueNumber);

    /** Recalls the first global snapshot with the id. */
    void recallGlobalSnapshotById (juce::uint32 id);

    /** Applies the sample rate to the open device; without a device nothing happens. */
    void setSampleRate (double sampleRate);

private:
    static void go (CueList&);
    void selectProcessorInWindows (juce::uint32 uid);

    DataModule::Ptr dataModule;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ApiController)
};
