/*
 * Edits the settings of one cue list together with some that reach beyond it: the Midi Show
 * Control values live in the manager, and the timecode switch acts on the audio core's reader. The
 * constructor copies the present values into the controls and then registers as their listener.
 * From then on each handler asks getList first and writes its change at once, so there is no
 * separate step to apply or cancel. The layout is one column, three rows of which are split into
 * pairs afterwards.
 */
#include "ui/cues/CueListSettingsWindow.h"
#include "app/DataModule.h"
#include "cues/CueList.h"
#include "cues/CueListManager.h"
#include "engine/AudioCore.h"
#include "engine/LTCreader.h"
#include "engine/MidiHandler.h"
#include "engine/MidiInputDeviceList.h"
#include "ui/cues/CueEditorContentBase.h"
#include "ui/options/GlobalOscControlOptions.h"
#include "ui/plugins/AudioPatchComponent.h"

namespace
{
    void header (juce::Label& label, const juce::String& text)
    {
        label.setText (text, juce::dontSendNotification);
        label.setFont (juce::Font (18.0f));
    }

    // The name matters beyond the look: setTestIdsFromNames later turns it into the test-id.
    void textLabel (juce::Label& label, const juce::String& name, const juce::String& text)
    {
        label.setName (name);
        label.setText (text, juce::dontSendNotification);
        label.setJustificationType (juce::Justification::centredLeft);
        label.setEditable (false, false, false);
        label.setColour (juce::TextEditor::textColourId, juce::Colours::black);
        label.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
    }

    // Sets the text without a change callback, so filling a field does not count as typing in it.
    void textField (juce::TextEditor& editor, const juce::String& name, const juce::String& text)
    {
        editor.setName (name);
        editor.setMultiLine (false);
        editor.setReturnKeyStartsNewLine (false);
        editor.setReadOnly (false);
        editor.setScrollbarsShown (true);
        editor.setCaretVisible (true);
        editor.setPopupMenuEnabled (true);
        editor.setText (text, false);
    }

    // The parameters come as top, left, right, but the margin wants top, right, bottom, left. For
    // the device chooser, 0, 4, 32 means 4 on the left and 32 on the right.
    juce::FlexItem item (juce::Component& c, float height, float marginTop = 0.0f, float marginLeft = 0.0f, float marginRight = 0.0f)
    {
        return juce::FlexItem (c).withHeight (height).withMargin (juce::FlexItem::Margin (marginTop, marginRight, 0.0f, marginLeft));
    }

    /** Lays two children side by side in the bounds, sharing the width by their grow factors. */
    void layOutPair (juce::Rectangle<int> bounds, juce::FlexItem left, juce::FlexItem right)
    {
        // The items carry no height of their own, so the row stretches them to the height of the
        // bounds.
        juce::FlexBox row;
        row.flexDirection = juce::FlexBox::Direction::row;
        row.items.add (left, right);
        row.performLayout (bounds);
    }
}

