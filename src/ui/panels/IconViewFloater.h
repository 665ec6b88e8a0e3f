#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The popup window that shows a side panel's content while its dock area is contracted and the panel
    is drawn as an icon. It borrows the content from the panel and never owns it.
*/
class IconViewFloater  : public juce::Component
{
public:
    IconViewFloater() = default;

    /** The content shown below the floater's 12-pixel top edge; null while the panel is in full view. */
    void setContent (juce::Component* newContent) noexcept  { content = newContent; }
    juce::Component* getContent() const noexcept            { return content; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    juce::Component* content = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IconViewFloater)
};
