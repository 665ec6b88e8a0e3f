#pragma once

#include "ui/cues/MidiMessageEditor.h"

#include <juce_audio_basics/juce_audio_basics.h>

class GlobalSnapshot;
class GlobalSnapshotList;

/**
    The message editor opened on a global snapshot's trigger. It edits its own copy of the message and
    stores each edit through the list as the snapshot's trigger, for as long as the snapshot and the
    list live, so that removing or replacing the trigger, deleting the snapshot or loading a project
    while it is open touches nothing it holds. onStored is called after each store. Message thread only.
*/
class GlobalSnapshotTriggerMessageBox  : public juce::Component,
                                         private juce::ChangeListener
{
public:
    GlobalSnapshotTriggerMessageBox (const juce::MidiMessage& trigger, juce::WeakReference<GlobalSnapshot>,
                                     juce::WeakReference<GlobalSnapshotList>);
    ~GlobalSnapshotTriggerMessageBox() override;

    void resized() override;

    const juce::MidiMessage& getMessage() const noexcept   { return message; }
    MidiMessageEditor& getEditor() noexcept                { return editor; }

    std::function<void()> onStored;

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    juce::MidiMessage message;
    juce::WeakReference<GlobalSnapshot> snapshot;
    juce::WeakReference<GlobalSnapshotList> list;
    MidiMessageEditor editor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlobalSnapshotTriggerMessageBox)
};
