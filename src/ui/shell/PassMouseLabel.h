#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    A label that hands mouse moves, presses, drags and releases on to the component it sits on, so
    that a row or button showing the label keeps working when the pointer is over the text. Enter,
    exit, double click and wheel stay the label's.
*/
class PassMouseLabel  : public juce::Label
{
public:
    PassMouseLabel (const juce::String& componentName, const juce::String& labelText);
    ~PassMouseLabel() override;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    /** The events go to the parent's parent instead of the parent (the label usually sits in a
        sub-component of the row). */
    bool passToGrandParent = true;

private:
    juce::Component* getTarget() const;
    void passOn (const juce::MouseEvent&, void (juce::Component::*handler) (const juce::MouseEvent&));

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PassMouseLabel)
};
