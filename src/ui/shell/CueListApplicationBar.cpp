#include "ui/shell/CueListApplicationBar.h"

#include "cues/CueList.h"
#include "cues/CueListManager.h"

namespace
{
    /** A colour darkened as the app bar's cue fields show it: by 1/1.4, at half the saturation. */
    juce::Colour cueFieldColour (juce::Colour base)
    {
        const auto darker = base.darker (0.4f);
        return darker.withSaturation (darker.getSaturation() * 0.5f);
    }
}

CueListApplicationBar::CueListApplicationBar (CueListManager& manager)
    : cueLists (manager)
{
    lastCueLabel.setColour (juce::Label::backgroundColourId, cueFieldColour (juce::Colour (0xff379bc0)));
    nextCueLabel.setColour (juce::Label::backgroundColourId, cueFieldColour (juce::Colour (0xff99eb3f)));

    lastCueLabel.getProperties().set ("test-id", "last-cue-label");
    nextCueLabel.getProperties().set ("test-id", "next-cue-label");

    for (auto* label : { &lastCueLabel, &nextCueLabel })
    {
        label->setColour (juce::Label::textColourId, juce::Colours::black);
        label->setJustificationType (juce::Justification::centred);
        addAndMakeVisible (*label);
    }

    cueLists.addCueListListener (this);
    cueListChanged (nextCueChanged, 0);
}

CueListApplicationBar::~CueListApplicationBar()
{
    cueLists.removeCueListListener (this);
}

juce::String CueListApplicationBar::getShownName (const Cue* cue)
{
    if (cue == nullptr)
        return {};

    return cue->getCueName().isNotEmpty() ? cue->getCueName() : cue->getDefaultName();
}

void CueListApplicationBar::resized()
{
    juce::FlexBox column;
    column.flexDirection = juce::FlexBox::Direction::column;
    column.items.add (juce::FlexItem (lastCueLabel).withFlex (0.65f));
    column.items.add (juce::FlexItem (nextCueLabel).withFlex (0.35f));
    column.performLayout (getLocalBounds());
}

void CueListApplicationBar::cueListChanged (int changeType, int)
{
    // The lists cleared with their project took the fired and the next cue with them: both labels go
    // empty then, or the old show's cue names would stay shown after a close or a new project.
    if (changeType != cueFired && changeType != nextCueChanged && changeType != cueListsCleared)
        return;

    auto* armed = cueLists.getArmedList();
    lastCueLabel.setText (getShownName (cueLists.getActiveCue()), juce::dontSendNotification);
    nextCueLabel.setText (getShownName (armed != nullptr ? armed->getNextCue() : nullptr), juce::dontSendNotification);
}
