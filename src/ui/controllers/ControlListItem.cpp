/*
 * Draws one control as a row with its icon, value bar, "Mapped" badge and Learn button. The row
 * listens to its control in two ways: change messages recount the assignments and update the
 * button, while value messages only move the bar. setControl can be called repeatedly to reuse the
 * row, and the listeners are dropped before the control changes and on destruction.
 */
#include "ui/controllers/ControlListItem.h"

#include "controllers/ControlAssignment.h"
#include "controllers/ControllerManager.h"
#include "ui/controllers/ControllerEditor.h"
#include "ui/controllers/ControllerImages.h"

ControlListItem::ControlListItem (ControllerEditor& editor)
    : owner (editor)
{
    // Clicks on the row itself fall through to what lies behind it, while the Learn button still
    // gets its own.
    setInterceptsMouseClicks (false, true);
    getProperties().set ("test-id", "controlRow");
    learnButton.setName ("Learn");
    learnButton.getProperties().set ("test-id", "Learn");
    learnButton.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff99eb3f));
    learnButton.addListener (this);
    addAndMakeVisible (learnButton);
}

ControlListItem::~ControlListItem()
{
    stopListening();
}

void ControlListItem::stopListening()
{
    if (auto* previous = control.get())
    {
        previous->removeChangeListener (this);
        previous->removeControlListener (this);
    }
}

void ControlListItem::setControl (VmControl* newControl, bool showLearnButton)
{
    learnButton.setVisible (showLearnButton);
    // Has to run before the assignment, because it finds the control to leave through the member.
    stopListening();
    control = newControl;

    if (newControl == nullptr)
        return;

    newControl->addChangeListener (this);
    newControl->addControlListener (this);
    // Called directly to fill in the count and the button state now, without waiting for the
    // control's next change.
    changeListenerCallback (newControl);

    // A style without an image leaves the previous icon in place.
    if (auto styleIcon = ControllerImages::forControlStyle (newControl->controlStyle))
        icon = std::move (styleIcon);
}

//==============================================================================
void ControlListItem::paint (juce::Graphics& g)
{
    const auto w = getWidth(), h = getHeight();

    if (icon != nullptr)
        icon->drawWithin (g, juce::Rectangle<float> (2.0f, 2.0f, (float) h - 4.0f, (float) h - 4.0f), juce::RectanglePlacement::centred, 1.0f);

    if (shownValue > 0.0f)
    {
        // Leaves room for the icon and the badge: in a row of 300 by 30 the bar is 206 wide, from
        // x 32 to 238, and the badge starts at 240. A value of 0.5 fills 103 of it.
        const auto barWidth = w - 3 * h - 4;
        g.setColour (juce::Colours::black);
        g.drawRect (h + 2, h - 4, barWidth, 4, 1);
        g.setColour (juce::Colour (0xff379bc0));
        g.fillRect (juce::Rectangle<float> ((float) h + 2.0f, (float) h - 4.0f, juce::jmax (0.0f, (float) barWidth * shownValue), 4.0f));
    }

    if (numAssignments > 0 && owner.isMappingMode())
    {
        const auto badge = juce::Rectangle<float> ((float) (w - 2 * h), 2.0f, (float) (2 * h), (float) h - 4.0f);
        g.setColour (juce::Colour (0xff99eb3f));
        g.fillRoundedRectangle (badge, 3.0f);
        g.setColour (juce::Colours::black);
        g.drawRoundedRectangle (badge, 3.0f, 1.0f);
        g.drawFittedText ("Mapped", badge.toNearestInt(), juce::Justification::centred, 1);
    }
}

void ControlListItem::resized()
{
    const auto h = getHeight();
    learnButton.setBounds (getWidth() - 2 * h - 2, 1, 2 * h, h - 2);
}

void ControlListItem::buttonClicked (juce::Button*)
{
    if (auto* c = control.get())
    {
        // The button is not toggled here; the change message brings changeListenerCallback, which
        // sets it from the flag.
        c->learning = ! c->learning;
        c->sendChangeMessage();
    }
}

void ControlListItem::changeListenerCallback (juce::ChangeBroadcaster*)
{
    auto* c = control.get();

    if (c == nullptr)
        return;

    numAssignments = 0;

    if (auto* map = owner.getControllerManager().getActiveMap())
        for (auto* assignment : map->getAssignments())
            if (assignment->getControl() == c)
                ++numAssignments;

    // With a notification this would count as a click, and buttonClicked would flip learning
    // again.
    learnButton.setToggleState (c->learning, juce::dontSendNotification);
    repaint();
}

void ControlListItem::controlValueChanged (VmControl& source, float value)
{
    // A knob is treated as a relative encoder: its message is worked into the value shown so far,
    // so shownValue is both input and result. Other styles send the value itself.
    shownValue = source.controlStyle == VmControl::knob
                   ? computeRelativeEncoderValue (source.getTransform().relativeInputMode, value, shownValue)
                   : value;
    repaint();
}
