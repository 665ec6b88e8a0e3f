#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

/*  The program's look-and-feel base: the dark colour scheme, a palette of nine colours and the
    drawing of the framework widgets that the program restyles. Everything it does not draw itself is
    drawn by juce::LookAndFeel_V3.

    The concrete looks (VelmoraLook, SpecialLooks) derive from it and keep its colour table.
*/
class TarnwickLookAndFeel : public juce::LookAndFeel_V3
{
public:
    TarnwickLookAndFeel();
    ~TarnwickLookAndFeel() override = default;

    //==============================================================================
    /** Colours that other parts of the user interface pick by index (index mod 9). Read them with
        juce::Array's bounds-checked operator[], which gives transparent black for a bad index.
    */
    juce::Array<juce::Colour> colourPalette;

    /** The palette entry (index mod 9) when the component is drawn with a TarnwickLookAndFeel, or
        nothing when it uses another look. A negative index gives transparent black.
    */
    static std::optional<juce::Colour> findPaletteColour (juce::Component&, int index);

    //==============================================================================
    void drawScrollbar (juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height,
                        bool isScrollbarVertical, int thumbStartPosition, int thumbSize,
                        bool isMouseOver, bool isMouseDown) override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    void drawToggleButton (juce::Graphics&, juce::ToggleButton&,
                           bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    void drawTickBox (juce::Graphics&, juce::Component&, float x, float y, float w, float h,
                      bool ticked, bool isEnabled,
                      bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    //==============================================================================
    void drawAlertBox (juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea,
                       juce::TextLayout&) override;
    juce::Font getAlertWindowMessageFont() override;
    juce::Font getAlertWindowFont() override;

    void drawProgressBar (juce::Graphics&, juce::ProgressBar&, int width, int height,
                          double progress, const juce::String& textToShow) override;

    //==============================================================================
    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    juce::Font getPopupMenuFont() override;

    void drawMenuBarBackground (juce::Graphics&, int width, int height, bool isMouseOverBar,
                                juce::MenuBarComponent&) override;
    int getMenuBarItemWidth (juce::MenuBarComponent&, int itemIndex, const juce::String& itemText) override;
    juce::Font getMenuBarFont (juce::MenuBarComponent&, int itemIndex, const juce::String& itemText) override;
    int getDefaultMenuBarHeight() override;
    void drawMenuBarItem (juce::Graphics&, int width, int height, int itemIndex, const juce::String& itemText,
                          bool isMouseOverItem, bool isMenuOpen, bool isMouseOverBar,
                          juce::MenuBarComponent&) override;

    //==============================================================================
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown,
                       int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;

    /** Draws vertical sliders as faders; every other style is left to LookAndFeel_V3. */
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPos, float minSliderPos, float maxSliderPos,
                           juce::Slider::SliderStyle, juce::Slider&) override;

    //==============================================================================
    void drawDocumentWindowTitleBar (juce::DocumentWindow&, juce::Graphics&, int w, int h,
                                     int titleSpaceX, int titleSpaceW,
                                     const juce::Image* icon, bool drawTitleTextOnLeft) override;

    /** Flat bitmap buttons for types 1 (minimise), 2 (maximise) and 4 (close); nullptr otherwise. */
    juce::Button* createDocumentWindowButton (int buttonType) override;

    //==============================================================================
    void drawTableHeaderBackground (juce::Graphics&, juce::TableHeaderComponent&) override;

    void drawLevelMeter (juce::Graphics&, int width, int height, float level) override;

    /** The framework's layout; the "file:" caption then takes the dialogs' dark text, as it stands on
        the light dialog background and not on the dark lists. */
    void layoutFileBrowserComponent (juce::FileBrowserComponent&, juce::DirectoryContentsDisplayComponent*,
                                     juce::FilePreviewComponent*, juce::ComboBox* currentPathBox,
                                     juce::TextEditor* filenameBox, juce::Button* goUpButton) override;

protected:
    //==============================================================================
    /** The two halves of the title bar, so that a derived look can keep the bar and replace its text. */
    void drawTitleBarBackground (juce::DocumentWindow&, juce::Graphics&, int w, int h);
    void drawTitleBarIconAndText (juce::DocumentWindow&, juce::Graphics&, int w, int h,
                                  int titleSpaceX, int titleSpaceW,
                                  const juce::Image* icon, bool drawTitleTextOnLeft);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TarnwickLookAndFeel)
};
