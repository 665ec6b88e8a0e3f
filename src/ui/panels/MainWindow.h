#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The base of the program's main window: a document window whose menu bar sits inside its title bar,
    to the right of the window buttons, rather than in a row of its own below it.
*/
class MainWindow  : public juce::DocumentWindow
{
public:
    MainWindow (const juce::String& title, juce::Colour backgroundColour, int requiredButtons, bool addToDesktop = true);

    void resized() override;
    juce::BorderSize<int> getContentComponentBorder() override;
    void maximiseButtonPressed() override;

    /** Switches the window between full screen and a normal window, telling a desktop's window manager
        that the full-screen window is maximised before it covers the screen, so that the program's
        floating windows and boxes stay above it. */
    void switchFullScreen (bool shouldBeFullScreen);

    /** Shows the model's menus in the title bar (or removes them, given null). */
    void setMenuBarModel (juce::MenuBarModel*);

    /** Where the menu bar goes inside the title bar. */
    juce::Rectangle<int> getMenuBarBoundsInTitleBar() const;

private:
    juce::Rectangle<int> menuBarBounds { 70, 2, 390, 20 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainWindow)
};
