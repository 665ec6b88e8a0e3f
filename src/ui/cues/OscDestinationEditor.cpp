/*
 * Shows the manager's destinations as rows and passes edits straight back to the manager, keeping
 * no list of its own. A click on a row remembers its destination in selectedDestination and copies
 * it into the fields; typing then writes the fields back through that pointer. Removal goes by the
 * list box's highlighted row instead, so the pointer and the highlight are two separate states.
 * The list is reached through destinations(), which gives null once the cue is gone and so turns
 * the callbacks into no-ops. After an addition or removal the list box has to be told through
 * updateContent().
 */
#include "ui/cues/OscDestinationEditor.h"
#include "cues/CueListManager.h"
#include "ui/cues/CueEditorContentBase.h"
#include "ui/look/PaintListBoxRow.h"

OscDestinationEditor::OscDestinationEditor (Cue& openedFor, CueListManager& m)
    : cue (&openedFor), manager (m), closer (*this, openedFor)
{
    btnAddNew.setName ("btnAddNew");
    btnRemove.setName ("btnRemove");

    for (auto* field : { &ipEditor, &portEditor, &nameEditor })
    {
        CueEditorContentBase::styleTextField (*field);
        field->addListener (this);
    }

    for (auto* label : { &ipCaption, &portCaption, &nameCaption })
        CueEditorContentBase::styleLabel (*label);

    for (juce::Component* child : { (juce::Component*) &listBox, (juce::Component*) &ipEditor,
                                    (juce::Component*) &ipCaption, (juce::Component*) &portEditor,
                                    (juce::Component*) &portCaption, (juce::Component*) &btnAddNew,
                                    (juce::Component*) &btnRemove, (juce::Component*) &nameEditor,
                                    (juce::Component*) &nameCaption })
        addAndMakeVisible (child);

    btnAddNew.addListener (this);
    btnRemove.addListener (this);

    CueEditorContentBase::setTestIdsFromNames (*this);
    // Setting the size calls resized(), which places the children.
    setSize (380, 300);
    listBox.updateContent();
}

OscDestinationEditor::~OscDestinationEditor()
{
    // The list box is a member and outlives this body, so it is detached here from the model that
    // is being destroyed.
    listBox.setModel (nullptr);
}

void OscDestinationEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (backgroundColour));
}

void OscDestinationEditor::resized()
{
    const auto w = (float) getWidth();
    const auto h = getHeight();
    // Horizontal positions are shares of the width, vertical ones are fixed. At a width of 380 the
    // list starts at 8 (7.6 rounded) and is 365 wide; at a height of 300 it covers 80 to 252,
    // above the buttons at 260.
    auto x = [w] (float share) { return juce::roundToInt (share * w); };

    listBox.setBounds (x (0.02f), 80, x (0.96f), h - 128);
    ipEditor.setBounds (x (0.355f), 40, x (0.33f), 24);
    ipCaption.setBounds (x (0.355f) - 4, 16, 150, 24);
    portEditor.setBounds (x (0.725f), 40, x (0.25f), 24);
    portCaption.setBounds (x (0.725f) - 4, 16, x (0.33f), 24);
    btnAddNew.setBounds (x (0.02f), h - 40, x (0.46f), 24);
    btnRemove.setBounds (x (0.52f), h - 40, x (0.4605f), 24);
    nameEditor.setBounds (x (0.02f), 40, x (0.3f), 24);
    nameCaption.setBounds (x (0.02f) - 4, 16, 150, 24);
}

const juce::OwnedArray<OSCCueSender::OscDestination>* OscDestinationEditor::destinations() const
{
    // This is the manager's own array, not a copy, so a pointer taken before an addition also sees
    // the new entry.
    return cue != nullptr ? &manager.getOscDestinations() : nullptr;
}

int OscDestinationEditor::getNumRows()
{
    auto* list = destinations();
    return list != nullptr ? list->size() : 0;
}

