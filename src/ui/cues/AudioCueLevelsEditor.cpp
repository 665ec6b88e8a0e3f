/*
 * Lays out the fader strips of a cue and fills them from its level matrix. The strips write the
 * matrix themselves; the page pushes levels into them on a refresh and handles the extra controls
 * of a fade cue. There a tree of candidate cues backs the target box, child for item, and choosing
 * a target stores its id and then takes over that cue's levels.
 */
#include "ui/cues/AudioCueLevelsEditor.h"
#include "app/CueIDs.h"
#include "cues/AudioCue.h"
#include "cues/AudioFadeCue.h"
#include "cues/CueList.h"
#include "ui/cues/AudioCueLevelChannel.h"

AudioCueLevelsEditor::AudioCueLevelsEditor (Cue* c, DataModule& dm, bool fade)
    : CueEditorContentBase (c, dm),
      isFadeCue (fade),
      cuesTree (fade ? juce::ValueTree ("cues") : juce::ValueTree())
{
    addChildComponent (targetBox);
    styleComboBox (targetBox);
    targetBox.setBounds (90, 2, 214, 24);
    targetBox.addListener (this);

    addChildComponent (targetLabel);
    styleLabel (targetLabel);
    targetLabel.setBounds (0, 2, 88, 24);

    addAndMakeVisible (stopAfterFadeButton);
    stopAfterFadeButton.setName ("stopAfterFadeBtn");
    stopAfterFadeButton.setTooltip ("After the fade is complete the cue will be stopped");
    stopAfterFadeButton.setBounds (320, 2, 168, 24);
    stopAfterFadeButton.addListener (this);

    targetBox.setVisible (isFadeCue);
    targetLabel.setVisible (isFadeCue);

    masterStrip = std::make_unique<AudioCueLevelChannel> (AudioCueLevelChannel::masterIndex, cue);
    addAndMakeVisible (*masterStrip);
    masterStrip->setComponentID ("GrandMaster");

    // Indices count from zero and labels from one: index 0 is shown as 1/2, the last one, 14, as
    // 15/16.
    for (int index = 0; index < 16; index += 2)
    {
        auto* strip = new AudioCueLevelChannel (index, cue);
        addAndMakeVisible (strip);
        const auto pair = juce::String (index + 1) + "/" + juce::String (index + 2);
        strip->channelLabel.setText (pair, juce::dontSendNotification);
        strip->slider.setTooltip ("Output " + pair);
        strip->setComponentID ("ChMaster" + juce::String (index));
        channelStrips.add (strip);
    }

    setTestIdsFromNames (*this);
    // This calls resized, which uses the master strip, so the strips must exist by now; the
    // refresh then fills them.
    setSize (600, 400);
    refreshFromCue();
}

AudioCueLevelsEditor::~AudioCueLevelsEditor() = default;

void AudioCueLevelsEditor::resized()
{
    const auto top = isFadeCue ? 30 : 4;
    const auto height = getHeight() - (isFadeCue ? 34 : 8);
    masterStrip->setBounds (4, top, 52, height);

    // Strips are 52 wide but 44 apart, so neighbours overlap by 8 pixels; the faders are inset by
    // about 10 on each side and stay clear of each other.
    for (int i = 0; i < channelStrips.size(); ++i)
        channelStrips[i]->setBounds (85 + 44 * i, top, 52, height);
}

//==============================================================================
void AudioCueLevelsEditor::showLevels (const AudioCueLevelMatrix& matrix)
{
    masterStrip->setLevel (matrix.getMasterLevel());

    // Strip i stands for channels 2i and 2i + 1 and shows the level of the first.
    for (int i = 0; i < channelStrips.size(); ++i)
        channelStrips[i]->setLevel (matrix.getChannelLevel (2 * i));
}

// The cast is used unchecked, so the cue must be an audio fade cue, as it is in the one branch
// that calls this.
void AudioCueLevelsEditor::refreshTargets()
{
    auto* fadeCue = dynamic_cast<AudioFadeCue*> (cue.get());
    cuesTree.removeAllChildren (nullptr);

    if (auto* list = dynamic_cast<CueList*> (fadeCue->getTopGroup()))
        list->getAudioCueTree (false, cuesTree);

    // Silent, like the selection below: a notification would reach comboBoxChanged, and a mere
    // refresh would replace the fade's levels with the target's.
    targetBox.clear (juce::dontSendNotification);

    for (int k = 0; k < cuesTree.getNumChildren(); ++k)
    {
        const auto child = cuesTree.getChild (k);
        // Item ids start at 1 because a ComboBox keeps 0 for no selection; item index k is thus
        // child k of the tree.
        targetBox.addItem (child[CueIDs::childName].toString(), k + 1);

        if ((juce::uint32) (juce::int64) child[CueIDs::childId] == fadeCue->getTargetCue())
            targetBox.setSelectedId (k + 1, juce::dontSendNotification);
    }
}

void AudioCueLevelsEditor::refreshFromCue()
{
    if (auto* audioCue = dynamic_cast<AudioCue*> (cue.get()))
    {
        showLevels (*audioCue->getLevels());
        stopAfterFadeButton.setVisible (false);
    }
    else if (auto* fadeCue = dynamic_cast<AudioFadeCue*> (cue.get()))
    {
        refreshTargets();
        stopAfterFadeButton.setToggleState (fadeCue->isFadeAndStop(), juce::dontSendNotification);
        showLevels (*fadeCue->getLevels());
    }
}

//==============================================================================
void AudioCueLevelsEditor::comboBoxChanged (juce::ComboBox* box)
{
    auto* fadeCue = dynamic_cast<AudioFadeCue*> (cue.get());
    const auto k = box->getSelectedItemIndex();

    if (box != &targetBox || fadeCue == nullptr || ! juce::isPositiveAndBelow (k, cuesTree.getNumChildren()))
        return;

    const auto targetId = (juce::uint32) (juce::int64) cuesTree.getChild (k)[CueIDs::childId];

    // Sends the change message that refreshes the page once the levels below are taken over, and
    // marks the project changed.
    fadeCue->setTargetCue (targetId);
    fadeCue->updateDefaultName();

    // The fade starts from the target's levels, so the operator adjusts from what sounds.
    if (auto* list = dynamic_cast<CueList*> (fadeCue->getTopGroup()))
    {
        if (auto* target = dynamic_cast<AudioCue*> (list->findCueById (targetId)))
        {
            // The tree carries the levels across, so the fade cue keeps a matrix of its own
            // instead of sharing the target's.
            juce::ValueTree buffer ("buffer");
            target->getLevels()->writeToValueTree (buffer);
            fadeCue->getLevels()->readFromValueTree (buffer);
            fadeCue->getLevels()->sendChangeMessage();
        }
    }
}

void AudioCueLevelsEditor::buttonClicked (juce::Button* button)
{
    // A ToggleButton flips before it tells its listeners, so its state is already the new value.
    if (auto* fadeCue = dynamic_cast<AudioFadeCue*> (cue.get()); fadeCue != nullptr && button == &stopAfterFadeButton)
        fadeCue->setFadeAndStop (stopAfterFadeButton.getToggleState());
}
