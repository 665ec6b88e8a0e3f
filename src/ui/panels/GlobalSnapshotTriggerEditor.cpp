/*
 * Shows and changes the MIDI message that triggers one snapshot, with the snapshot list as the
 * only store. Learn hands over to the MIDI learn sender and control comes back in learned(), Edit
 * launches a separate box that calls back once it has stored, and Remove acts on the list at once.
 * All three paths end in updateDisplay(), which reads the result back through
 * findTriggerMessage(). The list's removal and clear notifications both lead to snapshotGone().
 */
#include "ui/panels/GlobalSnapshotTriggerEditor.h"

#include "app/DataModule.h"
#include "engine/AudioCore.h"
#include "engine/MidiHandler.h"
#include "processors/GlobalSnapshotList.h"
#include "ui/cues/MidiMessageEditor.h"
#include "ui/panels/GlobalSnapshotTriggerMessageBox.h"
#include "ui/shell/DialogHelpers.h"

GlobalSnapshotTriggerEditor::GlobalSnapshotTriggerEditor (juce::WeakReference<GlobalSnapshot> snapshotToEdit, DataModule& dm)
    : snapshot (snapshotToEdit), dataModule (dm)
{
    learnButton.setButtonText ("Learn");
    editButton.setButtonText ("Edit");
    clearButton.setButtonText ("Remove Trigger");

    addDialogChild (*this, learnButton, this);
    setUpDialogLabel (*this, messageLabel, 15.0f, { 4, 37, 149, 24 });
    messageLabel.getProperties().set ("test-id", "triggerLabel");
    addDialogChild (*this, editButton, this);
    addDialogChild (*this, clearButton, this);

    learnButton.setBounds (4, 9, 68, 24);
    editButton.setBounds (80, 9, 68, 24);
    clearButton.setBounds (4, 64, 144, 24);

    setSize (152, 92);
    updateDisplay();

    // Held weakly so that the destructor unregisters from the very list registered with here, and
    // skips that if the list has been deleted first.
    listenedTo = getList();

    if (auto* list = listenedTo.get())
        list->addGlobalSnapshotListener (this);
}

GlobalSnapshotTriggerEditor::~GlobalSnapshotTriggerEditor()
{
    if (auto* list = listenedTo.get())
        list->removeGlobalSnapshotListener (this);
}

void GlobalSnapshotTriggerEditor::globalSnapshotRemoved (GlobalSnapshot* removed)
{
    if (removed == snapshot.get())
        snapshotGone();
}

void GlobalSnapshotTriggerEditor::globalSnapshotsCleared()
{
    snapshotGone();
}

void GlobalSnapshotTriggerEditor::snapshotGone()
{
    // A message learned now would belong to no snapshot.
    stopLearning();
    closeCallOutOf (*this);
}

void GlobalSnapshotTriggerEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff3b3b3b));
}

void GlobalSnapshotTriggerEditor::resized()
{
    // At the constructor's width of 152 this gives 152 * 0.9818 = 149.2, rounded to 149, the width
    // the label was set up with.
    messageLabel.setBounds (4, 37, juce::roundToInt (getWidth() * 0.9818), 24);
}

GlobalSnapshotList* GlobalSnapshotTriggerEditor::getList() const
{
    return dataModule.getGlobalSnapshotList();
}

const juce::MidiMessage* GlobalSnapshotTriggerEditor::findTriggerMessage() const
{
    auto* list = getList();
    auto* s = snapshot.get();

    if (list == nullptr || s == nullptr)
        return nullptr;

    // The first match wins. The result points into the list's own trigger, so use it before
    // anything changes the triggers.
    for (auto* trigger : list->getMidiTriggers())
        if (trigger->snapshot.get() == s)
            return &trigger->message;

    return nullptr;
}

void GlobalSnapshotTriggerEditor::updateDisplay()
{
    const auto* message = findTriggerMessage();
    const auto hasTrigger = message != nullptr;

    messageLabel.setText (hasTrigger ? midiMessageToDescription (*message) : juce::String ("No Trigger Set"), juce::dontSendNotification);
    learnButton.setVisible (true);
    messageLabel.setVisible (true);
    editButton.setVisible (hasTrigger);
    clearButton.setVisible (hasTrigger);
}

void GlobalSnapshotTriggerEditor::buttonClicked (juce::Button* button)
{
    if (button == &learnButton)
    {
        auto& midi = dataModule.getAudioCore().getMidiHandler();
        startLearning (&midi.getLearnSender(), learnMode, &learnButton);
        midi.addListenerToAllInputs (&midi.getLearnSender());
    }
    else if (button == &editButton)
    {
        openMessageEditor();
    }
    else if (button == &clearButton)
    {
        if (auto* list = getList())
            list->removeMidiTriggers (snapshot.get());

        updateDisplay();
    }
}

void GlobalSnapshotTriggerEditor::learned (const juce::MidiMessage& message, int)
{
    // Learning ends some time after the click, so the list and the snapshot are both checked again
    // before storing.
    if (auto* list = getList(); list != nullptr && snapshot != nullptr)
        list->setMidiTrigger (message, snapshot.get());

    updateDisplay();
}

void GlobalSnapshotTriggerEditor::openMessageEditor()
{
    // Looked up afresh, as the trigger may have gone since the refresh that made the Edit button
    // visible.
    const auto* trigger = findTriggerMessage();

    if (trigger == nullptr)
        return;

    // The box edits a copy and stores it through the list: nothing ties it to this editor's lifetime.
    auto box = std::make_unique<GlobalSnapshotTriggerMessageBox> (*trigger, snapshot, getList());
    // The box can outlive this editor; the safe pointer then reads null and the refresh is
    // skipped.
    box->onStored = [self = SafePointer<GlobalSnapshotTriggerEditor> (this)]
    {
        if (self != nullptr)
            self->updateDisplay();
    };

    // The call-out takes ownership of the box. With no parent component it sits on the desktop,
    // hence the button's area in screen coordinates.
    auto& callOut = juce::CallOutBox::launchAsynchronously (std::move (box), editButton.getScreenBounds(), nullptr);
    callOut.getProperties().set ("window-id", messageWindowId);
}
