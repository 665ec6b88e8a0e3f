#include "ui/cues/OSCsendCueEditor.h"
#include "app/DataModule.h"
#include "cues/CueListManager.h"
#include "cues/OSCsendCue.h"
#include "ui/cues/OscDestinationEditor.h"
#include "ui/shell/WindowBoundCallOut.h"

OSCsendCueEditor::OSCsendCueEditor (Cue* c, DataModule& dm)
    : CueEditorContentBase (c, dm)
{
    auto setUpLabel = [] (juce::Label& label, const juce::String& text, float fontHeight)
    {
        label.setName ("new label");
        label.setText (text, juce::dontSendNotification);
        styleLabel (label, fontHeight);
    };

    addressEditor.setName ("addressEditor");
    styleTextField (addressEditor);
    setUpLabel (addressCaption, "OSC Address and parameters:", 15.0f);
    addressCaption.setBounds (5, 8, 235, 24);
    setUpLabel (exampleCaption, "Example: /Path/Command/Start \"text with Space\" number 1 floats 1.0", 12.0f);

    testButton.setName ("testButton");
    testButton.setButtonText ("Test");

    cmbDestination.setName ("cmbDestination");
    styleComboBox (cmbDestination);
    cmbDestination.setBounds (8, 103, 200, 24);
    setUpLabel (destinationCaption, "Destination", 15.0f);
    destinationCaption.setBounds (4, 82, 235, 24);

    btnDestination.setName ("btnDestination");
    btnDestination.setButtonText ("Edit Destinations");
    btnDestination.setBounds (219, 103, 136, 24);

    for (juce::Component* child : { (juce::Component*) &addressEditor, (juce::Component*) &addressCaption,
                                    (juce::Component*) &exampleCaption, (juce::Component*) &testButton,
                                    (juce::Component*) &cmbDestination, (juce::Component*) &destinationCaption,
                                    (juce::Component*) &btnDestination })
        addAndMakeVisible (child);

    addressEditor.addListener (this);
    testButton.addListener (this);
    cmbDestination.addListener (this);
    btnDestination.addListener (this);
    dataModule.getCueListManager().getOscSender().addChangeListener (this);

    setTestIdsFromNames (*this);
    setSize (600, 400);
    refreshFromCue();
}

OSCsendCueEditor::~OSCsendCueEditor()
{
    dataModule.getCueListManager().getOscSender().removeChangeListener (this);
}

void OSCsendCueEditor::resized()
{
    addressEditor.setBounds (5, 32, getWidth() - 117, 24);
    exampleCaption.setBounds (5, 57, getWidth() - 5, 24);
    testButton.setBounds (getWidth() - 96, 32, 79, 24);
}

void OSCsendCueEditor::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // The cue's change message and the destination list's both refill the whole page.
    refreshFromCue();
}

juce::String OSCsendCueEditor::shownText (const OSCsendCue& oscCue)
{
    // The cue writes the root address as nothing; the field shows it, so that it reads as an address.
    const auto text = oscCue.getMessageText();
    return text.startsWithChar ('/') ? text : "/" + text;
}

void OSCsendCueEditor::refreshFromCue()
{
    auto* oscCue = dynamic_cast<OSCsendCue*> (cue.get());

    if (oscCue == nullptr)
        return;

    addressEditor.setText (shownText (*oscCue), false);

    cmbDestination.clear (juce::dontSendNotification);

    // The box takes no item with id 0 or an empty text; such destinations are not offered.
    for (auto* destination : dataModule.getCueListManager().getOscDestinations())
        if (destination->uid != 0 && destination->name.isNotEmpty())
            cmbDestination.addItem (destination->name, (int) destination->uid);

    cmbDestination.setSelectedId ((int) oscCue->getDestination(), juce::dontSendNotification);
}

void OSCsendCueEditor::textEditorReturnKeyPressed (juce::TextEditor&)
{
    // The whole text, also when it is the one shown: a commit names the cue after its address and
    // counts as an edit. Arguments left as shown keep their values (the cue sees to that).
    if (auto* oscCue = dynamic_cast<OSCsendCue*> (cue.get()))
        oscCue->setMessageFromText (addressEditor.getText());
}

void OSCsendCueEditor::buttonClicked (juce::Button* button)
{
    auto* oscCue = dynamic_cast<OSCsendCue*> (cue.get());

    if (oscCue == nullptr)
        return;

    if (button == &testButton)
    {
        // Text being typed is committed first: the field's own commit at the loss of its focus is posted
        // and may come after this click. A field that holds what the cue shows, untouched, commits
        // nothing, so that a mere test neither renames the cue nor counts as an edit.
        if (addressEditor.hasKeyboardFocus (true) || addressEditor.getText() != shownText (*oscCue))
            textEditorReturnKeyPressed (addressEditor);

        oscCue->begin (dataModule);
    }
    else if (button == &btnDestination)
    {
        WindowBoundCallOut::launch (std::make_unique<OscDestinationEditor> (*oscCue, dataModule.getCueListManager()), btnDestination);
    }
}

void OSCsendCueEditor::comboBoxChanged (juce::ComboBox* box)
{
    if (box != &cmbDestination)
        return;

    if (auto* oscCue = dynamic_cast<OSCsendCue*> (cue.get()))
        oscCue->setDestinationSilently ((juce::uint32) cmbDestination.getSelectedId());
}
