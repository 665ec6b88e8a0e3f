#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

/**
    The start-up picture: the version and build date at its lower left, a notice with the build year at
    its lower right. It shows itself on construction, always on top, and the base class deletes it once
    it has been shown long enough or after a mouse click.
*/
class VmSplashScreen  : public juce::SplashScreen
{
public:
    VmSplashScreen();

    /** "8 Oct 2026": the day this program was compiled. */
    static juce::String getBuildDateText();

    void resized() override;

private:
    static juce::Image getSplashImage();
    void setUpLabel (juce::Label&, const juce::String& text, juce::Justification);

    juce::Label versionLabel { "versionLabel" };
    juce::Label copyLabel { "copyLabel" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VmSplashScreen)
};
