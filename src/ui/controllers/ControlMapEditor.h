#pragma once

#include "controllers/VmControl.h"
#include "ui/controllers/ControllerMapTree.h"

class ControllerEditor;

/**
    The mapping editor of the selected control: "Mapping For" and the control's name above the tree of
    every mappable parameter, in which a click maps the control. Without a control it reads "No Control
    Selected" and hides the tree. It holds the control weakly and follows its change messages.
    Message thread only.
*/
class ControlMapEditor  : public juce::Component,
                          public juce::ChangeListener
{
public:
    explicit ControlMapEditor (ControllerEditor&);
    ~ControlMapEditor() override;

    /** Maps this control (null: none). */
    void setControl (VmControl*);

    ControllerMapTree& getTree() noexcept       { return tree; }
    juce::String getTitle() const               { return controlLabel.getText(); }

    void paint (juce::Graphics&) override  {}
    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

private:
    juce::WeakReference<VmControl> control;
    ControllerMapTree tree;
    juce::Label controlLabel { "controlLabel", "Select Control To Map" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ControlMapEditor)
};
