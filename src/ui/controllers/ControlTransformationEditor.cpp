/*
 * Shows one set of transform options as two range sliders, four switches and four editable number
 * labels, and writes edits straight back into it. Options arrive through setControl() or
 * setAssignment(), which both end in setTransform(). A typed number moves a slider, whose
 * notification then stores the limits and refreshes the labels; the switches store their own
 * flags. Input limits are kept as fractions from 0 to 1 and scaled by the input slider's maximum,
 * so setControl() has to set that range before setTransform() reads it.
 */
#include "ui/controllers/ControlTransformationEditor.h"

#include "controllers/VmController.h"
#include "ui/shell/DialogHelpers.h"

#include <cstdio>

namespace
{
    void setLabelStyle (juce::Label& label, const juce::String& text, float height, juce::Justification justification)
    {
        label.setText (text, juce::dontSendNotification);
        label.setFont (juce::Font (height, juce::Font::plain).withTypefaceStyle ("Regular"));
        label.setJustificationType (justification);
        label.setEditable (false, false, false);
    }

    /** The shortest general notation: whole MIDI steps read "64", not "64.0". */
    juce::String shortestText (double value)
    {
        // %g writes at most six significant digits, so even a value with sign and exponent fits
        // into 32 characters.
        char text[32];
        std::snprintf (text, sizeof (text), "%g", value);
        return text;
    }

}

ControlTransformationEditor::ControlTransformationEditor()
{
    setLabelStyle (heading, "Transformation:", 18.0f, juce::Justification::centredLeft);
    heading.setBounds (2, 0, 150, 24);
    addAndMakeVisible (heading);

    reverseButton.setTooltip ("Invert the input value of the controller");
    toggleButton.setTooltip ("Toggle the controlled value each time the control is triggered");
    relativeButton.setTooltip ("Uses the relative change of value not absolute value. This will add and subtract to the controlled parameter");
    curveButton.setTooltip ("Applies a \"curve\" to knobs and faders, to make them respond better to dB and frequency values.");

    const std::pair<juce::Button*, const char*> switches[] = {
        { &reverseButton, "reverseSwitch" }, { &toggleButton, "toggleSwitch" },
        { &relativeButton, "relativeSwitch" }, { &curveButton, "curveSwitch" } };

    for (auto [button, name] : switches)
    {
        button->setName (name);
        addDialogChild (switchBar, *button, this);
    }

    switchBar.setName ("switchBar");
    addDialogChild (*this, switchBar);

    setLabelStyle (inputHeading, "Input Limit:", 15.0f, juce::Justification::left);
    setLabelStyle (outputHeading, "Output Limit:", 15.0f, juce::Justification::left);
    setLabelStyle (inputNote, "The input limit specifies the used range of the control", 12.0f, juce::Justification::centredRight);
    setLabelStyle (outputNote, "The output limit specifies the range of the controlled parameter ", 12.0f, juce::Justification::centredRight);

    for (auto* label : { &inputHeading, &outputHeading, &inputNote, &outputNote })
        addAndMakeVisible (label);

    const std::pair<juce::Label*, const char*> valueLabels[] = {
        { &inputLowValue, "inputLowValue" }, { &inputHighValue, "inputHighValue" },
        { &outputLowValue, "outputLowValue" }, { &outputHighValue, "outputHighValue" } };

    for (auto [label, name] : valueLabels)
    {
        setLabelStyle (*label, label == &inputLowValue || label == &outputLowValue ? "0.0" : "1.0",
                       15.0f, juce::Justification::left);
        label->setName (name);
        // Opens on a single or double click. The last argument keeps the typed text when the label
        // loses focus, so clicking elsewhere commits the number and does not discard it.
        label->setEditable (true, true, false);
        label->addListener (this);
        addDialogChild (*this, *label);
    }

    // The low labels sit at the left edge whatever the width, so they are placed once here;
    // resized() places what depends on the width.
    inputLowValue.setBounds (4, 90, 42, 40);
    outputLowValue.setBounds (4, 154, 42, 40);

    inputRange.setName ("inputRange");
    inputRange.setTooltip ("Limit the control's input range");
    outputRange.setName ("outputRange");
    outputRange.setTooltip ("Limit the output range of the control");
    outputRange.setColour (juce::Slider::textBoxTextColourId, juce::Colour (0xff42c86e));

    for (auto* slider : { &inputRange, &outputRange })
    {
        slider->setSliderStyle (juce::Slider::TwoValueHorizontal);
        slider->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        // An interval of 0 makes the slider continuous. The output range stays that way, while
        // setControl() gives the input range whole steps up to 127.
        slider->setRange (0.0, 1.0, 0.0);
        slider->setMinAndMaxValues (0.0, 1.0, juce::dontSendNotification);
        slider->addListener (this);
        addDialogChild (*this, *slider);
    }

    // Comes last because it triggers resized(), which lays out the children set up above.
    setSize (600, 200);
}

