/*
 * Keeps one inspector fitted to the pane and replaces it when a selection is reported; the tab
 * carries over by index, not by name.
 */
#include "ui/cues/CueEditorArea.h"
#include "ui/cues/CueEditorBase.h"

CueEditorArea::CueEditorArea (DataModule& dm)
    : dataModule (dm)
{
    setName ("cueEditorArea");
    getProperties().set ("test-id", "cueEditorArea");
}

CueEditorArea::~CueEditorArea() = default;

void CueEditorArea::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (CueEditorBase::tabColour));
}

void CueEditorArea::resized()
{
    if (editor != nullptr)
        editor->setBounds (getLocalBounds());
}

void CueEditorArea::cueSelectionChanged (const juce::Array<Cue*>& selectedCues)
{
    const auto tabIndex = editor != nullptr ? editor->getCurrentTabIndex() : 0;

    if (selectedCues.isEmpty() || selectedCues.getFirst() == nullptr)
    {
        editor.reset();
    }
    else
    {
        auto previous = std::exchange (editor, std::make_unique<CueEditorBase> (selectedCues.getFirst(), dataModule));
        previous.reset();
        addAndMakeVisible (*editor);
        // Going from an audio cue's tab 2 to a comment cue, which has two tabs, falls back to 0.
        editor->setCurrentTabIndex (tabIndex < editor->getNumTabs() ? tabIndex : 0);
    }

    // The new inspector has no bounds yet, and the pane itself did not change size.
    resized();
}