// Controls are filled without notifications and the listeners are added afterwards, so filling
// them does not run the handlers below.
CueListSettingsWindow::CueListSettingsWindow (CueList& list, DataModule& dm)
    : cueList (&list), manager (list.getManager()), dataModule (dm),
      divider1 (juce::Colours::white), divider2 (juce::Colours::white), divider3 (juce::Colours::white), divider4 (juce::Colours::white),
      closer (*this, list)
{
    auto& ltc = dataModule.getAudioCore().getLtcReader();

    header (settingsHeader, "Cue List Settings:");
    textLabel (listNameLabel, "new label", "List Name:");
    textLabel (listNumberLabel, "lblListNumber", "List Number:");
    textField (nameEditor, "nameEditor", list.getDisplayName());
    textField (numberEditor, "numberEditor", list.getListNumber());
    numberEditor.setTooltip ("Cue list number is used by Midi Show Control");

    triggerSetsNextToggle.setName ("triggerSetsNextToggle");
    triggerSetsNextToggle.setButtonText ("Triggers Sets Next Cue");
    triggerSetsNextToggle.setToggleState (list.doTriggersSetNext(), juce::dontSendNotification);

    header (midiHeader, "Midi Settings:");
    textLabel (midiDeviceLabel, "midiDeviceLabel", "Midi Trigger & MSC Input Device:");
    midiDeviceLabel.setTooltip ("The Midi Device used to midiTrigger cues in this cue list. The same device is used for Midi Show Control");
    // The items must exist before the selection below, which finds the device by its item id.
    dataModule.getAudioCore().getMidiHandler().getInputDevices().fillComboBox (&midiDeviceChoice, false);

    // Zero stands for no device, and JUCE reserves it for "nothing selected", so the chooser is
    // then left as it is.
    if (const auto deviceId = list.getMidiTriggerDevice(); deviceId != 0)
        midiDeviceChoice.setSelectedId ((int) deviceId, juce::dontSendNotification);

    toggleMidiArm.setName ("toggleMidiArm");
    toggleMidiArm.setButtonText ("List must be Armed to be triggered");
    toggleMidiArm.setToggleState (list.isArmedMidi(), juce::dontSendNotification);

    textLabel (mscSettingsLabel, "mscSettingsLabel", "Midi Show Control Settings: (For all lists)");
    mscEnableButton.setName ("mscEnableButton");
    mscEnableButton.setButtonText ("Enable Midi Show Control");
    // Taken from the manager, not the list: a change made here holds for the other lists of that
    // manager too.
    mscEnableButton.setToggleState (manager.mscEnabled.load(), juce::dontSendNotification);
    textLabel (mscIdLabel, "MSCidLabel", "Midi Show Control ID:");
    sliderMscId.setName ("sliderMSCid");
    sliderMscId.setSliderStyle (juce::Slider::IncDecButtons);
    // Steps of 1 keep the value whole, so the cast to int in sliderValueChanged loses nothing.
    sliderMscId.setRange (0.0, 127.0, 1.0);
    sliderMscId.setTextBoxStyle (juce::Slider::TextBoxLeft, false, 35, 25);
    sliderMscId.setValue (manager.mscDeviceId.load(), juce::dontSendNotification);

    header (oscHeader, "OSC Settings:");
    oscTriggerToggle.setButtonText ("Enable OSC Triggers");
    oscTriggerToggle.setToggleState (list.isOscActive(), juce::dontSendNotification);
    oscNote.setText ("Used by custom cue triggers", juce::dontSendNotification);
    oscNote.setFont (juce::Font (10.0f));
    oscControlButton.setButtonText ("OSC Control Settings");
    oscControlButton.getProperties().set ("test-id", "oscControlButton");

    header (timecodeHeader, "Timecode Settings:");
    timecodeToggle.setButtonText ("Enable Timecode Triggers");
    timecodeToggle.setToggleState (ltc.isEnabled(), juce::dontSendNotification);
    timecodePatch = std::make_unique<AudioPatchComponent> (dataModule);
    // The patch shows the same reader that the toggle above switches on and off.
    timecodePatch->setProcessor (&ltc, nullptr);

    // The patch component must have been created by now, since its pointer goes into this list. A
    // new control has to be added here as well as to the layout in resized.
    for (auto* c : std::initializer_list<juce::Component*> { &settingsHeader, &divider1, &listNameLabel, &listNumberLabel, &nameEditor,
                                                             &numberEditor, &triggerSetsNextToggle, &midiHeader, &divider2, &midiDeviceLabel,
                                                             &midiDeviceChoice, &toggleMidiArm, &mscSettingsLabel, &mscEnableButton, &mscIdLabel,
                                                             &sliderMscId, &oscHeader, &divider3, &oscTriggerToggle, &oscNote, &oscControlButton,
                                                             &timecodeHeader, &divider4, &timecodeToggle, timecodePatch.get() })
        addAndMakeVisible (c);

    nameEditor.addListener (this);
    numberEditor.addListener (this);
    sliderMscId.addListener (this);
    midiDeviceChoice.addListener (this);

    for (auto* b : std::initializer_list<juce::Button*> { &triggerSetsNextToggle, &toggleMidiArm, &mscEnableButton, &oscTriggerToggle,
                                                          &oscControlButton, &timecodeToggle })
        b->addListener (this);

    // Runs once the children are in place, as it looks only at those present.
    CueEditorContentBase::setTestIdsFromNames (*this);
    // Comes last because it triggers resized, which dereferences timecodePatch.
    setSize (350, 600);
}

CueListSettingsWindow::~CueListSettingsWindow() = default;

// The gate for every handler: null means do not write. JUCE's isEnabled also answers false while a
// parent is disabled. The cast holds because the constructor takes a CueList.
CueList* CueListSettingsWindow::getList() const
{
    // Disabled when its list went: until the call-out has gone nothing writes, not even the settings
    // every list shares, which belong to the next project.
    return isEnabled() ? static_cast<CueList*> (cueList.get()) : nullptr;
}

