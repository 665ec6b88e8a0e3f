#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class VmControl;

//==============================================================================
/**
    The panel that edits how one control of a hardware controller is recognised on input: its MIDI
    message or OSC address and how it is learned. Each family of controllers has its own kind, made by
    ControllerEditorFactory::createInputEditor with no control attached; the control editor owns it and
    attaches the selected control. Message thread only.
*/
class ControllerInputEditor  : public juce::Component
{
public:
    ~ControllerInputEditor() override = default;

    /** Shows and edits this control (null: none); moves the editor's own listening to it. */
    virtual void setControl (VmControl*) = 0;
};
