/*
 * Edits a list of MIDI filter rules on a private copy and hands the whole copy to the filter after
 * a change. Selecting a row sets the current index, and the controls are then filled from that
 * rule; in the other direction a control's callback writes into the current rule, publishes and
 * refreshes the list. Filling the controls must not count as an edit, so it is either silent or
 * finds the value already equal. Once the filter is released, the list is empty and publishing
 * does nothing.
 */
#include "ui/plugins/MidiFilterEditor.h"
#include "processors/MidiProperties.h"
#include "ui/look/PaintListBoxRow.h"
#include "ui/look/ThemeColours.h"
#include "ui/shell/DialogHelpers.h"

namespace
{
    // Indexed by a rule's messageType, so the order must match typeToggles and the toggle texts:
    // type 3 is the controller in all three.
    const char* const typeTexts[MidiFilterEditor::numMessageTypes] =
    {
        "Note On", "Note Off", "Note On & Off", "Controller", "Program Change", "Pitch Wheel", "After Touch", "Active Sense"
    };

    const juce::Colour labelText (0xfff2f2f2);

    void setUpLabel (juce::Component& parent, juce::Label& label, const juce::String& text, juce::Rectangle<int> bounds)
    {
        label.setText (text, juce::dontSendNotification);
        label.setColour (juce::Label::textColourId, labelText);
        setUpDialogLabel (parent, label, 12.0f, bounds);
    }

    void setUpNumberSlider (juce::Component& parent, juce::Slider& slider, juce::Rectangle<int> bounds)
    {
        // Whole numbers from 0 to 127, the range of a MIDI data byte.
        slider.setRange (0.0, 127.0, 1.0);
        slider.setSliderStyle (juce::Slider::IncDecButtons);
        slider.setTextBoxStyle (juce::Slider::TextBoxLeft, false, 30, 20);
        slider.setTooltip ("Set the message number to filter");
        slider.setBounds (bounds);
        addDialogChild (parent, slider);
    }
}

