#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

/**
    The start-up picture: the version and build date at its lower left, a notice with the build year at
    its lower right. It shows itself on construction, always on top, and deletes itself once it has been
    shown long enough or after a mouse click.
*/
class VmSplashScreen  : public juce::SplashScreen
{
public:
    VmSplashScreen();

    /** "8 Oct 2026": the day this program was compiled. */
    static juce::String getBuildDateText();

    /** Deletes this once it has been shown for the given time, or at the first mouse click since it
        appeared. The time runs by the steady clock, not the base class's wall clock: a system clock set
        back while the program starts (a time server at boot) would hold it on top of the window for as
        long, and one set forward would take it away at once.
    */
    void deleteAfterShowing (int minimumMs);

    void resized() override;

private:
    class RemovalTimer  : public juce::Timer
    {
    public:
        explicit RemovalTimer (VmSplashScreen& s) : splash (s) {}
        void timerCallback() override;

    private:
        VmSplashScreen& splash;
    };

    static juce::Image getSplashImage();
    void setUpLabel (juce::Label&, const juce::String& text, juce::Justification);

    juce::Label versionLabel { "versionLabel" };
    juce::Label copyLabel { "copyLabel" };

    const double shownAtMs = juce::Time::getMillisecondCounterHiRes();
    const int clicksWhenShown = juce::Desktop::getInstance().getMouseButtonClickCounter();
    int minimumShownMs = 0;
    RemovalTimer removalTimer { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VmSplashScreen)
};
