/*
 * Edits the message and output of a MIDI send cue, with one of three editors visible depending on
 * the cue's message format. The message editor works directly on the cue's main message through a
 * pointer, whereas raw text is parsed and stored only when Return is pressed. A learned message
 * replaces the main message and picks the format to suit. refreshFromCue() brings the controls
 * back in line with the cue, and changeListenerCallback() sorts messages from the editor, the cue
 * and the learning process.
 */
#include "ui/cues/MidiSendCueEditor.h"

#include "app/DataModule.h"
#include "cues/MidiSendCue.h"
#include "engine/AudioCore.h"
#include "engine/MidiHandler.h"
#include "engine/MidiOutputDevice.h"
#include "engine/MidiOutputDeviceList.h"
#include "engine/Node.h"
#include "engine/PatchContainer.h"
#include "engine/Router.h"

MidiSendCueEditor::MidiSendCueEditor (Cue* c, DataModule& dm)
    : CueEditorContentBase (c, dm)
{
    messageEditor.setBounds (208, 0, 274, 144);
    // The cast selects which base of the page is registered as the listener. The destructor must
    // use the same one, or the removal would not match.
    messageEditor.addChangeListener (static_cast<CueEditorContentBase*> (this));

    styleLabel (rawLabel);
    rawLabel.setBounds (208, 0, 272, 24);

    styleTextField (rawDataEditor);
    rawDataEditor.setMultiLine (true);
    rawDataEditor.setReturnKeyStartsNewLine (false);
    rawDataEditor.setTooltip ("Enter raw midi data in hexadecimals (ex. F7 02 08 7F) This way you can send any type of data you want");
    rawDataEditor.addListener (this);

    styleLabel (outputCaption);
    outputCaption.setBounds (0, 57, 176, 24);
    styleLabel (outputLabel);
    outputLabel.setBounds (0, 78, 152, 24);
    outputLabel.addMouseListener (this, false);

    learnButton.setButtonText ("Learn");
    learnButton.setBounds (4, 112, 77, 24);
    learnButton.addListener (this);

    // The order matters: the item index, which is the id minus one, is used directly as the cue's
    // message format.
    formatBox.addItem ("Standard Midi Message", 1);
    formatBox.addItem ("Raw Midi Data (Sysex)", 2);
    formatBox.addItem ("Instrument Patch/Bank Change", 3);
    styleComboBox (formatBox, "Standard Midi Message");
    formatBox.setBounds (5, 24, 171, 24);
    formatBox.addListener (this);

    styleLabel (formatCaption);
    formatCaption.setBounds (0, 0, 160, 24);
    patchEditor.setBounds (208, 5, 300, 150);

    for (juce::Component* child : { (juce::Component*) &messageEditor, (juce::Component*) &rawLabel,
                                    (juce::Component*) &rawDataEditor, (juce::Component*) &outputCaption,
                                    (juce::Component*) &outputLabel, (juce::Component*) &learnButton,
                                    (juce::Component*) &formatBox, (juce::Component*) &formatCaption,
                                    (juce::Component*) &patchEditor })
        addAndMakeVisible (child);

    // A learn not yet made shows as an empty system-exclusive message.
    const juce::uint8 emptySysex[] = { 0xf0, 0xf7 };
    learnedMessage = juce::MidiMessage (emptySysex, (int) sizeof (emptySysex));

    setTestIdsFromNames (*this);
    setSize (600, 400);
    refreshFromCue();
}

MidiSendCueEditor::~MidiSendCueEditor()
{
    // Learning ends first, while the button and the other members it was started with still exist.
    stopLearning();
    messageEditor.removeChangeListener (static_cast<CueEditorContentBase*> (this));
    messageEditor.message = nullptr;
}

void MidiSendCueEditor::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0x25000000));
    g.fillRect (0, 0, 200, getHeight());
}

void MidiSendCueEditor::resized()
{
    // Leaves a margin of 10 at the right edge: at a width of 600 the field is 375 wide and ends at
    // 590.
    rawDataEditor.setBounds (215, 24, getWidth() - 225, 88);
}

void MidiSendCueEditor::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &messageEditor)
    {
        // The editor wrote into the cue's message, which it shows already.
        if (auto* c = dynamic_cast<MidiSendCue*> (cue.get()))
            c->announceEditWithoutRefresh();
    }
    else if (cue != nullptr && source == static_cast<juce::ChangeBroadcaster*> (cue.get()))
    {
        CueEditorContentBase::changeListenerCallback (source);
    }
    else
    {
        // Whatever comes from neither the editor nor the cue is left to the learning base class.
        MidiLearnerObject::changeListenerCallback (source);
    }
}

void MidiSendCueEditor::refreshFromCue()
{
    auto* c = dynamic_cast<MidiSendCue*> (cue.get());

    if (c == nullptr)
        return;

    const auto format = c->getMessageFormat();

    // A format outside 0 to 2 has no item, so the selection is left as it was.
    if (juce::isPositiveAndBelow (format, 3))
        formatBox.setSelectedItemIndex (format, juce::dontSendNotification);

    // Set again at every refresh, whatever the format, so the editor points into the cue shown
    // now. Code that changes the message must assign into this object to keep the pointer valid.
    messageEditor.message = &c->getEditableMainMessage();
    messageEditor.refreshFromMessage();

    // The editors share the same area to the right of x = 208, so at most one format's controls
    // may be visible.
    messageEditor.setVisible (format == MidiSendCue::standardMessage);
    rawLabel.setVisible (format == MidiSendCue::rawData);
    rawDataEditor.setVisible (format == MidiSendCue::rawData);
    patchEditor.setVisible (format == MidiSendCue::patchChange);

    if (format == MidiSendCue::patchChange)
        patchEditor.showCue (c);
    else if (format == MidiSendCue::rawData)
        rawDataEditor.setText (toRawText (c->getMainMessage()), false);

    outputLabel.setText (describeOutput (c->getOutputId()), juce::dontSendNotification);
}

