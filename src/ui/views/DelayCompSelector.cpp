/*
 * Builds a small panel of three mutually exclusive delay modes, two number boxes and a refresh
 * button, and passes each user action straight on to the chain. The constructor lays the controls
 * out and copies the chain's settings into them without notifying listeners; from then on control
 * flows only the other way, from buttonClicked and sliderValueChanged to the chain. Each callback
 * locks the weak pointer for its own duration, so the chain stays alive while it is being changed.
 * Nothing here listens to the chain, so a change made elsewhere while the panel is open does not
 * show.
 */
#include "ui/views/DelayCompSelector.h"

#include "processors/ProcessorChain.h"
#include "ui/views/ChainViewButtons.h"

namespace
{
    constexpr int delayModeRadioGroup = 1;
}

DelayCompSelector::DelayCompSelector (std::weak_ptr<ProcessorChain> chainToEdit)
    : chain (std::move (chainToEdit)),
      groupIdSlider (std::make_unique<juce::Slider>()),
      buttonTimeAlign (std::make_unique<juce::ToggleButton>()),
      buttonNoDelay (std::make_unique<juce::ToggleButton>()),
      buttonManualDelay (std::make_unique<juce::ToggleButton>()),
      manualDelaySlider (std::make_unique<juce::Slider>()),
      outputDelayLabel (std::make_unique<juce::Label>()),
      buttonRefresh (std::make_unique<juce::TextButton>())
{
    // The label gets no bounds here because resized() sets them; the other controls have fixed
    // bounds.
    ChainViewButtons::tag (*outputDelayLabel, "labelabel");
    outputDelayLabel->setText ("Output Delay:", juce::dontSendNotification);
    outputDelayLabel->setFont (juce::Font (16.0f, juce::Font::plain).withTypefaceStyle ("Regular"));
    outputDelayLabel->setJustificationType (juce::Justification::centredLeft);
    outputDelayLabel->setEditable (false, false, false);
    outputDelayLabel->setColour (juce::TextEditor::textColourId, juce::Colours::black);
    outputDelayLabel->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
    addAndMakeVisible (*outputDelayLabel);

    initialiseToggle (*buttonNoDelay, "buttonNoDelay", "No Delay", { 0, 22, 150, 24 }, "Turn off the output delay");
    initialiseToggle (*buttonTimeAlign, "buttonTimeAlign", "Time Align Group", { 0, 46, 152, 24 },
                      "Time align this chain to other chains with the same group number");
    initialiseSlider (*groupIdSlider, "groupIdSlider", { 24, 70, 104, 24 }, 100.0, 1.0,
                      "Set the group number that you would like to time align to. All chains with the same group number "
                      "will be aligned to be in time with the one with the longest latency");
    initialiseToggle (*buttonManualDelay, "buttonManualDelay", "Manual Delay (ms)", { 0, 94, 150, 24 },
                      "Select to use a custom delay time in milliseconds");
    initialiseSlider (*manualDelaySlider, "manualDelaySlider", { 24, 118, 104, 24 }, 1000.0, 0.1,
                      "Set a custom delay in milliseconds");

    ChainViewButtons::tag (*buttonRefresh, "buttonRefresh");
    buttonRefresh->setButtonText ("Refresh Plugin Delay");
    buttonRefresh->setTooltip ("If the plugins change their delay without telling Velmora, You can manually ask for the new "
                               "delay settings with this button");
    buttonRefresh->setBounds (0, 149, 150, 23);
    buttonRefresh->addListener (this);
    addAndMakeVisible (*buttonRefresh);

    // No Delay is lit first as the fallback, which stays if the chain is gone or its mode is
    // outside 0 to 2.
    buttonNoDelay->setToggleState (true, juce::dontSendNotification);

    // This locks the member, since the constructor's parameter has already been moved from.
    if (auto shown = chain.lock())
    {
        // The array order must match the mode numbers: 0 lights No Delay, 1 Time Align and 2
        // Manual Delay. Lighting one turns off the others in its radio group, also silently.
        juce::ToggleButton* modeButtons[] = { buttonNoDelay.get(), buttonTimeAlign.get(), buttonManualDelay.get() };
        const auto mode = shown->getDelayMode();

        if (juce::isPositiveAndBelow (mode, 3))
            modeButtons[mode]->setToggleState (true, juce::dontSendNotification);

        // No notification is sent, otherwise opening the panel would write the values straight
        // back to the chain.
        groupIdSlider->setValue (shown->getDelayGroup(), juce::dontSendNotification);
        manualDelaySlider->setValue (shown->getManualDelayMs(), juce::dontSendNotification);
    }

    // This triggers resized(), so the label must exist by now. The lowest control ends at 149 + 23
    // = 172, inside the height of 175.
    setSize (155, 175);
}

DelayCompSelector::~DelayCompSelector() = default;

void DelayCompSelector::initialiseToggle (juce::ToggleButton& button, const juce::String& name, const juce::String& text,
                                          juce::Rectangle<int> bounds, const juce::String& tooltip)
{
    ChainViewButtons::tag (button, name);
    button.setButtonText (text);
    button.setTooltip (tooltip);
    // The group works among buttons with the same parent, so all three toggles must stay direct
    // children of this component.
    button.setRadioGroupId (delayModeRadioGroup);
    button.setBounds (bounds);
    button.addListener (this);
    addAndMakeVisible (button);
}

void DelayCompSelector::initialiseSlider (juce::Slider& slider, const juce::String& name, juce::Rectangle<int> bounds,
                                          double maximum, double step, const juce::String& tooltip)
{
    ChainViewButtons::tag (slider, name);
    slider.setSliderStyle (juce::Slider::IncDecButtons);
    slider.setRange (0.0, maximum, step);
    slider.setTextBoxStyle (juce::Slider::TextBoxLeft, false, 50, 20);
    slider.setTooltip (tooltip);
    slider.setBounds (bounds);
    slider.addListener (this);
    addAndMakeVisible (slider);
}

void DelayCompSelector::resized()
{
    outputDelayLabel->setBounds (0, 0, getWidth(), 24);
}

void DelayCompSelector::buttonClicked (juce::Button* button)
{
    auto edited = chain.lock();

    if (edited == nullptr)
        return;

    // The radio group turns the lit button off, and reports its click, before it reports the clicked
    // one's; only the lit one counts, so that the mode clicked is the one that stays.
    if (button != buttonRefresh.get() && ! button->getToggleState())
        return;

    // Refresh is no toggle and is never lit, which is why the check above lets it through by name.
    if (button == buttonTimeAlign.get())
        edited->setDelayMode (ProcessorChain::delayAutomatic);
    else if (button == buttonNoDelay.get())
        edited->setDelayMode (ProcessorChain::delayOff);
    else if (button == buttonManualDelay.get())
        edited->setDelayMode (ProcessorChain::delayManual);
    else if (button == buttonRefresh.get())
        edited->updateLatency();
}

void DelayCompSelector::sliderValueChanged (juce::Slider* slider)
{
    auto edited = chain.lock();

    if (edited == nullptr)
        return;

    // The value is stored whichever mode is lit; moving a slider does not switch the mode. The
    // group slider steps by 1, so rounding only turns its double into an int.
    if (slider == groupIdSlider.get())
        edited->setDelayGroup (juce::roundToInt (slider->getValue()));
    else if (slider == manualDelaySlider.get())
        edited->setManualDelayMs ((float) slider->getValue());
}
