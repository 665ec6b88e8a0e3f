/*
 * Builds a heading, a caption and a routing editor bound to the audio core's LTC reader, and
 * stacks the three in a flex column.
 */
#include "ui/options/TimeCodeInputTab.h"
#include "app/DataModule.h"
#include "engine/AudioCore.h"
#include "ui/shell/DialogHelpers.h"

TimeCodeInputTab::TimeCodeInputTab (DataModule& dm)
    : dataModule (dm)
{
    headingLabel.setName ("headingLabel");
    headingLabel.setText ("Time Code Input Settings", juce::dontSendNotification);
    headingLabel.setFont (juce::Font (18.0f, juce::Font::plain));
    addDialogChild (*this, headingLabel);

    captionLabel.setName ("captionLabel");
    captionLabel.setText ("Audio input used by Cue Lists TC-Triggers", juce::dontSendNotification);
    addDialogChild (*this, captionLabel);

    patchComponent.setName ("patchComponent");
    // The editor gets the address of the audio core's own reader, not of a copy.
    patchComponent.setProcessor (&dataModule.getAudioCore().getLtcReader(), nullptr);
    addDialogChild (*this, patchComponent);
}

TimeCodeInputTab::~TimeCodeInputTab() = default;

void TimeCodeInputTab::resized()
{
    juce::FlexBox rows;
    rows.flexDirection = juce::FlexBox::Direction::column;
    rows.flexWrap = juce::FlexBox::Wrap::noWrap;
    rows.justifyContent = juce::FlexBox::JustifyContent::flexStart;
    rows.alignItems = juce::FlexBox::AlignItems::stretch;

    // Equal flex with caps of 25, 25 and 48: once the page is high enough the rows stop growing at
    // 98 pixels together and the space below stays empty.
    rows.items.add (juce::FlexItem (headingLabel).withFlex (1.0f).withMaxHeight (25.0f));
    rows.items.add (juce::FlexItem (captionLabel).withFlex (1.0f).withMaxHeight (25.0f));
    rows.items.add (juce::FlexItem (patchComponent).withFlex (1.0f).withMaxHeight (48.0f));

    rows.performLayout (getLocalBounds().reduced (10));
}
