#pragma once

#include "controllers/ControlAssignment.h"
#include "ui/shell/LiquidButtonBar.h"

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/**
    Edits one set of transform options: the used part of a control's input range, the output range and
    the switches that shape the value. It writes straight into the options it is given; showing options
    writes back the limits as the sliders snapped them, so input limits between two MIDI steps become
    whole steps. Shown by the control editor for the selected control and by the map tree for one
    assignment. Message thread only.
*/
class ControlTransformationEditor  : public juce::Component,
                                     private juce::Slider::Listener,
                                     private juce::Button::Listener,
                                     private juce::Label::Listener
{
public:
    ControlTransformationEditor();
    ~ControlTransformationEditor() override;

    /** Adapts the editor to the control's kind and style and shows its own options (none for null). */
    void setControl (VmControl*);

    /** The options to show and edit (null: none); they must outlive the editor or be replaced first. */
    void setTransform (ControllerTransformOptions*);

    /** The options of one assignment, held weakly: once the assignment is deleted the editor writes nothing. */
    void setAssignment (ControlAssignment&);

    void resized() override;

    juce::ToggleButton reverseButton { "Reverse" }, toggleButton { "Toggle" }, relativeButton { "Relative" },
                       curveButton { "Logarithmic Curve" };
    juce::Slider inputRange, outputRange;
    juce::Label inputLowValue, inputHighValue, outputLowValue, outputHighValue;
    LiquidButtonBar switchBar;

private:
    void sliderValueChanged (juce::Slider*) override;
    void buttonClicked (juce::Button*) override;
    void labelTextChanged (juce::Label*) override;

    void showSliderValues();
    juce::String formatInput (double) const;

    juce::WeakReference<VmControl> control;
    // Weakly: the options belong to a control or an assignment, which another window, a cue or a
    // project change may delete while this editor is open.
    juce::WeakReference<ControllerTransformOptions> transform;
    bool midi = false;

    juce::Label heading, inputHeading, inputNote, outputHeading, outputNote;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ControlTransformationEditor)
};