// Copies the filter's rules but keeps only a pointer to the filter, which must stay alive until
// releaseFilter is called or the editor goes. No rule is current at first, so the dialog opens
// with the rule controls disabled.
MidiFilterEditor::MidiFilterEditor (MidiFilter& filterToEdit, std::function<void()> onClose)
    : labelMsgType ("labelMsgType"), labelMode ("labelMode"), labelMessageNr ("labelMessageNr"),
      labelRange ("labelRange"), labelTo ("labelTo"),
      toggleNoteOn ("toggleNoteOn"), toggleNoteOff ("toggleNoteOff"), toggleNoteOnOff ("toggleNoteOnOff"),
      toggleController ("toggleController"), toggleProgram ("toggleProgram"), togglePitch ("togglePitch"),
      toggleAfterTouch ("toggleAfterTouch"), toggleActiveSense ("toggleActiveSense"),
      modeCombo ("modeCombo"), sliderMessageNr ("sliderMessageNr"), sliderFrom ("sliderFrom"), sliderTo ("sliderTo"),
      addButton ("AddButton"), removeButton ("RemoveButton"), okButton ("okButton"),
      listBox ("listBox", this),
      filter (&filterToEdit), entries (filterToEdit.getEntries()), closeCallback (std::move (onClose)),
      typeToggles { &toggleNoteOn, &toggleNoteOff, &toggleNoteOnOff, &toggleController,
                    &toggleProgram, &togglePitch, &toggleAfterTouch, &toggleActiveSense }
{
    setUpLabel (*this, labelMsgType, "Message Type:", { 0, 0, 150, 24 });

    const char* const toggleTexts[numMessageTypes] =
    {
        "Note On", "Note Off", "Note On & Off", "Controller", "Program Change", "Pitch Wheel", "Aftertouch", "Active Sense"
    };

    const char* const toggleTips[numMessageTypes] =
    {
        "Sent when key is pressed", "Sent when key is released", "Sent when key is changed",
        "Sent when a controller is changed", "Sent to change preset on a device", "", "",
        "Some devices send this message to let other devices know that there is still a good MIDI connection between the two"
    };

    for (int i = 0; i < numMessageTypes; ++i)
    {
        auto& toggle = *typeToggles[(size_t) i];
        toggle.setButtonText (toggleTexts[i]);
        toggle.setTooltip (toggleTips[i]);
        // The shared radio group keeps a single type lit: switching one on switches the previous
        // one off.
        toggle.setRadioGroupId (1);
        toggle.setColour (juce::ToggleButton::textColourId, juce::Colours::white);
        toggle.setBounds (8, 24 + 16 * i, 150, 20);
        addDialogChild (*this, toggle, this);
    }

    setUpLabel (*this, labelMode, "Mode:", { 0, 152, 150, 24 });
    setUpLabel (*this, labelMessageNr, "Message Nr:", { 128, 152, 80, 24 });

    // The order of the items is the rule's filterMode. comboBoxChanged stores the item's index,
    // not its id, so "Range" with id 2 is stored as 1.
    modeCombo.addItem ("Specific", 1);
    modeCombo.addItem ("Range", 2);
    modeCombo.addItem ("All", 3);
    modeCombo.setEditableText (false);
    modeCombo.setJustificationType (juce::Justification::centredLeft);
    modeCombo.setTextWhenNothingSelected ({});
    modeCombo.setTextWhenNoChoicesAvailable ("(no choices)");
    modeCombo.setTooltip ("Change how the message is filtered");
    modeCombo.setBounds (8, 176, 112, 24);
    addDialogChild (*this, modeCombo);
    modeCombo.addListener (this);

    setUpNumberSlider (*this, sliderMessageNr, { 136, 176, 64, 24 });
    setUpLabel (*this, labelRange, "Range:", { 0, 200, 64, 24 });
    setUpNumberSlider (*this, sliderFrom, { 8, 224, 64, 24 });
    setUpLabel (*this, labelTo, "To", { 80, 224, 24, 24 });
    setUpNumberSlider (*this, sliderTo, { 112, 224, 64, 24 });

    for (auto* slider : { &sliderMessageNr, &sliderFrom, &sliderTo })
        slider->addListener (this);

    addButton.setButtonText ("Add New");
    addButton.setTooltip ("Add a new filter with the current settings");
    addButton.setBounds (192, 21, 77, 24);
    removeButton.setButtonText ("Remove");
    removeButton.setTooltip ("Remove selected filter");
    removeButton.setBounds (192, 49, 77, 24);
    okButton.setButtonText ("Ok");
    okButton.setTooltip ("Close filter editor");

    for (auto* button : { &addButton, &removeButton, &okButton })
        addDialogChild (*this, *button, this);

    addDialogChild (*this, listBox);

    // Setting the size runs resized, which gives the list box and the Ok button their bounds.
    setSize (600, 300);
    updateControls();
    listBox.updateContent();
    listBox.repaint();
}

// The rule copy is declared after the list box and so is destroyed before it; without the detached
// model the list box could ask for rows of a vector that is gone.
MidiFilterEditor::~MidiFilterEditor()
{
    // The list box asks its model while it goes.
    listBox.setModel (nullptr);
}

// Builds the text from the type's name and the mode. Type 0 with a range of 36 to 48 gives "Note
// On Message between 36 and 48". A type outside 0 to 7 contributes an empty name, and an unknown
// mode leaves the type's name alone.
juce::String MidiFilterEditor::getRowText (const MidiFilterEntry& entry)
{
    const juce::String type = juce::isPositiveAndBelow (entry.messageType, numMessageTypes) ? typeTexts[entry.messageType] : "";

    switch (entry.filterMode)
    {
        case filterOneNumber:     return type + " Number " + juce::String (entry.msgNumber);
        case filterNumberRange:   return type + " Message between " + juce::String (entry.rangeStart) + " and " + juce::String (entry.rangeEnd);
        case filterEveryMessage:  return "All " + type + " messages";
        default:                             return type;
    }
}

// The pointer is cleared first: a selection change that the list box reports during the refresh is
// then ignored, and a toggle clicked by updateControls finds neither a rule to write nor a filter
// to publish to.
void MidiFilterEditor::releaseFilter()
{
    filter = nullptr;
    entries.clear();
    currentIndex = -1;
    refreshList();
    updateControls();
}

