#pragma once

#include "controllers/ControlListener.h"
#include "controllers/VmControl.h"

#include <juce_gui_basics/juce_gui_basics.h>

class ControllerEditor;

/**
    One row of the controller editor's control list: the control's style icon, a bar with its latest
    value, and in set-up mode a "Learn" button, in mapping mode a "Mapped" badge while the active map
    uses the control. Clicks fall through to the list box except on the button. Message thread only.
*/
class ControlListItem  : public juce::Component,
                         public juce::ChangeListener,
                         public juce::Button::Listener,
                         public ControlListener
{
public:
    explicit ControlListItem (ControllerEditor&);
    ~ControlListItem() override;

    /** Shows this control (null: none) from now on, with the "Learn" button or without it. */
    void setControl (VmControl*, bool showLearnButton);

    VmControl* getControl() const noexcept          { return control.get(); }
    float getShownValue() const noexcept            { return shownValue; }
    int getNumAssignments() const noexcept          { return numAssignments; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    void controlValueChanged (VmControl&, float value) override;
    juce::String getAssignedParameterName() override    { return {}; }

private:
    void stopListening();

    ControllerEditor& owner;
    juce::WeakReference<VmControl> control;
    std::unique_ptr<juce::Drawable> icon;
    juce::TextButton learnButton { "Learn" };
    float shownValue = 0.0f;
    int numAssignments = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ControlListItem)
};
