#pragma once

#include "controllers/VmControl.h"

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/**
    Edits one set of transform options: the used part of a control's input range, the output range and
    the switches that shape the value. It writes straight into the options it is given. Shown by the
    control editor for the selected control and by the map tree for one assignment. Message thread only.
*/
class ControlTransformationEditor  : public juce::Component
{
public:
    ControlTransformationEditor() = default;

    /** Adapts the editor to the control's kind and style and shows its own options (none for null). */
    void setControl (VmControl*);

    /** The options to show and edit (null: none); they must outlive the editor or be replaced first. */
    void setTransform (ControllerTransformOptions*);

private:
    juce::WeakReference<VmControl> control;
    ControllerTransformOptions* transform = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ControlTransformationEditor)
};
