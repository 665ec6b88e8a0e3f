/*
 * Ties an inspector page to its cue's change messages for exactly the page's lifetime: the
 * constructor registers, each message leads to the derived page's refreshFromCue, and the
 * destructor unregisters. The static helpers give the controls of different pages one look and
 * make them findable by name.
 */
#include "ui/cues/CueEditorContentBase.h"

CueEditorContentBase::CueEditorContentBase (Cue* c, DataModule& dm)
    : cue (c), dataModule (dm)
{
    jassert (c != nullptr);

    if (c != nullptr)
        c->addChangeListener (this);
}

CueEditorContentBase::~CueEditorContentBase()
{
    // Once the cue is deleted the weak reference yields null, and there is no registration left to
    // remove.
    if (auto* c = cue.get())
        c->removeChangeListener (this);
}

void CueEditorContentBase::paint (juce::Graphics& g)
{
    // Every page paints its own (mostly nothing); this shows a page that forgot to.
    g.fillAll (juce::Colours::white);
    g.setColour (juce::Colour (0xff808080));
    g.drawRect (getLocalBounds(), 1);
    g.setColour (juce::Colour (0xffadd8e6));
    g.setFont (14.0f);
    g.drawText ("CueEditorContentBase", getLocalBounds(), juce::Justification::centred, true);
}

void CueEditorContentBase::changeListenerCallback (juce::ChangeBroadcaster*)
{
    if (cue != nullptr)
        refreshFromCue();
}

void CueEditorContentBase::textEditorFocusLost (juce::TextEditor& editor)
{
    // The derived page's Return handler does the work; a page that does not override it commits
    // nothing, as JUCE's default is empty.
    textEditorReturnKeyPressed (editor);
}

//==============================================================================
void CueEditorContentBase::styleLabel (juce::Label& label, float fontHeight)
{
    label.setFont (juce::Font (fontHeight, juce::Font::plain).withTypefaceStyle ("Regular"));
    label.setJustificationType (juce::Justification::centredLeft);
    label.setEditable (false, false, false);
    label.setColour (juce::TextEditor::textColourId, juce::Colour (0xff000000));
    label.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
}

void CueEditorContentBase::styleTextField (juce::TextEditor& field)
{
    field.setMultiLine (false);
    field.setReturnKeyStartsNewLine (false);
    field.setReadOnly (false);
    field.setScrollbarsShown (true);
    field.setCaretVisible (true);
    field.setPopupMenuEnabled (true);
    // Empties the field without a change callback, so a field must be styled before it is filled.
    field.setText ({}, false);
}

void CueEditorContentBase::setTestIdsFromNames (juce::Component& parent)
{
    // Reaches direct children only and copies their names as they are now, so call it after the
    // children have been added and named.
    for (auto* child : parent.getChildren())
        if (child->getName().isNotEmpty())
            child->getProperties().set ("test-id", child->getName());
}

void CueEditorContentBase::styleComboBox (juce::ComboBox& box, const juce::String& textWhenNothingSelected)
{
    box.setEditableText (false);
    box.setJustificationType (juce::Justification::centredLeft);
    box.setTextWhenNothingSelected (textWhenNothingSelected);
    box.setTextWhenNoChoicesAvailable ("(no choices)");
}
