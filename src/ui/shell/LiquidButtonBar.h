#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    A row of equally wide buttons: its children, in child order, share its width with a small gap
    between them. It paints nothing of its own.
*/
class LiquidButtonBar  : public juce::Component
{
public:
    LiquidButtonBar();
    ~LiquidButtonBar() override;

    void resized() override;
    void childrenChanged() override;

    int gap = 3;
    int topMargin = 0;
    int bottomMargin = 0;
    int leftMargin = 0;
    int rightMargin = 0;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LiquidButtonBar)
};
