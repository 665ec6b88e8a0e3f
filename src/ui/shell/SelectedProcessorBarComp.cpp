#include "ui/shell/SelectedProcessorBarComp.h"
#include "ui/look/ShowLabelText.h"

#include "processors/ProcessorManager.h"
#include "processors/VmProcessorBase.h"

SelectedProcessorBarComp::SelectedProcessorBarComp (ProcessorManager& processorManager)
    : processors (processorManager)
{
    addAndMakeVisible (nameLabel);
    nameLabel.setFont (juce::Font (19.0f, juce::Font::plain).withTypefaceStyle ("Regular"));
    nameLabel.setJustificationType (juce::Justification::centredLeft);
    nameLabel.setEditable (false, true, false);
    nameLabel.setColour (juce::TextEditor::textColourId, juce::Colours::white);
    nameLabel.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
    nameLabel.addListener (this);
    refresh();
}

SelectedProcessorBarComp::~SelectedProcessorBarComp()
{
    stopListening();
    nameLabel.removeListener (this);
}

VmProcessorBase* SelectedProcessorBarComp::findShownProcessor() const
{
    if (shownId == 0)
        return nullptr;

    for (auto& p : processors.getProcessors())
        if (p != nullptr && p->getUid() == shownId)
            return p.get();

    return nullptr;
}

void SelectedProcessorBarComp::stopListening()
{
    if (auto* p = findShownProcessor())
        p->removeListener (this);
}

void SelectedProcessorBarComp::refresh()
{
    nameLabel.setColour (juce::Label::textColourId, juce::Colours::white);
    nameLabel.setEnabled (shownId != 0);

    auto* p = findShownProcessor();
    showLabelText (nameLabel, p != nullptr ? p->getName() : juce::String());
}

void SelectedProcessorBarComp::resized()
{
    nameLabel.setBounds (getLocalBounds());
}

void SelectedProcessorBarComp::labelTextChanged (juce::Label*)
{
    if (auto* p = findShownProcessor())
        p->setName (nameLabel.getText(), true);
}

void SelectedProcessorBarComp::showProcessor (juce::uint32 uid)
{
    // A name being typed is for the processor shown when typing began: once another is shown (a view
    // set recalled by a cue, a remote or a controller), the typing is dropped, so that it renames no
    // other. The label's own focus-loss commit, posted meanwhile, then finds no editor.
    if (uid != shownId)
        nameLabel.hideEditor (true);

    stopListening();
    shownId = uid;

    if (auto* p = findShownProcessor())
        p->addListener (this);

    refresh();
}

void SelectedProcessorBarComp::processorSelected (int uid)
{
    showProcessor ((juce::uint32) uid);
}

void SelectedProcessorBarComp::processorDeselected (int)
{
    // Whichever processor left the selection, the bar shows none until the next selection.
    showProcessor (0);
}

void SelectedProcessorBarComp::processorNameChanged (VmProcessorBase*)
{
    refresh();
}
