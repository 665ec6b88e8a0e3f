/*
 * Forwards a label's mouse events to its parent or grandparent, so the text does not block them.
 * Each override replaces the label's own handling and goes through passOn.
 */
#include "ui/shell/PassMouseLabel.h"

PassMouseLabel::PassMouseLabel (const juce::String& componentName, const juce::String& labelText)
    : juce::Label (componentName, labelText)
{
}

PassMouseLabel::~PassMouseLabel() = default;

juce::Component* PassMouseLabel::getTarget() const
{
    auto* parent = getParentComponent();

    // Without a grandparent this gives null, and passOn drops the event.
    if (passToGrandParent && parent != nullptr)
        return parent->getParentComponent();

    return parent;
}

void PassMouseLabel::passOn (const juce::MouseEvent& e, void (juce::Component::*handler) (const juce::MouseEvent&))
{
    // The position is converted to the target's coordinates, and the member pointer still calls
    // the target's own override.
    if (auto* target = getTarget())
        (target->*handler) (e.getEventRelativeTo (target));
}

void PassMouseLabel::mouseMove (const juce::MouseEvent& e)   { passOn (e, &juce::Component::mouseMove); }
void PassMouseLabel::mouseDown (const juce::MouseEvent& e)   { passOn (e, &juce::Component::mouseDown); }
void PassMouseLabel::mouseDrag (const juce::MouseEvent& e)   { passOn (e, &juce::Component::mouseDrag); }
void PassMouseLabel::mouseUp (const juce::MouseEvent& e)     { passOn (e, &juce::Component::mouseUp); }
