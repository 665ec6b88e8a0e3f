/*
 * Edits a private copy of a trigger in a message editor and passes each change the editor
 * broadcasts on to the snapshot list.
 */
#include "ui/panels/GlobalSnapshotTriggerMessageBox.h"

#include "processors/GlobalSnapshotList.h"

GlobalSnapshotTriggerMessageBox::GlobalSnapshotTriggerMessageBox (const juce::MidiMessage& trigger,
                                                                  juce::WeakReference<GlobalSnapshot> snapshotToEdit,
                                                                  juce::WeakReference<GlobalSnapshotList> owner)
    : message (trigger), snapshot (snapshotToEdit), list (owner)
{
    // The editor gets the address of the member, not of the constructor's argument, so its edits
    // land in the copy that changeListenerCallback stores.
    editor.message = &message;
    editor.refreshFromMessage();
    editor.addChangeListener (this);
    addAndMakeVisible (editor);
    setSize (editor.getWidth(), editor.getHeight());
}

GlobalSnapshotTriggerMessageBox::~GlobalSnapshotTriggerMessageBox()
{
    editor.removeChangeListener (this);
}

void GlobalSnapshotTriggerMessageBox::resized()
{
    editor.setTopLeftPosition (0, 0);
}

void GlobalSnapshotTriggerMessageBox::changeListenerCallback (juce::ChangeBroadcaster*)
{
    auto* owner = list.get();
    auto* edited = snapshot.get();

    // A weak reference turns null once its object is deleted; the edit then stays in the copy and
    // onStored is not called.
    if (owner == nullptr || edited == nullptr)
        return;

    owner->setMidiTrigger (message, edited);

    if (onStored != nullptr)
        onStored();
}