juce::String OscDestinationEditor::describe (const OSCCueSender::OscDestination& destination)
{
    return destination.name + " - " + destination.ip + ":" + juce::String (destination.port);
}

int OscDestinationEditor::readPort (const juce::String& text)
{
    // " 8000/udp" gives 8000, "-5" gives -5, and "abc" or an empty text gives 0.
    auto rest = text.trimStart();
    const bool negative = rest.startsWithChar ('-');

    if (negative || rest.startsWithChar ('+'))
        rest = rest.substring (1);

    // Digits past the int's range would overflow; like atoi, the value is then not meaningful anyway.
    const auto digits = rest.initialSectionContainingOnly ("0123456789").substring (0, 10);
    // Ten digits can reach 9999999999, which fits 64 bits but not an int, so the value is limited
    // to 2147483647 before the cast. Its negation still fits an int.
    const auto value = (int) juce::jlimit ((juce::int64) 0, (juce::int64) std::numeric_limits<int>::max(),
                                           digits.getLargeIntValue());
    return negative ? -value : value;
}

void OscDestinationEditor::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    auto* list = destinations();
    // The array's index operator returns null for a row out of range, so a row painted after its
    // destination has gone reads "error" instead of reaching past the end.
    auto* destination = list != nullptr ? (*list)[row] : nullptr;

    paintListBoxRow (destination != nullptr ? describe (*destination) : juce::String ("error"), g, width, height,
                     selected, juce::Colours::transparentBlack, juce::Colours::transparentBlack, 3);
}

void OscDestinationEditor::listBoxItemClicked (int row, const juce::MouseEvent&)
{
    auto* list = destinations();
    selectedDestination = list != nullptr ? (*list)[row] : nullptr;

    if (selectedDestination == nullptr)
        return;

    // The fields are filled without a change message. With one, setting the port would call
    // textEditorTextChanged() at once and write the previous row's name and address into the
    // destination just clicked.
    portEditor.setText (juce::String (selectedDestination->port), false);
    nameEditor.setText (selectedDestination->name, false);
    ipEditor.setText (selectedDestination->ip, false);
}

void OscDestinationEditor::buttonClicked (juce::Button* button)
{
    auto* list = destinations();

    if (list == nullptr)
        return;

    if (button == &btnAddNew)
    {
        const auto uid = manager.getOscSender().drawUnusedUid ([]
        {
            // The cast keeps all 32 bits, so a negative random number becomes a large id: -1 turns
            // into 4294967295.
            return (juce::uint32) juce::Random::getSystemRandom().nextInt();
        });

        manager.addOscDestination (ipEditor.getText(), readPort (portEditor.getText()), uid, nameEditor.getText());
        // Selecting a row in code does not call listBoxItemClicked(), so the new destination is
        // remembered here by hand; further typing then edits it.
        selectedDestination = list->getLast();
        // The list box must learn the new row count first, as it selects no row beyond the count
        // it knows.
        listBox.updateContent();
        listBox.selectRow (list->size() - 1);
    }
    else if (button == &btnRemove)
    {
        // Without a selection this is -1, which the range check below turns away.
        const auto row = listBox.getSelectedRow();

        if (juce::isPositiveAndBelow (row, list->size()))
            manager.removeOscDestination (row);

        // The list keeps its selection: the row that takes the removed one's place stays highlighted,
        // and a second press removes it. Typing edits no destination until a row is clicked.
        selectedDestination = nullptr;
        listBox.updateContent();
    }
}

void OscDestinationEditor::textEditorTextChanged (juce::TextEditor&)
{
    // The destination may have been removed meanwhile; the manager edits only one of its own.
    if (destinations() == nullptr || selectedDestination == nullptr)
        return;

    // Each change of the text stores all three fields, half-typed values included: a port field
    // emptied on the way to a new number stores 0 for the moment.
    manager.editOscDestination (*selectedDestination, ipEditor.getText(), readPort (portEditor.getText()),
                                nameEditor.getText());
    listBox.repaint();
}
