/*
 * Edits a cue's map from processor uid to mute state, one list row per processor. A uid missing
 * from the map means the cue leaves that processor alone, true means muted and false means not
 * muted. Clicks and buttons build a new map and hand it to the cue with setMuteStates, and
 * painting reads the cue's map afresh, so the page keeps no copy of its own.
 */
#include "ui/cues/MidiMuteCueEditor.h"
#include "app/DataModule.h"
#include "cues/MidiMuteCue.h"
#include "processors/ProcessorManager.h"
#include "processors/VmProcessorBase.h"

MidiMuteCueEditor::MidiMuteCueEditor (Cue* c, DataModule& dm)
    : CueEditorContentBase (c, dm)
{
    addAndMakeVisible (listBox);

    btnClear.setButtonText ("Clear All");
    btnClear.setTooltip ("Un-mute All");
    btnAll.setButtonText ("Mute All");
    btnAll.setTooltip ("Midi-Mute All Plugins");

    for (auto* button : { &btnClear, &btnAll })
    {
        addAndMakeVisible (*button);
        button->addListener (this);
    }

    styleLabel (mutedLegend);
    mutedLegend.setBounds (3, -1, 72, 24);
    addAndMakeVisible (mutedLegend);

    styleLabel (notMutedLegend);
    notMutedLegend.setJustificationType (juce::Justification::centredRight);
    notMutedLegend.setBounds (86, -1, 88, 24);
    addAndMakeVisible (notMutedLegend);

    setTestIdsFromNames (*this);
    setSize (600, 400);
    refreshFromCue();
}

MidiMuteCueEditor::~MidiMuteCueEditor()
{
    // The list box holds this object as its model and must not call it once destruction has begun.
    listBox.setModel (nullptr);
}

MidiMuteCue* MidiMuteCueEditor::typedCue() const
{
    // Null when the cue is gone or of another type; callers test for it.
    return dynamic_cast<MidiMuteCue*> (cue.get());
}

void MidiMuteCueEditor::paint (juce::Graphics& g)
{
    // The legend's squares are deliberately a shade off the rows' colours.
    g.setColour (juce::Colour (0xffff005c));
    g.fillRect (55, 6, 12, 12);
    g.setColour (juce::Colour (0xff86ed56));
    g.fillRect (172, 6, 12, 12);
}

void MidiMuteCueEditor::resized()
{
    listBox.setBounds (0, 30, getWidth(), getHeight() - 30);
    btnClear.setBounds (getWidth() - 182, 0, 86, 24);
    btnAll.setBounds (getWidth() - 89, 0, 86, 24);
}

void MidiMuteCueEditor::refreshFromCue()
{
    // Re-reads the row count first, as processors may have come or gone, then redraws, as the
    // states can change while the count stays the same.
    listBox.updateContent();
    listBox.repaint();
}

int MidiMuteCueEditor::getNumRows()
{
    // Without a cue the list is empty, even if there are processors.
    return typedCue() != nullptr ? dataModule.getProcessorManager().getProcessors().size() : 0;
}

void MidiMuteCueEditor::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool)
{
    auto* midiMuteCue = typedCue();
    const auto& processors = dataModule.getProcessorManager().getProcessors();

    // The row can lie beyond the end if processors were removed after the list box last counted
    // its rows.
    if (midiMuteCue == nullptr || ! juce::isPositiveAndBelow (row, processors.size()))
        return;

    const auto& processor = processors.getReference (row);
    const auto& states = midiMuteCue->getMuteStates();
    auto textColour = juce::Colours::white;

    // A processor without an entry gets no fill and white text; with an entry the text is black on
    // the state's colour.
    if (const auto entry = states.find (processor->getUid()); entry != states.end())
    {
        g.fillAll (juce::Colour (entry->second ? mutedRowColour : unmutedRowColour));
        textColour = juce::Colours::black;
    }

    g.setColour (textColour);
    g.setFont (15.0f);
    g.drawFittedText (processor->getName(), 3, 0, width - 6, height, juce::Justification::centredLeft, 1, 0.8f);
}

void MidiMuteCueEditor::listBoxItemClicked (int row, const juce::MouseEvent&)
{
    auto* midiMuteCue = typedCue();

    if (midiMuteCue == nullptr)
        return;

    const auto& processors = dataModule.getProcessorManager().getProcessors();

    if (juce::isPositiveAndBelow (row, processors.size()))
    {
        // Left alone, then muted, then not muted, then left alone again.
        auto states = midiMuteCue->getMuteStates();
        // States are keyed by uid, not by row, so they stay with their processor when the list's
        // order changes.
        const auto uid = processors.getReference (row)->getUid();

        // Tests for a missing entry first, since entry must not be dereferenced at end(). Erasing,
        // rather than storing false, is what returns the row to "left alone".
        if (const auto entry = states.find (uid); entry == states.end())
            states[uid] = true;
        else if (entry->second)
            entry->second = false;
        else
            states.erase (entry);

        // The edit was made on a copy, so the cue changes only here, in one call.
        midiMuteCue->setMuteStates (states);
    }

    listBox.repaintRow (row);
}

void MidiMuteCueEditor::buttonClicked (juce::Button* button)
{
    auto* midiMuteCue = typedCue();

    if (midiMuteCue == nullptr)
        return;

    // Starts empty, and for "Clear All" it stays so: rows go back to being left alone, not to "not
    // muted".
    MidiMuteCue::MuteStates states;

    if (button == &btnAll)
    {
        // Starting from the cue's present map keeps entries whose processors are not in the list
        // now; listed ones become true, even where they were false.
        states = midiMuteCue->getMuteStates();

        for (const auto& processor : dataModule.getProcessorManager().getProcessors())
            states[processor->getUid()] = true;
    }

    midiMuteCue->setMuteStates (states);
}
