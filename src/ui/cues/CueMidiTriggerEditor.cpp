/*
 * Shows and changes a cue's MIDI trigger. A click or a new message becomes a write through
 * CueEditorContentBase::writeCue, after which updateFromCue re-reads the trigger, so the controls
 * show what was stored. The device box differs: it writes to the cue's list and is not re-read
 * afterwards. New messages arrive by two roads, learned() for a learned one and
 * changeListenerCallback for an edit in the pop-up editor, which works on editedMessage. The cue
 * may vanish at any time, so each handler looks up the weak pointer anew.
 */
#include "ui/cues/CueMidiTriggerEditor.h"
#include "app/DataModule.h"
#include "cues/CueList.h"
#include "cues/CueMidiTrigger.h"
#include "engine/AudioCore.h"
#include "engine/MidiHandler.h"
#include "ui/cues/CueEditorContentBase.h"
#include "ui/cues/MidiMessageEditor.h"
#include "ui/shell/WindowBoundCallOut.h"

CueMidiTriggerEditor::CueMidiTriggerEditor (Cue* c, DataModule& dm)
    : dataModule (dm), cue (c)
{
    midiTriggerEnable.setButtonText ("Trigger By Midi Message");
    learnButton.setButtonText ("Learn");
    editButton.setButtonText ("Edit");

    for (juce::Button* button : { (juce::Button*) &midiTriggerEnable, (juce::Button*) &learnButton, (juce::Button*) &editButton })
    {
        button->addListener (this);
        addAndMakeVisible (button);
    }

    CueEditorContentBase::styleLabel (messageLabel, 18.0f);
    // This text remains only when there is no cue; otherwise updateFromCue below replaces it.
    messageLabel.setText ("No Midi Message Set", juce::dontSendNotification);
    addAndMakeVisible (messageLabel);

    CueEditorContentBase::styleComboBox (cmbDevice);
    cmbDevice.setTooltip ("The input device is common to all cues in the list");
    dataModule.getAudioCore().getMidiHandler().getInputDevices().fillComboBox (&cmbDevice, false);
    cmbDevice.addListener (this);
    addAndMakeVisible (cmbDevice);

    CueEditorContentBase::styleLabel (deviceLabel);
    deviceLabel.setText ("Midi Input Device", juce::dontSendNotification);
    addAndMakeVisible (deviceLabel);

    CueEditorContentBase::setTestIdsFromNames (*this);
    updateFromCue();
    setSize (600, 400);
}

CueMidiTriggerEditor::~CueMidiTriggerEditor()
{
    closeMessageEditor();
    stopLearning();
}

void CueMidiTriggerEditor::updateFromCue()
{
    auto* c = cue.get();

    if (c == nullptr)
        return;

    auto& trigger = c->getMidiTrigger();

    if (auto* list = trigger.findList())
    {
        const auto device = list->getMidiTriggerDevice();
        // Both 0 and noMidiDevice count as no device and select id -1; another id is selected as
        // it is, so device 3 selects item 3. The selection sends no notification, as that would
        // make comboBoxChanged write the value back.
        const auto noDevice = device == 0 || device == CueList::noMidiDevice;
        cmbDevice.setSelectedId (noDevice ? -1 : (int) device, juce::dontSendNotification);
    }

    midiTriggerEnable.setToggleState (trigger.isActive(), juce::dontSendNotification);
    messageLabel.setText (midiMessageToDescription (trigger.getMessage()), juce::dontSendNotification);
}

void CueMidiTriggerEditor::resized()
{
    auto item = [] (juce::Component& component, float grow)
    {
        // With a basis of 0 the grow factors alone share out the space, until an item reaches its
        // maximum.
        return juce::FlexItem (component).withFlex (grow, 1.0f, 0.0f);
    };

    juce::FlexBox buttons;

    for (juce::Component* button : { (juce::Component*) &learnButton, (juce::Component*) &editButton })
        buttons.items.add (item (*button, 0.5f).withMaxHeight (25.0f).withMargin (4.0f));

    juce::FlexBox column;
    column.flexDirection = juce::FlexBox::Direction::column;
    column.items.add (item (midiTriggerEnable, 0.5f).withMinHeight (15.0f).withMaxHeight (25.0f).withMargin ({ 0, 0, 8, 0 }));
    column.items.add (item (deviceLabel, 0.5f).withMaxHeight (24.0f));
    column.items.add (item (cmbDevice, 0.5f).withMaxHeight (24.0f).withMargin (4.0f));
    // The item only refers to the buttons box, so that box has to live until performLayout has
    // run.
    column.items.add (juce::FlexItem (buttons).withFlex (0.5f, 1.0f, 0.0f).withMinHeight (25.0f).withMaxHeight (48.0f));
    // The one row without a maximum height: it takes what the capped rows leave.
    column.items.add (item (messageLabel, 1.0f));
    column.performLayout (getLocalBounds());
}

