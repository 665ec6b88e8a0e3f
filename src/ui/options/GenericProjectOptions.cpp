/*
 * Presents one project flag, useSIPmode, as two radio buttons that show opposite states. The
 * constructor copies the flag into both without notification, and buttonClicked() turns the state
 * of whichever button reports back into the flag. The controls have fixed places, so the page
 * needs no layout method.
 */
#include "ui/options/GenericProjectOptions.h"
#include "app/ProjectManager.h"
#include "ui/options/OptionPageHelpers.h"
#include "ui/shell/DialogHelpers.h"

namespace
{
    // Radio groups work among the children of one parent, so this number only has to differ from
    // other groups on this page.
    constexpr int soloModeRadioGroup = 1;
}

GenericProjectOptions::GenericProjectOptions (ProjectManager& manager)
    : projects (manager)
{
    setUpOptionToggle (*this, soloModePFLButton, "Listen via PFL Bus",
                       "Listen to the source though the PFL bus, leaving the main signal un-touched", *this, false);
    soloModePFLButton.setRadioGroupId (soloModeRadioGroup);
    soloModePFLButton.setBounds (14, 43, 150, 24);

    setUpOptionToggle (*this, soloModeSIPButton, "Solo In Place", "Solo In Place. Put the source in solo and mute others",
                       *this, false);
    soloModeSIPButton.setRadioGroupId (soloModeRadioGroup);
    soloModeSIPButton.setBounds (182, 43, 150, 24);

    lblSoloMode.setText ("Solo Mode:", juce::dontSendNotification);
    setUpDialogLabel (*this, lblSoloMode, 15.0f, { 13, 19, 150, 24 });
    // The page has no parent yet, so this takes the default look and feel's colour; it is copied
    // once and does not follow later changes.
    lblSoloMode.setColour (juce::Label::textColourId, getLookAndFeel().findColour (juce::Label::textColourId));

    const auto soloInPlace = projects.getProject().useSIPmode;
    soloModeSIPButton.setToggleState (soloInPlace, juce::dontSendNotification);
    soloModePFLButton.setToggleState (! soloInPlace, juce::dontSendNotification);

    setSize (600, 400);
}

GenericProjectOptions::~GenericProjectOptions() = default;

void GenericProjectOptions::buttonClicked (juce::Button* button)
{
    // The radio group reports the button it switches off too, before the clicked one.
    if (button != &soloModePFLButton && button != &soloModeSIPButton)
        return;

    auto& soloInPlace = projects.getProject().useSIPmode;
    // Both buttons translate to the same value. Clicking Solo In Place while PFL is on first
    // reports PFL as off, giving true, and then SIP as on, giving true again.
    const auto value = button == &soloModeSIPButton ? button->getToggleState() : ! button->getToggleState();

    // The second report of a click finds the flag already set, so the project is marked once, and
    // not at all when nothing changes.
    if (soloInPlace != value)
    {
        soloInPlace = value;
        projects.markChanged();
    }
}
