/*
 * Builds the three trigger sections for one cue and lays them out in a row. They share only the
 * cue and the data module passed to them, and each handles its own input.
 */
#include "ui/cues/CueTriggerEditor.h"
#include "ui/cues/CueMidiTriggerEditor.h"
#include "ui/cues/CueOSCTriggerEditor.h"
#include "ui/cues/CueTcTriggerEditor.h"

CueTriggerEditor::CueTriggerEditor (Cue* c, DataModule& dm)
    : CueEditorContentBase (c, dm)
{
    midiSection = std::make_unique<CueMidiTriggerEditor> (c, dm);
    timecodeSection = std::make_unique<CueTcTriggerEditor> (c, dm);
    oscSection = std::make_unique<CueOSCTriggerEditor> (c, dm);

    for (juce::Component* section : { (juce::Component*) midiSection.get(), (juce::Component*) timecodeSection.get(), (juce::Component*) oscSection.get() })
        addAndMakeVisible (section);

    // Has to come last: setSize calls resized(), which dereferences all three sections.
    setSize (600, 400);
}

CueTriggerEditor::~CueTriggerEditor()
{
    midiSection.reset();
    oscSection.reset();
    timecodeSection.reset();
}

void CueTriggerEditor::resized()
{
    juce::FlexBox row;

    // Equal factors on a basis of 0 give equal columns: at a width of 600, about 184 each after
    // the margins of 8.
    for (juce::Component* section : { (juce::Component*) midiSection.get(), (juce::Component*) timecodeSection.get(), (juce::Component*) oscSection.get() })
        row.items.add (juce::FlexItem (*section).withFlex (0.33f, 1.0f, 0.0f).withMargin (8.0f));

    row.performLayout (getLocalBounds());
}
