/*
 * Fills a fixed-size dialog once, in the constructor; after that the box only paints a flat
 * background and waits for its one button. launchAsync hands a new box to a dialog window, which
 * owns it, and a click finds that window again through the parent chain and ends its modal state,
 * so the box never deletes itself. The version line comes from a static function that works on
 * plain values and needs no box.
 */
#include "app/AboutBox.h"
#include "app/SettingsKeys.h"
#include "ui/look/WorkAreaFit.h"
#include "ui/shell/VmSplashScreen.h"

namespace
{
    const juce::Colour background (0xff383838);
}

AboutBox::AboutBox()
{
    setUpLabel (labelAppName, 30.0f, juce::Justification::centredLeft, { 16, 14, 568, 24 });
    setUpLabel (labelVersion, 18.0f, juce::Justification::centredLeft, { 18, 38, 566, 24 });
    setUpLabel (labelCredits, 15.0f, juce::Justification::topLeft, { 16, 64, 440, 56 });
    setUpLabel (labelTrademarks, 12.0f, juce::Justification::topLeft, { 16, 110, 568, 24 });

    labelCredits.setText ("Design and development: the Velmora team\n"
                          "With thanks to the engineers who tried it on stage",
                          juce::dontSendNotification);
    // The leading line break leaves the label's first 12-pixel line empty. The label starts at y
    // 110, while the credits reach down to 64 + 56 = 120, so the words land near y 122, just below
    // them.
    labelTrademarks.setText ("\nVelmora uses the JUCE framework (https://juce.com)", juce::dontSendNotification);

    btnOk.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff8fe954));
    btnOk.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff575757));
    btnOk.setColour (juce::TextButton::textColourOffId, juce::Colour (0xff050505));
    btnOk.setColour (juce::TextButton::textColourOnId, juce::Colour (0xff050505));
    // Leaves a margin of 12 pixels in the 600 by 320 box: 448 + 140 = 588 and 280 + 28 = 308.
    btnOk.setBounds (448, 280, 140, 28);
    btnOk.getProperties().set ("test-id", btnOk.getName());
    addAndMakeVisible (btnOk);
    btnOk.addListener (this);

    labelAppName.setText ("Velmora :" + SettingsKeys::applicationVersionText, juce::dontSendNotification);
    labelVersion.setText (getVersionText (VmSplashScreen::getBuildDateText(),
                                          juce::SystemStats::getNumCpus(),
                                          juce::SystemStats::getMemorySizeInMegabytes()),
                          juce::dontSendNotification);

    setSize (600, 320);
}

AboutBox::~AboutBox()
{
    btnOk.removeListener (this);
}

juce::DialogWindow* AboutBox::launchAsync (juce::Component* centreAround)
{
    juce::DialogWindow::LaunchOptions options;
    options.componentToCentreAround = centreAround;
    options.dialogTitle = "About";
    options.content.setOwned (new AboutBox());

    auto* window = WorkAreaFit::launchAsync (options);

    if (window != nullptr)
        window->getProperties().set ("window-id", "About");

    return window;
}

// The integer division drops the remainder: 16384 gives 16, and anything below 1000 gives 0.
juce::String AboutBox::getVersionText (const juce::String& buildDate, int numLogicalCpus, int memoryMegabytes)
{
    // Memory is shown in thousands of mebibytes, so 64 GiB reads as 65.
    return SettingsKeys::applicationVersionText + " - 64 bit" + " Compiled " + buildDate + " - "
         + juce::String (numLogicalCpus) + " Cores, " + juce::String (memoryMegabytes / 1000) + "GB Ram";
}

void AboutBox::paint (juce::Graphics& g)
{
    g.fillAll (background);
}

void AboutBox::buttonClicked (juce::Button* button)
{
    // Buttons are told apart by address, not by name. A box shown outside a dialog finds no parent
    // window below, and the click then does nothing.
    if (button != &btnOk)
        return;

    // Ending the dialog's modal state closes and deletes it, and this box with it.
    if (auto* dialog = findParentComponentOfClass<juce::DialogWindow>())
        dialog->exitModalState (0);
}

void AboutBox::setUpLabel (juce::Label& label, float fontHeight, juce::Justification justification,
                           juce::Rectangle<int> bounds)
{
    label.setFont (juce::Font (fontHeight).withTypefaceStyle ("Regular"));
    label.setJustificationType (justification);
    label.setEditable (false);
    label.setColour (juce::Label::textColourId, juce::Colours::white);
    label.setColour (juce::Label::textWhenEditingColourId, juce::Colours::black);
    label.setColour (juce::Label::backgroundWhenEditingColourId, juce::Colours::transparentBlack);
    label.setBounds (bounds);
    label.getProperties().set ("test-id", label.getName());
    addAndMakeVisible (label);
}