void CueListSettingsWindow::resized()
{
    // Placeholders for the three rows of two: the column places them, then each is split.
    juce::Component nameLabels, nameEditors, mscRow;

    juce::FlexBox column;
    column.flexDirection = juce::FlexBox::Direction::column;
    // The fixed rows and their top margins add up to 526, so at the initial height of 600 the
    // timecode patch, the only item that grows, gets the remaining 74.
    column.items.add (item (settingsHeader, 28), item (divider1, 8), item (nameLabels, 25), item (nameEditors, 25),
                      item (triggerSetsNextToggle, 25, 10), item (midiHeader, 28, 15), item (divider2, 8), item (midiDeviceLabel, 25),
                      item (midiDeviceChoice, 25, 0, 4, 32), item (toggleMidiArm, 25), item (mscSettingsLabel, 25, 10),
                      item (mscEnableButton, 25), item (mscRow, 28), item (oscHeader, 28, 10), item (divider3, 8),
                      item (oscTriggerToggle, 28), item (oscNote, 15), item (oscControlButton, 28), item (timecodeHeader, 28, 10),
                      item (divider4, 8), item (timecodeToggle, 28), juce::FlexItem (*timecodePatch).withFlex (1.0f));
    column.performLayout (getLocalBounds());

    // The placeholders were laid out in this window's own coordinates, so their bounds can be used
    // directly for the real children.
    layOutPair (nameLabels.getBounds(), juce::FlexItem (listNameLabel).withFlex (0.7f).withMargin ({ 0, 4, 0, 0 }),
                juce::FlexItem (listNumberLabel).withFlex (0.3f));
    // The margins take 20 of the width; at 350 the remaining 330 is shared as 231 for the name and
    // 99 for the number.
    layOutPair (nameEditors.getBounds(), juce::FlexItem (nameEditor).withFlex (0.7f).withMargin ({ 0, 4, 0, 4 }),
                juce::FlexItem (numberEditor).withFlex (0.3f).withMargin ({ 0, 4, 0, 8 }));
    layOutPair (mscRow.getBounds(), juce::FlexItem (mscIdLabel).withFlex (0.6f), juce::FlexItem (sliderMscId).withFlex (0.4f));
}

// Runs at each change of the text, not only on Return, so the list follows the typing letter by
// letter.
void CueListSettingsWindow::textEditorTextChanged (juce::TextEditor& editor)
{
    auto* list = getList();

    if (list == nullptr)
        return;

    if (&editor == &nameEditor)
    {
        list->setCueName (nameEditor.getText());
        // Announces the new name so that listeners follow it; CueListComponent, for one, retitles
        // its window.
        list->sendChangeMessage();
    }
    else if (&editor == &numberEditor)
    {
        list->setListNumber (numberEditor.getText());
    }
}

void CueListSettingsWindow::sliderValueChanged (juce::Slider*)
{
    // The value belongs to the manager, yet the list still has to be there: without it the window
    // must not write shared settings either.
    if (getList() != nullptr)
        manager.mscDeviceId = (int) sliderMscId.getValue();
}

// With nothing selected the id is 0, which is stored as no device. Large ids survive the signed
// combo box id: 0xF0000000 becomes -268435456 there and turns back into the same number here.
void CueListSettingsWindow::comboBoxChanged (juce::ComboBox*)
{
    if (auto* list = getList())
        list->setMidiTriggerDevice ((juce::uint32) midiDeviceChoice.getSelectedId());
}

void CueListSettingsWindow::buttonClicked (juce::Button* button)
{
    auto* list = getList();

    if (list == nullptr)
        return;

    if (button == &mscEnableButton)
    {
        // JUCE flips a toggle button before it calls its listeners, so this already reads the new
        // state.
        manager.mscEnabled = mscEnableButton.getToggleState();
    }
    else if (button == &toggleMidiArm)
    {
        // Flips the list's own value rather than copying the button's, and then announces the
        // change to the list's listeners.
        list->setArmedMidi (! list->isArmedMidi());
        list->sendChangeMessage();
    }
    else if (button == &triggerSetsNextToggle)
    {
        list->setTriggersSetNext (triggerSetsNextToggle.getToggleState());
    }
    else if (button == &oscTriggerToggle)
    {
        list->setOscActive (oscTriggerToggle.getToggleState());
    }
    else if (button == &oscControlButton)
    {
        // Opens a further call-out placed by this window's screen bounds; nothing is written to
        // the list here.
        GlobalOscControlOptions::launchCallOut (dataModule, getScreenBounds());
    }
    else if (button == &timecodeToggle)
    {
        auto& ltc = dataModule.getAudioCore().getLtcReader();
        // The reader comes from the audio core, so this switch is not kept per list. The button is
        // then set from what the reader reports, so it shows the actual state even if that differs
        // from the click.
        ltc.setEnabled (! ltc.isEnabled());
        timecodeToggle.setToggleState (ltc.isEnabled(), juce::dontSendNotification);
    }
}
