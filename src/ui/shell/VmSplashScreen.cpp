/*
 * Shows the start-up picture with two texts along its bottom edge and removes it when its time is
 * up or the mouse is clicked. The constructor fills and places the labels; deleteAfterShowing then
 * starts a timer that compares the clock and the click count with the values taken at
 * construction.
 */
#include "ui/shell/VmSplashScreen.h"
#include "app/SettingsKeys.h"

#include "BinaryResources.h"

VmSplashScreen::VmSplashScreen()
    : juce::SplashScreen ("Velmora", getSplashImage(), false)
{
    setName ("Velmora");
    getProperties().set ("window-id", "Splash");

    auto year = getBuildDateText().fromLastOccurrenceOf (" ", false, false);
    setUpLabel (versionLabel, "Version: " + SettingsKeys::applicationVersionText + " Compiled " + getBuildDateText(),
                juce::Justification::centredLeft);
    setUpLabel (copyLabel, juce::String (juce::CharPointer_UTF8 ("\xc2\xa9 tarnwick ")) + year,
                juce::Justification::centredRight);
    // The base constructor gave the window its size before this override could be reached, so the
    // labels are placed by hand.
    resized();
}

juce::String VmSplashScreen::getBuildDateText()
{
    // "Mmm dd yyyy", as the build writes it.
    auto compiled = juce::StringArray::fromTokens (VELMORA_BUILD_DATE, false);
    // A day padded with a second space, as in "Oct  8 2026", leaves an empty token that would be
    // taken for the day.
    compiled.removeEmptyStrings();
    return juce::String (compiled[1].getIntValue()) + " " + compiled[0] + " " + compiled[2];
}

void VmSplashScreen::deleteAfterShowing (int minimumMs)
{
    minimumShownMs = minimumMs;
    removalTimer.startTimer (50);
}

void VmSplashScreen::RemovalTimer::timerCallback()
{
    // The timer is a member of the splash and goes with it, so nothing may follow the delete.
    if (juce::Time::getMillisecondCounterHiRes() - splash.shownAtMs >= splash.minimumShownMs
         || juce::Desktop::getInstance().getMouseButtonClickCounter() > splash.clicksWhenShown)
        delete &splash;
}

void VmSplashScreen::resized()
{
    auto w = getWidth(), h = getHeight();
    auto labelWidth = juce::roundToInt (w * 0.519);
    versionLabel.setBounds (16, h - 36, labelWidth, 24);
    copyLabel.setBounds (w - labelWidth - 20, h - 36, labelWidth, 24);
}

juce::Image VmSplashScreen::getSplashImage()
{
    return juce::ImageCache::getFromMemory (BinaryResources::splash_png, BinaryResources::splash_pngSize);
}

void VmSplashScreen::setUpLabel (juce::Label& label, const juce::String& text, juce::Justification justification)
{
    label.setText (text, juce::dontSendNotification);
    label.setFont (juce::Font (17.0f).withTypefaceStyle ("Regular"));
    label.setJustificationType (justification);
    label.setEditable (false);
    label.setColour (juce::Label::textWhenEditingColourId, juce::Colours::black);
    label.setColour (juce::Label::backgroundWhenEditingColourId, juce::Colours::transparentBlack);
    label.getProperties().set ("test-id", label.getName());
    addAndMakeVisible (label);
}
