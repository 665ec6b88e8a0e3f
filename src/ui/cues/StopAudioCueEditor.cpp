/*
 * Offers the cues and groups of the cue's own list as targets to stop. refreshFromCue rebuilds
 * cuesTree and then the box from it, child k becoming item k + 1, and comboBoxChanged uses the
 * selected position to find the child again. Tree and box must therefore change together.
 */
#include "ui/cues/StopAudioCueEditor.h"

#include "app/CueIDs.h"
#include "cues/AudioStopCue.h"
#include "cues/CueGroup.h"

StopAudioCueEditor::StopAudioCueEditor (Cue* c, DataModule& dm)
    : CueEditorContentBase (c, dm)
{
    targetLabel.setName ("new label");
    targetLabel.setText ("Cue Or Group To Stop:", juce::dontSendNotification);
    styleLabel (targetLabel);
    targetLabel.setBounds (3, 2, 150, 24);
    addAndMakeVisible (targetLabel);

    targetBox.setName ("targetCombo");
    styleComboBox (targetBox);
    targetBox.setBounds (8, 25, 232, 24);
    targetBox.addListener (this);
    addAndMakeVisible (targetBox);

    setTestIdsFromNames (*this);
    setSize (600, 400);
    refreshFromCue();
}

StopAudioCueEditor::~StopAudioCueEditor() = default;

void StopAudioCueEditor::refreshFromCue()
{
    auto* current = cue.get();

    if (current == nullptr)
        return;

    auto* stopCue = dynamic_cast<AudioStopCue*> (current);
    // 0 stands for no target, in which case nothing is selected below.
    const auto targetId = stopCue != nullptr ? stopCue->getTargetCue() : 0;

    cuesTree.removeAllChildren (nullptr);

    if (auto* list = current->getTopGroup())
        list->getAudioCueTree (true, cuesTree);

    targetBox.clear (juce::dontSendNotification);

    for (int k = 0; k < cuesTree.getNumChildren(); ++k)
    {
        auto child = cuesTree.getChild (k);
        targetBox.addItem (child[CueIDs::childName].toString(), k + 1);

        // The id passes through int64 so that the upper half of the uint32 range survives:
        // 3000000000 would not fit a signed 32-bit int.
        if (targetId != 0 && (juce::uint32) (juce::int64) child[CueIDs::childId] == targetId)
            targetBox.setSelectedId (k + 1, juce::dontSendNotification);
    }
}

void StopAudioCueEditor::comboBoxChanged (juce::ComboBox* box)
{
    auto* stopCue = dynamic_cast<AudioStopCue*> (cue.get());
    const auto k = targetBox.getSelectedItemIndex();

    // The position is -1 when nothing is selected, which the range check turns away, leaving the
    // cue's target unchanged.
    if (box != &targetBox || stopCue == nullptr || ! juce::isPositiveAndBelow (k, cuesTree.getNumChildren()))
        return;

    stopCue->setTargetCue ((juce::uint32) (juce::int64) cuesTree.getChild (k)[CueIDs::childId]);
}