ControlTransformationEditor::~ControlTransformationEditor() = default;

//==============================================================================
void ControlTransformationEditor::setControl (VmControl* newControl)
{
    if (newControl != nullptr)
    {
        // With a null control both the number format and the slider range stay as the last control
        // left them.
        midi = newControl->getController().getShortTypeName() == "MIDI";
        inputRange.setRange (0.0, 127.0, 1.0);
    }

    control = newControl;

    if (newControl != nullptr)
    {
        // An encoder's steps are no position to shape: its switches wait until the control is shown again
        // with absolute values.
        for (auto* button : { &reverseButton, &toggleButton, &relativeButton, &curveButton })
            button->setEnabled (newControl->getTransform().relativeInputMode == 0);

        // A button control offers Toggle, a knob or fader offers Relative and the curve instead.
        // Any other style leaves the three as the previous control had them; Reverse is not hidden
        // for any style.
        const auto style = newControl->controlStyle;

        if (style == VmControl::knob || style == VmControl::fader || style == VmControl::button)
        {
            const bool isButton = style == VmControl::button;
            toggleButton.setVisible (isButton);
            relativeButton.setVisible (! isButton);
            curveButton.setVisible (! isButton);
        }

        // Called directly because showing or hiding a child does not change the bar's size, so
        // JUCE would not lay it out again by itself.
        switchBar.resized();
    }

    // Has to follow the enabling above: setTransform() only ever greys the switches, so in the
    // other order they would be freed again.
    setTransform (newControl != nullptr ? &newControl->getTransform() : nullptr);
}

void ControlTransformationEditor::setTransform (ControllerTransformOptions* options)
{
    // A slider notification still pending from earlier options reads the thumbs and this reference
    // when it arrives, so it stores the limits shown by then into the options held by then.
    transform = options;

    if (options != nullptr)
    {
        // Only greyed here, never freed: the control's own set-up decides that.
        if (options->relativeInputMode != 0)
            for (auto* button : { &reverseButton, &toggleButton, &relativeButton, &curveButton })
                button->setEnabled (false);

        // A thumb that moves notifies later, which writes the limits back as snapped to the slider's steps.
        const auto scale = inputRange.getMaximum();
        // With a maximum of 127, a stored limit of 0.3 asks for 38.1 and snaps to 38; the
        // notification then stores 38 / 127, about 0.2992. The output slider has no steps, so its
        // limits do not shift this way.
        inputRange.setMinAndMaxValues (options->MinInpValue * scale, options->MaxInpValue * scale, juce::sendNotificationAsync);
        outputRange.setMinAndMaxValues (options->MinOpValue, options->MaxOpValue, juce::sendNotificationAsync);

        // A switch reads on if either these options or the linked ones have the flag, but a click
        // changes only these options. The curve is taken from these options alone.
        const auto* linked = options->link.get();
        toggleButton.setToggleState (options->Toggle || (linked != nullptr && linked->Toggle), juce::dontSendNotification);
        relativeButton.setToggleState (options->Relative || (linked != nullptr && linked->Relative), juce::dontSendNotification);
        reverseButton.setToggleState (options->Reverse || (linked != nullptr && linked->Reverse), juce::dontSendNotification);
        curveButton.setToggleState (options->expCurve, juce::dontSendNotification);
    }
    else
    {
        inputRange.setMinAndMaxValues (0.0, 1.0, juce::dontSendNotification);
        outputRange.setMinAndMaxValues (0.0, 1.0, juce::dontSendNotification);

        for (auto* button : { &reverseButton, &toggleButton, &relativeButton, &curveButton })
            button->setToggleState (false, juce::dontSendNotification);
    }

    // Needed besides the slider notification: thumbs that already stood at the new limits send
    // none, and the reset to no options is silent, so the labels could keep outdated text.
    showSliderValues();
}