//==============================================================================
void CueMidiTriggerEditor::buttonClicked (juce::Button* button)
{
    if (button == &midiTriggerEnable)
        toggleActive();
    else if (button == &learnButton)
        toggleLearning();
    else if (button == &editButton)
        openMessageEditor();
}

void CueMidiTriggerEditor::toggleActive()
{
    auto* c = cue.get();

    // The click has already flipped the tick, so for a cue without a list the re-read puts it
    // back.
    if (c == nullptr || c->getMidiTrigger().findList() == nullptr)
    {
        updateFromCue();
        return;
    }

    auto& trigger = c->getMidiTrigger();
    CueEditorContentBase::writeCue<Cue> (cue, [&] (Cue&) { trigger.setActive (! trigger.isActive()); });
    updateFromCue();
}

void CueMidiTriggerEditor::toggleLearning()
{
    // By default a TextButton does not flip its toggle state when clicked, so this still tells
    // whether learning was on before the click.
    if (learnButton.getToggleState())
    {
        stopLearning();
        return;
    }

    if (cue == nullptr)
        return;

    auto& midi = dataModule.getAudioCore().getMidiHandler();
    startLearning (&midi.getLearnSender(), learnTag, &learnButton);
    midi.addListenerToAllInputs (&midi.getLearnSender());
}

void CueMidiTriggerEditor::learned (const juce::MidiMessage& message, int)
{
    auto* c = cue.get();

    if (c == nullptr)
        return;

    // The check runs before the message is stored and its result is not used here, so a message
    // another cue already has is stored all the same.
    if (auto* list = c->getMidiTrigger().findList())
        list->checkDuplicateMidiTrigger (c, message);

    CueEditorContentBase::writeCue<Cue> (cue, [&] (Cue& target) { target.getMidiTrigger().setMessage (message); });
    updateFromCue();
}

void CueMidiTriggerEditor::comboBoxChanged (juce::ComboBox*)
{
    auto* c = cue.get();
    auto* list = c != nullptr ? c->getMidiTrigger().findList() : nullptr;

    if (list == nullptr)
        return;

    // The reverse of updateFromCue: id -1 becomes device 0, id 3 becomes device 3.
    const auto id = cmbDevice.getSelectedId();
    CueEditorContentBase::writeCue<CueList> (list, [id] (CueList& l) { l.setMidiTriggerDevice (id < 0 ? 0u : (juce::uint32) id); });
}

//==============================================================================
void CueMidiTriggerEditor::openMessageEditor()
{
    auto* c = cue.get();

    if (c == nullptr || ! c->getMidiTrigger().isActive())
        return;

    // An editor still open works on the same editedMessage, so it is detached before that copy is
    // overwritten.
    closeMessageEditor();
    editedMessage = c->getMidiTrigger().getMessage();

    auto editor = std::make_unique<MidiMessageEditor>();
    editor->message = &editedMessage;
    editor->refreshFromMessage();
    editor->addChangeListener (this);
    // Taken before the move below gives the editor away; being a SafePointer, it turns null once
    // the editor is deleted.
    messageEditor = editor.get();
    WindowBoundCallOut::launch (std::move (editor), editButton);
}

void CueMidiTriggerEditor::closeMessageEditor()
{
    // The box may outlive this section; its editor must then stop pointing at the copy.
    if (auto* editor = messageEditor.getComponent())
    {
        editor->removeChangeListener (this);
        editor->message = nullptr;

        if (auto* box = editor->findParentComponentOfClass<juce::CallOutBox>())
            box->dismiss();
    }
}

void CueMidiTriggerEditor::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // With no editor open the SafePointer gives null, so a change from the learn sender goes on to
    // the base class.
    if (source != messageEditor.getComponent())
    {
        MidiLearnerObject::changeListenerCallback (source);
        return;
    }

    CueEditorContentBase::writeCue<Cue> (cue, [this] (Cue& c) { c.getMidiTrigger().setMessage (editedMessage); });
    updateFromCue();
}
