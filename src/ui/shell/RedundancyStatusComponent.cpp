/*
 * Turns the redundancy module's state into a coloured status text and a tooltip. Change messages
 * from the module and the constructor both lead to update, which reads everything from the module
 * again; a click on the section goes the other way and opens the options.
 */
#include "ui/shell/RedundancyStatusComponent.h"

#include "redundancy/RedundancyModule.h"
#include "ui/options/RedundancyOptionsWindow.h"

RedundancyStatusComponent::RedundancyStatusComponent (RedundancyModule& module)
    : redundancy (module)
{
    addAndMakeVisible (section);
    addAndMakeVisible (label);
    label.setFont (13.0f);
    label.getProperties().set ("test-id", "redundancy-status");
    label.setJustificationType (juce::Justification::centred);
    // The label covers the section's body and was added after it, so it would otherwise take the
    // clicks that should reach appBarSectionClicked.
    label.setInterceptsMouseClicks (false, false);

    redundancy.addChangeListener (this);
    section.addListener (this);
    update();
}

RedundancyStatusComponent::~RedundancyStatusComponent()
{
    section.removeListener (this);
    redundancy.removeChangeListener (this);
}

juce::Colour RedundancyStatusComponent::getStatusColour (const RedundancyModule& module)
{
    const juce::Colour green (0xff99eb3f), pink (0xffff097a), grey (0xffb2b2b2);

    // A failure that lasts (a link that carries nothing, a project too large to mirror) leaves the
    // state as it was: the state alone would not tell. Ordinary pairing events show in the state.
    if (module.isFailureHeld())
        return pink;

    switch (module.getState())
    {
        case RedundancyModule::State::BackupTakeOver:  return pink;
        case RedundancyModule::State::BackupSyncing:   return green;

        // A primary in sync is green. With a known backup id but no sync it is pink, since a
        // partner exists and is not following; with an empty id there is no partner to wait for,
        // so it is grey.
        case RedundancyModule::State::Primary:
            if (module.isBackupInSync())               return green;
            return module.getBackupId().isNotEmpty() ? pink : grey;

        default:                                       return grey;
    }
}

void RedundancyStatusComponent::update()
{
    // Visibility is set here too, so a change message that follows enabling or disabling the
    // module is enough to show or hide the section.
    setVisible (redundancy.isEnabled());
    label.setText (redundancy.getStatusText (false), juce::dontSendNotification);
    label.setColour (juce::Label::textColourId, getStatusColour (redundancy));
    section.setTooltip (redundancy.getStatusText (true));
}

void RedundancyStatusComponent::resized()
{
    section.setBounds (getLocalBounds());
    label.setBounds (AppBarSection::getBodyArea (getWidth(), getHeight()));
}

void RedundancyStatusComponent::changeListenerCallback (juce::ChangeBroadcaster*)
{
    update();
}

void RedundancyStatusComponent::appBarSectionClicked (AppBarSection*, const juce::MouseEvent&)
{
    RedundancyOptionsWindow::launch (redundancy, this);
}