// Null when no rule is current. The pointer leads into the vector, so it must not be kept across
// adding or removing a rule.
MidiFilterEntry* MidiFilterEditor::getCurrentEntry()
{
    return juce::isPositiveAndBelow (currentIndex, (int) entries.size()) ? &entries[(size_t) currentIndex] : nullptr;
}

// Gives the message type the toggle stands for, or -1 for another button, which is how
// buttonClicked tells the toggles from Add, Remove and Ok.
int MidiFilterEditor::getTypeOfToggle (const juce::Button* button) const
{
    for (int i = 0; i < numMessageTypes; ++i)
        if (typeToggles[(size_t) i] == button)
            return i;

    return -1;
}

// A change to the copy reaches the filter only through this call, so it has to follow each edit.
void MidiFilterEditor::publish()
{
    if (filter != nullptr)
        filter->setEntries (entries);
}

void MidiFilterEditor::refreshList()
{
    // An edit can change a row's text without changing the number of rows, so the repaint is
    // needed besides the content update.
    listBox.updateContent();
    listBox.repaint();
}

//==============================================================================
int MidiFilterEditor::getNumRows()
{
    return filter != nullptr ? (int) entries.size() : 0;
}

void MidiFilterEditor::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool rowIsSelected)
{
    // The list box may ask for a row past the end, for which empty text is drawn.
    const auto text = juce::isPositiveAndBelow (row, getNumRows()) ? getRowText (entries[(size_t) row]) : juce::String();
    paintListBoxRow (text, g, width, height, rowIsSelected, juce::Colours::transparentBlack, juce::Colours::transparentBlack, 3);
}

void MidiFilterEditor::selectedRowsChanged (int lastRowSelected)
{
    if (filter == nullptr)
        return;

    // With nothing selected the list box reports -1, which leaves no current rule and disables the
    // controls.
    currentIndex = juce::isPositiveAndBelow (lastRowSelected, (int) entries.size()) ? lastRowSelected : -1;
    updateControls();
}

void MidiFilterEditor::enableControls (bool shouldBeEnabled)
{
    // Add and Ok are left out on purpose of the rule: they work without a selected rule, and an
    // empty list could not be filled otherwise.
    for (auto* toggle : typeToggles)
        toggle->setEnabled (shouldBeEnabled);

    for (auto* c : std::initializer_list<juce::Component*> { &modeCombo, &sliderMessageNr, &sliderFrom, &sliderTo, &removeButton })
        c->setEnabled (shouldBeEnabled);
}

// A rule has either a number or a range to show, or neither when it covers all messages of its
// type.
void MidiFilterEditor::setValueControlsVisible (bool number, bool range)
{
    labelMessageNr.setVisible (number);
    sliderMessageNr.setVisible (number);

    for (auto* c : std::initializer_list<juce::Component*> { &labelRange, &sliderFrom, &labelTo, &sliderTo })
        c->setVisible (range);
}

void MidiFilterEditor::updateControls()
{
    auto* entry = getCurrentEntry();

    if (filter == nullptr || entry == nullptr)
    {
        // The synchronous notification runs buttonClicked inside this call, but without a current
        // rule it has nothing to write. The sliders and the mode box keep their last values while
        // disabled.
        toggleNoteOn.setToggleState (true, juce::sendNotificationSync);
        enableControls (false);
        return;
    }

    enableControls (true);

    // Copied first: the toggle's click writes the type back into the entry.
    const auto shown = *entry;

    // buttonClicked runs inside this call too. It finds the rule's type equal to the toggle's and
    // publishes nothing, so merely selecting a rule does not alter the filter.
    if (juce::isPositiveAndBelow (shown.messageType, numMessageTypes))
        typeToggles[(size_t) shown.messageType]->setToggleState (true, juce::sendNotificationSync);

    // The box has three items, for modes 0 to 2. With another mode, say 5, id 0 clears the
    // selection, and the switch below leaves the visibility of the value controls as it was.
    if (juce::isPositiveAndBelow (shown.filterMode, 3))
        modeCombo.setSelectedItemIndex (shown.filterMode, juce::dontSendNotification);
    else
        modeCombo.setSelectedId (0, juce::dontSendNotification);

    sliderMessageNr.setValue (shown.msgNumber, juce::dontSendNotification);
    sliderFrom.setValue (shown.rangeStart, juce::dontSendNotification);
    sliderTo.setValue (shown.rangeEnd, juce::dontSendNotification);

    switch (shown.filterMode)
    {
        case filterOneNumber:     setValueControlsVisible (true, false); break;
        case filterNumberRange:   setValueControlsVisible (false, true); break;
        case filterEveryMessage:  setValueControlsVisible (false, false); break;
        default:                             break;
    }
}

