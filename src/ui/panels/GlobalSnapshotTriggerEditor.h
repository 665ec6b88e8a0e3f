#pragma once

#include "engine/MidiLearnerObject.h"

class DataModule;
class GlobalSnapshot;
class GlobalSnapshotList;

/**
    The MIDI trigger of one global snapshot, in a box of its own: the trigger as text, "Learn" to take
    the next MIDI message from any input as the trigger, "Edit" to open a message editor on it and
    "Remove Trigger". It keeps no copy of the trigger but looks it up in the list at each refresh, so
    that it shows changes made elsewhere. Message thread only.
*/
class GlobalSnapshotTriggerEditor  : public juce::Component,
                                     public MidiLearnerObject,
                                     public juce::Button::Listener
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
    GlobalSnapshotList* getList() const;

    /** The snapshot's first trigger message, or null. */
    const juce::MidiMessage* findTriggerMessage() const;

    void openMessageEditor();

    juce::WeakReference<GlobalSnapshot> snapshot;
    DataModule& dataModule;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlobalSnapshotTriggerEditor)
};
