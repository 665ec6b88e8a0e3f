#pragma once

#include "cues/CueGroup.h"
#include "engine/LTCreader.h"
#include "engine/MidiListener.h"
#include "engine/MidiMessageFifo.h"

#include <juce_osc/juce_osc.h>

class CueListManager;
class CueTrigger;

/**
    One cue list: a group with a list number, a next cue (what the next GO fires), a current cue (the
    last one fired), the cues the engine ticks, and the active triggers of its cues. Lists are made
    only by the cue list manager.

    Threads: editing, GO, OSC and timecode matching on the message thread; MIDI arrives on a device's
    thread and only goes into the list's queue; the engine's tick (processTick) takes the queue, matches
    the MIDI triggers and decodes MIDI Show Control, whose GOs the manager resolves and carries out on
    the message thread, and times the running cues. Whatever the engine reads is changed under the
    manager's lock.
*/
class CueList  : public CueGroup,
                 public MidiListener,
                 public juce::OSCReceiver::Listener<juce::OSCReceiver::MessageLoopCallback>,
                 public LTCreader::Listener
{
public:
    /** The type of a list's tree in the project file. */
    static inline const juce::Identifier treeType { "CueList" };

    /** The MIDI device id of a list that takes MIDI from no device (0 means none as well). */
    static constexpr juce::uint32 noMidiDevice = 0xffffffffu;

    CueList (CueListManager&, DataModule&);
    ~CueList() override;

    /** The group's values and the list's own: "MidiTriggerDeviceId", "ShowMode", "ArmedMidi",
        "ListNumber", "OscActive", "TriggerSetsNext". */
    void writeToValueTree (juce::ValueTree&) const override;
    void readFromValueTree (const juce::ValueTree&, bool assignNewUid = false) override;

    CueListManager& getManager() const noexcept              { return manager; }
    DataModule& getDataModule() const noexcept               { return dataModule; }

    /** The list views poll the rows of its cues, not the list. */
    bool needsRepaint() override                             { return false; }

    /** The list views wrap a cue action dropped onto a list into a new group. */
    bool acceptsActions() const override                     { return false; }

    //==============================================================================
    const juce::String& getListNumber() const noexcept       { return listNumber; }
    void setListNumber (const juce::String& number)          { listNumber = number; }

    bool isArmed() const noexcept                            { return armed; }
    void setArmedFlag (bool isNowArmed);

    /** Stored for the list views; no effect here. */
    bool isShowMode() const noexcept                         { return showMode; }
    void setShowMode (bool shouldShow)                       { showMode = shouldShow; }

    /** MIDI (MIDI Show Control included) is taken only while the list is armed. */
    bool isArmedMidi() const noexcept                        { return armedMidi; }
    void setArmedMidi (bool onlyWhenArmed) noexcept          { armedMidi = onlyWhenArmed; }

    /** Whether the GOs of triggers and MIDI Show Control move the next mark on. */
    bool doTriggersSetNext() const noexcept                  { return triggerSetsNext; }
    void setTriggersSetNext (bool shouldSetNext) noexcept    { triggerSetsNext = shouldSetNext; }

    /** The list takes its OSC triggers from the program's OSC remote. */
    bool isOscActive() const noexcept                        { return oscActive; }

    /** The list's OSC switch: switching it on also switches the OSC remote on, so that the triggers
        hear something; switching it off leaves the remote as it is. */
    void setOscActive (bool shouldListen);

    juce::uint32 getMidiTriggerDevice() const noexcept       { return midiTriggerDeviceId; }

    /** Moves the list's MIDI registration to the input device with that id; 0 and noMidiDevice stop
        it. An id that names no device is kept, and receives nothing. The list keeps its device when a
        new project or a loaded setup makes the devices anew. */
    void setMidiTriggerDevice (juce::uint32 deviceId);

    //==============================================================================
    Cue* getNextCue() const noexcept                         { return nextCue.get(); }
    Cue* getCurrentCue() const noexcept                      { return currentCue.get(); }
    Cue* getFirstCue() const noexcept                        { return getChild (0); }

    /** Message thread: GO on one cue. Starts it, makes it current and hands it to the engine, whose
        next tick, brought forward by the GO, takes its first step. With advance the next mark moves
        on after it; without, the next cue stays as it was, even when it was the fired cue. Null does
        nothing. */
    void fireCue (Cue*, bool advance);

    /** Moves the next mark; null clears it. The armed list tells the manager's listeners. */
    void setNextCue (Cue*);

    /** Makes the cue the list's current one, marked as if it had been fired, without firing it: a
        backup shows where its primary stands. Null clears the mark. Tells no listeners. */
    void setCurrentCue (Cue*);

    /** Has the manager send its change message: cues of the list were added, removed or renamed. */
    void announceContentsEdited();

    /** Returns the changed flag and clears it. */
    bool takeChangedFlag() noexcept                          { return std::exchange (changed, false); }

    /** Stops every running cue (and the members of running groups); the running cues become empty. */
    void stopRunningCues();

    int getNumRunningCues() const;

    /** A cue of the list (and the cues nested in it) leaves the running cues, with withTriggers also
        the trigger array: it is being removed from the list. */
    void releaseCue (Cue&, bool withTriggers);

    //==============================================================================
    /** Called by an active trigger of one of the list's cues. */
    void registerTrigger (CueTrigger*);
    void unregisterTrigger (CueTrigger*);
    bool hasTrigger (const CueTrigger*) const;

    /** The first MIDI trigger of another cue (or of a deleted one) learned as the same control, or null. */
    CueTrigger* findDuplicateMidiTrigger (const Cue* owner, const juce::MidiMessage&) const;

    /** Warns the user, without waiting for the answer, when another cue's MIDI trigger already answers
        the message just learned for the owner's trigger. */
    void checkDuplicateMidiTrigger (const Cue* owner, const juce::MidiMessage&) const;

    //==============================================================================
    /** A device's MIDI thread: queues the message unless the list takes MIDI only while armed. */
    void handleIncomingMidiMessage (MidiInputDevice*, const juce::MidiMessage&) override;

    /** Message thread: fires the cues whose OSC trigger has exactly this address. The framework's
        message has lost a trailing slash; a receiver that has the address as sent passes it to
        handleOscAddress instead. */
    void oscMessageReceived (const juce::OSCMessage&) override;
    void handleOscAddress (const juce::String& address);

    /** Message thread: fires the cues whose timecode trigger the frame reaches. */
    void timecodeReceived (const LTCreader::Timecode&) override;

    /** Engine thread, under the manager's lock: the queued MIDI, then one step of each running cue. A
        cue still holding back with its post-wait holds back the cues fired after it. */
    void processTick();

    //==============================================================================
    /** The state of the list's window ("CueListWindowState"), kept for the window and for workspaces;
        not written with the list. Message thread. */
    const juce::ValueTree& getWindowState() const noexcept   { return windowState; }
    void setWindowState (const juce::ValueTree& state)       { windowState = state.createCopy(); }

private:
    Cue* chooseNextCueAfter (Cue* fired) const;

    void takeMidiMessage (const juce::MidiMessage&);
    int getMaxGosPerMessage() const noexcept;

    CueListManager& manager;
    DataModule& dataModule;
    MidiMessageFifo midiQueue;
    juce::Array<juce::WeakReference<Cue>> runningCues;
    juce::WeakReference<Cue> nextCue, currentCue;
    juce::Array<CueTrigger*> triggers;
    juce::uint32 midiTriggerDeviceId = noMidiDevice;
    juce::String listNumber;
    juce::ValueTree windowState;
    std::atomic<bool> armed { false }, armedMidi { false };
    bool oscActive = false, showMode = false, triggerSetsNext = false;
    bool inTick = false;
    bool changed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CueList)
};