//==============================================================================
void MidiFilterEditor::buttonClicked (juce::Button* button)
{
    // For a type toggle the index is the new message type. The button that lost its light fails
    // the toggle state test, so it cannot write its old type over the new one.
    if (const auto type = getTypeOfToggle (button); type >= 0)
    {
        // The radio group also reports the toggle it switches off.
        if (auto* entry = getCurrentEntry(); entry != nullptr && button->getToggleState() && entry->messageType != type)
        {
            entry->messageType = type;
            publish();
        }
    }
    else if (button == &addButton && filter != nullptr)
    {
        // The upper bound starts at the top of the range; the other values are the defaults of a
        // new entry.
        MidiFilterEntry entry;
        entry.rangeEnd = 127;
        entries.push_back (entry);
        publish();

        // With three rules in the list beforehand, the new one has index 3. The list box has to
        // learn the new row count before it can select that row, and its selection callback then
        // sets the same index again.
        currentIndex = (int) entries.size() - 1;
        refreshList();
        updateControls();
        listBox.selectRow (currentIndex, true);
    }
    else if (button == &removeButton && filter != nullptr)
    {
        // The row comes from the list box, which gives -1 when nothing is selected; the range
        // check then skips the removal.
        const auto row = listBox.getSelectedRow (0);

        if (juce::isPositiveAndBelow (row, (int) entries.size()))
        {
            entries.erase (entries.begin() + row);
            publish();
            filter->owner.sendChangeMessage();

            // The list box must know the shorter list before the selection moves.
            listBox.updateContent();

            // Removing row 2 selects row 1. Removing row 0 clears the selection even if rules
            // remain, so the controls are disabled until another row is chosen.
            if (row > 0)
                listBox.selectRow (row - 1, true);
            else
                listBox.deselectAllRows();
        }
    }
    else if (button == &okButton)
    {
        // The callback runs while the editor and its filter pointer are still in place. The
        // refresh at the end of this method also follows, so closing must not delete the editor
        // before this method returns.
        if (closeCallback != nullptr)
            closeCallback();

        closeDialogOf (*this, 1);
    }

    refreshList();
}

void MidiFilterEditor::comboBoxChanged (juce::ComboBox* box)
{
    if (box == &modeCombo)
    {
        if (auto* entry = getCurrentEntry())
        {
            // Storing the index makes the mode take effect at once; updateControls afterwards
            // swaps the number and range controls to suit it.
            entry->filterMode = modeCombo.getSelectedItemIndex();
            publish();
        }

        updateControls();
    }

    refreshList();
}

void MidiFilterEditor::sliderValueChanged (juce::Slider* slider)
{
    auto* entry = getCurrentEntry();

    if (entry == nullptr)
        return;

    // Only edits arrive here, because updateControls sets the sliders without notification. The
    // slider already shows the new value, so the list alone needs refreshing.
    const auto value = juce::roundToInt (slider->getValue());

    if (slider == &sliderMessageNr)  entry->msgNumber = value;
    else if (slider == &sliderFrom)  entry->rangeStart = value;
    else if (slider == &sliderTo)    entry->rangeEnd = value;

    publish();
    refreshList();
}

//==============================================================================
void MidiFilterEditor::paint (juce::Graphics& g)
{
    g.fillAll (themeDialogBackground);
}

void MidiFilterEditor::resized()
{
    // The list takes what is right of the controls: 324 pixels at the initial width of 600.
    listBox.setBounds (276, 0, getWidth() - 276, getHeight());
    okButton.setBounds (6, getHeight() - 32, 62, 24);
}
