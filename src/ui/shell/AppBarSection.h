#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    A titled, framed area of the app bar: a dark title strip over a body with a gradient and a black
    outline. It tells its listeners of every mouse-down on it, whichever button; its owners lay
    labels and lamps over the body that let clicks through to it.
*/
class AppBarSection  : public juce::Component,
                       public juce::SettableTooltipClient
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void appBarSectionClicked (AppBarSection* section, const juce::MouseEvent& event) = 0;
    };

    AppBarSection (const juce::String& title, const juce::String& tooltip);

    void addListener (Listener*);
    void removeListener (Listener*);

    const juce::String& getTitle() const noexcept           { return title; }

    /** The rectangle inside the outline below the title strip, where owners put their contents. */
    static juce::Rectangle<int> getBodyArea (int width, int height) noexcept
    {
        return { 1, titleHeight + 1, width - 2, height - titleHeight - 2 };
    }

    static constexpr int titleHeight = 14;
    static constexpr float titleFontHeight = 11.0f;
    static constexpr int titleIndent = 3;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    juce::ListenerList<Listener> listeners;
    const juce::String title;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AppBarSection)
};
