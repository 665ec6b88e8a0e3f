/*
 * Paints each title bar's background first, then icon and text for every window but a MainWindow,
 * and gets typefaces through a store that is handed the base class's lookup.
 */
#include "ui/look/VelmoraLook.h"

#include "ui/panels/MainWindow.h"

void VelmoraLook::drawDocumentWindowTitleBar (juce::DocumentWindow& window, juce::Graphics& g, int w, int h,
                                              int titleSpaceX, int titleSpaceW,
                                              const juce::Image* icon, bool drawTitleTextOnLeft)
{
    drawTitleBarBackground (window, g, w, h);

    if (auto* mainWindow = dynamic_cast<MainWindow*> (&window))
        drawMainWindowTitleBar (*mainWindow, g, w, h, titleSpaceX, titleSpaceW, icon, drawTitleTextOnLeft);
    else
        drawTitleBarIconAndText (window, g, w, h, titleSpaceX, titleSpaceW, icon, drawTitleTextOnLeft);
}

void VelmoraLook::drawMainWindowTitleBar (MainWindow&, juce::Graphics&, int, int, int, int, const juce::Image*, bool)
{
}

juce::Typeface::Ptr VelmoraLook::getTypefaceForFont (const juce::Font& font)
{
    // The base class is named in the call, since an unqualified one would come back here without
    // end.
    return typefaces.get (font, [this] (const juce::Font& f) { return TarnwickLookAndFeel::getTypefaceForFont (f); });
}
