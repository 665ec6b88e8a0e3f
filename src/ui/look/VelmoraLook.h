#pragma once

#include "ui/look/KeptTypefaces.h"
#include "ui/look/TarnwickLookAndFeel.h"

class MainWindow;

/*  The application's default look. It differs from its base in the main window's title bar, which
    shows the bar itself but neither icon nor title (the menu bar lives there instead), and in that
    the framework asks it, as the default look, for every typeface: those are kept (KeptTypefaces),
    so that text is drawn also when no file can be opened.
*/
class VelmoraLook : public TarnwickLookAndFeel
{
public:
    VelmoraLook() = default;

    void drawDocumentWindowTitleBar (juce::DocumentWindow&, juce::Graphics&, int w, int h,
                                     int titleSpaceX, int titleSpaceW,
                                     const juce::Image* icon, bool drawTitleTextOnLeft) override;

    /** Draws what the main window shows in its title bar over the plain bar: nothing. */
    virtual void drawMainWindowTitleBar (MainWindow&, juce::Graphics&, int w, int h,
                                         int titleSpaceX, int titleSpaceW,
                                         const juce::Image* icon, bool drawTitleTextOnLeft);

    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;

private:
    KeptTypefaces typefaces;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelmoraLook)
};
