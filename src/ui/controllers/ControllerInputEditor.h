#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class VmControl;

//==============================================================================
/**
    The panel that edits how one control of a hardware controller is recognised on input: its MIDI
    message or OSC address and how it is learned. Each family of controllers has its own kind, made by
    ControllerEditorFactory::createInputEditor with no control attached; the control editor owns it and
    attaches the selected control. The editor follows every change message of the attached control,
    which it holds weakly: a deleted control leaves the editor with none. Message thread only.
*/
class ControllerInputEditor  : public juce::Component,
                               public juce::ChangeListener
{
public:
    ~ControllerInputEditor() override;

    /** Shows and edits this control (null: none); moves the editor's own listening to it. */
    virtual void setControl (VmControl*);

    /** Refreshes every widget from the attached control, or shows the empty state. */
    virtual void updateFromControl() = 0;

    void changeListenerCallback (juce::ChangeBroadcaster*) override;

protected:
    ControllerInputEditor() = default;

    VmControl* getControl() const;

private:
    juce::WeakReference<VmControl> control;

    JUCE_DECLARE_NON_COPYABLE (ControllerInputEditor)
};