// The sliders leave 54 pixels on each side for the value labels. At a width of 600 the switch bar
// is 478 wide, the sliders run from 54 to 546 and the high labels from 554 to 596.
void ControlTransformationEditor::resized()
{
    const auto width = getWidth();
    switchBar.setBounds (2, 24, juce::roundToInt (width * 0.7967), 32);
    inputHeading.setBounds (4, 66, 150, 24);
    inputNote.setBounds (width - 368, 66, 362, 24);
    inputRange.setBounds (54, 90, width - 108, 40);
    inputHighValue.setBounds (width - 46, 90, 42, 40);
    outputHeading.setBounds (4, 130, 150, 24);
    outputNote.setBounds (width - 368, 130, 362, 24);
    outputRange.setBounds (54, 154, width - 108, 40);
    outputHighValue.setBounds (width - 46, 154, 42, 40);
}

//==============================================================================
void ControlTransformationEditor::setAssignment (ControlAssignment& edited)
{
    // Replaces only the options. Slider range, number format and visible switches stay as the last
    // setControl() set them; without such a call the input range is a continuous 0 to 1.
    setTransform (&edited.getTransform());
}

void ControlTransformationEditor::sliderValueChanged (juce::Slider* slider)
{
    if (transform != nullptr && slider == &inputRange)
    {
        // Reverses the scaling in setTransform(): with a maximum of 127, a high thumb at 96 is
        // stored as about 0.756. Both places must use the same maximum, or limits would drift each
        // time they are shown.
        const auto scale = inputRange.getMaximum();
        transform->MaxInpValue = (float) juce::jlimit (0.0, 1.0, inputRange.getMaxValue() / scale);
        transform->MinInpValue = (float) juce::jlimit (0.0, 1.0, inputRange.getMinValue() / scale);
    }
    else if (transform != nullptr && slider == &outputRange)
    {
        transform->MaxOpValue = (float) outputRange.getMaxValue();
        transform->MinOpValue = (float) juce::jlimit (0.0, 1.0, outputRange.getMinValue());
    }

    showSliderValues();
}

void ControlTransformationEditor::buttonClicked (juce::Button* button)
{
    if (transform == nullptr)
        return;

    // JUCE flips a toggle button before it calls its listeners, so this is already the new state.
    const bool on = button->getToggleState();

    if (button == &reverseButton)        transform->Reverse = on;
    else if (button == &toggleButton)    transform->Toggle = on;
    else if (button == &relativeButton)  transform->Relative = on;
    else if (button == &curveButton)     transform->expCurve = on;

    // A flag the linked control options also hold shows on again.
    setTransform (transform.get());
}

void ControlTransformationEditor::labelTextChanged (juce::Label* label)
{
    // Text that does not start with a number counts as 0. The slider limits the rest: in a range
    // up to 127, typing 200 gives 127. The false arguments below stop one thumb from pushing the
    // other, so a low value of 100 typed against a high value of 64 becomes 64.
    const double value = label->getText().getFloatValue();

    // A thumb that moves rewrites the labels when its notification arrives; one that stays leaves the typed text.
    if (label == &inputLowValue)        inputRange.setMinValue (value, juce::sendNotificationAsync, false);
    else if (label == &inputHighValue)  inputRange.setMaxValue (value, juce::sendNotificationAsync, false);
    else if (label == &outputLowValue)  outputRange.setMinValue (value, juce::sendNotificationAsync, false);
    else if (label == &outputHighValue) outputRange.setMaxValue (value, juce::sendNotificationAsync, false);
}

//==============================================================================
void ControlTransformationEditor::showSliderValues()
{
    // Set without notification, as otherwise labelTextChanged() would move the sliders again with
    // the rounded text.
    inputLowValue.setText (formatInput (inputRange.getMinValue()), juce::dontSendNotification);
    inputHighValue.setText (formatInput (inputRange.getMaxValue()), juce::dontSendNotification);
    outputLowValue.setText (juce::String (outputRange.getMinValue(), 2), juce::dontSendNotification);
    outputHighValue.setText (juce::String (outputRange.getMaxValue(), 2), juce::dontSendNotification);
}

juce::String ControlTransformationEditor::formatInput (double value) const
{
    // The same thumb position reads "64" for MIDI and "64.00" for other controllers.
    return midi ? shortestText (value) : juce::String (value, 2);
}