// Tells apart an output that was never chosen, id 0, from one whose node or processor no longer
// exists.
juce::String MidiSendCueEditor::describeOutput (int nodeId) const
{
    if (nodeId == 0)
        return "No Device Selected";

    auto* node = dataModule.getAudioCore().getRouter().getNodeForId (nodeId);
    return node != nullptr && node->processor != nullptr ? node->processor->getName() : juce::String ("Device Not Found");
}

void MidiSendCueEditor::comboBoxChanged (juce::ComboBox* box)
{
    if (box != &formatBox)
        return;

    // Only the patch change keeps the extra messages; the change message shows the format's editor.
    const auto format = formatBox.getSelectedItemIndex();

    // The index is -1 when nothing is selected, which this check rejects.
    if (juce::isPositiveAndBelow (format, 3))
        writeCue<MidiSendCue> (cue, [format] (MidiSendCue& c) { c.setMessageFormat (format); });
}

// Characters that are not hex digits are skipped, so "F0 01 F7" and "F001F7" give the same three
// bytes. A single digit left over at the end is dropped.
juce::MemoryBlock MidiSendCueEditor::parseRawText (const juce::String& text)
{
    juce::MemoryBlock bytes;
    bytes.loadFromHexString (text);
    return bytes;
}

// Writes one group per byte, separated by spaces, such as "f0 01 f7", which parseRawText() reads
// back to the same bytes.
juce::String MidiSendCueEditor::toRawText (const juce::MidiMessage& message)
{
    return juce::String::toHexString (message.getRawData(), message.getRawDataSize(), 1);
}

void MidiSendCueEditor::textEditorReturnKeyPressed (juce::TextEditor& editor)
{
    auto* c = dynamic_cast<MidiSendCue*> (cue.get());

    if (&editor != &rawDataEditor || c == nullptr || c->getMessageFormat() != MidiSendCue::rawData)
        return;

    const auto bytes = parseRawText (rawDataEditor.getText());

    // Fewer than three bytes are ignored and the cue keeps its message: "F0 F7" is not stored, "F0
    // 01 F7" is.
    if (bytes.getSize() <= 2)
        return;

    // Into the existing object: the message editor points at it. The text stays as typed until the
    // next refresh shows the stored bytes.
    c->getEditableMainMessage() = juce::MidiMessage (bytes.getData(), (int) bytes.getSize(), 0.0);
    c->announceEditWithoutRefresh();
}

void MidiSendCueEditor::mouseDown (const juce::MouseEvent& e)
{
    if (e.eventComponent == &outputLabel && dynamic_cast<MidiSendCue*> (cue.get()) != nullptr)
        showOutputMenu();
}

void MidiSendCueEditor::showOutputMenu()
{
    auto& audioCore = dataModule.getAudioCore();
    juce::PopupMenu menu;
    // The callback turns this -1 into output id 0, which describeOutput() shows as "No Device
    // Selected".
    menu.addItem (-1, "Not Connected");

    for (auto& device : audioCore.getMidiHandler().getOutputDevices().getDevices())
        if (device->isEnabled())
            menu.addItem (device->getId(), device->getName());

    // No node of its own and an empty patch: nothing is ticked, every target is offered.
    const PatchContainer nothingConnected;
    audioCore.getRouter().fillMidiConnectionMenu (menu, 0, false, &nothingConnected);

    juce::WeakReference<MidiSendCueEditor> page (this);

    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&outputLabel), [page] (int result)
    {
        // The page may be gone by now, and 0 means the menu was closed without a choice.
        if (page == nullptr || result == 0)
            return;

        // The cue is looked up when the choice is made, so it goes to the one the page holds at
        // that moment.
        writeCue<MidiSendCue> (page->cue, [result] (MidiSendCue& c) { c.setOutputId (juce::jmax (0, result)); });
    });
}

void MidiSendCueEditor::buttonClicked (juce::Button* button)
{
    if (button != &learnButton)
        return;

    // A lit button means a learn is already running, so a second click cancels it.
    if (learnButton.getToggleState())
    {
        stopLearning();
        return;
    }

    auto& midi = dataModule.getAudioCore().getMidiHandler();
    startLearning (&midi.getLearnSender(), learnTag, &learnButton);
    // The learn sender is added to all inputs, so the message can come from any of them.
    midi.addListenerToAllInputs (&midi.getLearnSender());
}

void MidiSendCueEditor::learned (const juce::MidiMessage& message, int)
{
    // An empty message counts as status 0 and therefore ends up as raw data.
    const auto status = message.getRawDataSize() > 0 ? (int) message.getRawData()[0] : 0;
    // Only notes (0x80 to 0x9f), controllers (0xb0 to 0xbf) and program changes (0xc0 to 0xcf)
    // pass. A note-on with status 0x92 opens as a standard message, while a pitch bend with 0xe0
    // is stored as raw data, like system-exclusive messages.
    const auto isChannelMessage = (status >= 0x80 && status <= 0x9f) || (status >= 0xb0 && status <= 0xcf);

    writeCue<MidiSendCue> (cue, [&] (MidiSendCue& c)
    {
        c.setMessageFormat (isChannelMessage ? MidiSendCue::standardMessage : MidiSendCue::rawData);
        c.getEditableMainMessage() = message;
    });
}
