#include "ui/options/OptionsDialog.h"
#include "app/AppGlobals.h"
#include "ui/look/SpecialLooks.h"
#include "ui/look/ThemeColours.h"

OptionsDialog::OptionsDialog()
{
    tabbedComponent = std::make_unique<juce::TabbedComponent> (juce::TabbedButtonBar::TabsAtLeft);
    addAndMakeVisible (*tabbedComponent);
    tabbedComponent->setTabBarDepth (baseTabBarDepth);

    okButton = std::make_unique<juce::TextButton> ("okButton");
    setTestId (*okButton, okButton->getName());
    addAndMakeVisible (*okButton);
    okButton->setButtonText ("OK");
    okButton->addListener (this);

    // The tab bar, the OK button and every page added later draw with the options look.
    setLookAndFeel (specialLooks);
    setSize (600, 400);
}

OptionsDialog::~OptionsDialog()
{
    // The pages go first, while the look they were drawn with is still set.
    tabbedComponent = nullptr;
    okButton = nullptr;
    setLookAndFeel (nullptr);
}

void OptionsDialog::addPage (const juce::String& tabName, juce::Component* page)
{
    tabbedComponent->addTab (tabName, themeDialogBackground, page, true);

    auto& bar = tabbedComponent->getTabbedButtonBar();

    if (auto* button = bar.getTabButton (bar.getNumTabs() - 1))
        setTestId (*button, tabName);
}

void OptionsDialog::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (backgroundColour));
}

void OptionsDialog::resized()
{
    tabbedComponent->setBounds (0, 0, getWidth(), getHeight() - buttonStripHeight);
    okButton->setBounds (getWidth() - 157, getHeight() - 33, 150, 24);

    // Always above the tab component, without taking the keyboard focus.
    okButton->toFront (false);
}

void OptionsDialog::buttonClicked (juce::Button* button)
{
    if (button != okButton.get())
        return;

    okPressed();

    if (auto* dialog = findParentComponentOfClass<juce::DialogWindow>())
        dialog->exitModalState (1);
}
