#pragma once

#include "engine/MidiLearnerObject.h"
#include "processors/GlobalSnapshotListener.h"

class DataModule;
class GlobalSnapshot;
class GlobalSnapshotList;

/**
    The MIDI trigger of one global snapshot, in a box of its own: the trigger as text, "Learn" to take
    the next MIDI message from any input as the trigger, "Edit" to open a message editor on it and
    "Remove Trigger". It keeps no copy of the trigger but looks it up in the list at each refresh, so
    that it shows changes made elsewhere. When its snapshot is removed or the list cleared (a project
    closed, new or opened) it stops learning and closes its call-out. Message thread only.
*/
class GlobalSnapshotTriggerEditor  : public juce::Component,
                                     public MidiLearnerObject,
                                     public juce::Button::Listener,
                                     private GlobalSnapshotListener
{
public:
    GlobalSnapshotTriggerEditor (juce::WeakReference<GlobalSnapshot>, DataModule&);
    ~GlobalSnapshotTriggerEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

    /** Stores the learned message as the snapshot's trigger. */
    void learned (const juce::MidiMessage&, int mode) override;

    /** Shows the trigger, or "No Trigger Set" with only the learn button. */
    void updateDisplay();

    juce::TextButton learnButton { "learnButton" };
    juce::Label messageLabel { "new label", "No Message Set" };
    juce::TextButton editButton { "editButton" };
    juce::TextButton clearButton { "clearButton" };

    /** The learn tag of this editor. */
    static constexpr int learnMode = 12;

    /** The window ids of the boxes of the trigger editor and of its message editor. */
    static constexpr const char* windowId = "Global Snapshot Trigger";
    static constexpr const char* messageWindowId = "Global Snapshot Trigger Message";

private:
    void globalSnapshotRemoved (GlobalSnapshot*) override;
    void globalSnapshotsCleared() override;
    void globalSnapshotsChanged() override                   {}
    void globalSnapshotRecalled (GlobalSnapshot*, int) override {}

    /** The snapshot went: nothing here acts any more, and the call-out closes. */
    void snapshotGone();

    GlobalSnapshotList* getList() const;

    /** The snapshot's first trigger message, or null. */
    const juce::MidiMessage* findTriggerMessage() const;

    void openMessageEditor();

    juce::WeakReference<GlobalSnapshot> snapshot;
    DataModule& dataModule;
    juce::WeakReference<GlobalSnapshotList> listenedTo;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlobalSnapshotTriggerEditor)
};
