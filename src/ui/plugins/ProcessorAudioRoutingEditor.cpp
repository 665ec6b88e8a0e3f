/*
 * Ties a processor's two gains to sliders and dB labels and points the patch view at the processor
 * whose connections it shows. The sliders are the hub: a drag, a typed read-out and a refresh by
 * showGains go through a slider into sliderValueChanged, which writes the gain and the label. The
 * gains belong to the selected processor, while the routing may belong to the chain around it,
 * which routingChain keeps alive. updateForProcessor fills the panel and updateForNoProcessor
 * empties it; the constructor starts from the empty state.
 */
#include "ui/plugins/ProcessorAudioRoutingEditor.h"
#include "app/AppGlobals.h"
#include "app/DataModule.h"
#include "processors/PluginContainer.h"
#include "processors/ProcessorManager.h"
#include "ui/look/GainToDecibelText.h"
#include "ui/look/ThemeColours.h"
#include "ui/plugins/AudioRoutingImages.h"
#include "ui/plugins/IOConfigurationWindow.h"
#include "ui/plugins/PluginWindowManager.h"
#include "ui/plugins/ViewSet.h"

#include <optional>

namespace
{
    // A linear factor, about +12 dB. Typing "20" asks for a factor of 10, which the slider limits
    // to 4.
    constexpr double maximumGain = 4.0;

    /** The gain a typed dB value asks for: the text's leading number d gives 10^(d / 20), and 0 at or
        below -100 dB and for "-oo" or "-inf" (the read-out's own silence). A text without a leading
        number reads as 0 dB. */
    double parseGainText (const juce::String& typed)
    {
        const auto text = typed.trim();

        // Tested before the number is read, because the leading "-" alone would count as 0 dB and
        // turn silence into a gain of 1.0.
        if (text.startsWithIgnoreCase ("-oo") || text.startsWithIgnoreCase ("-inf"))
            return 0.0;

        // "-6 dB" leaves "-6" and gives about 0.501. The section ends at the first other
        // character, which is why leading blanks were trimmed.
        const auto decibels = text.initialSectionContainingOnly ("+-0123456789.").getDoubleValue();
        return decibels > -100.0 ? std::pow (10.0, decibels / 20.0) : 0.0;
    }
}

ProcessorAudioRoutingEditor::ProcessorAudioRoutingEditor (PluginWindowManager& manager, DataModule& dm)
    : PluginEditorBase (manager, dm),
      routing (dm)
{
    followsAnyProcessor = true;
    setName ("Audio");

    setUpSlider (inputGainSlider, "inputGainSlider", themeInputBlue);
    setUpSlider (outputGainSlider, "outputGainSlider", themeOutputOrange);
    setUpCaption (inputCaption, "labelInputGain", "Input");
    setUpCaption (outputCaption, "labelOutputGain", "Output\n");
    setUpValueLabel (inputValue, "labelInputGainValue", juce::Colour (0xffe8e8e8), juce::Colour (0x4011a8ee));
    setUpValueLabel (outputValue, "labelOutputGainValue", juce::Colour (0xffe4e4e4), juce::Colour (0x4011c2ee));

    // Fixed places that end at x = 202, just left of the button, which starts at 205 in the 233
    // wide panel, and at y = 45, above the viewport's top at 56.
    inputGainSlider.setBounds (6, 11, 34, 34);
    outputGainSlider.setBounds (99, 11, 34, 34);
    inputCaption.setBounds (40, 12, 70, 13);
    outputCaption.setBounds (132, 12, 70, 13);
    inputValue.setBounds (40, 24, 70, 17);
    outputValue.setBounds (132, 24, 70, 17);

    viewport.setScrollBarsShown (true, false);
    viewport.setScrollBarThickness (15);
    // False leaves ownership with this class: routing is a member, which the viewport must not
    // delete.
    viewport.setViewedComponent (&routing, false);
    viewport.getProperties().set ("test-id", "viewport");
    addAndMakeVisible (viewport);

    busConfigButton.setImages (AudioRoutingImages::create ("IOConfig").get(), nullptr, nullptr);
    busConfigButton.getProperties().set ("test-id", busConfigButton.getName());
    busConfigButton.addListener (this);
    addChildComponent (busConfigButton);

    if (commandManager != nullptr)
        addKeyListener (commandManager->getKeyMappings());

    setSize (233, 250);
    updateForNoProcessor();
}

ProcessorAudioRoutingEditor::~ProcessorAudioRoutingEditor()
{
    viewport.setViewedComponent (nullptr, false);
}

void ProcessorAudioRoutingEditor::setUpSlider (juce::Slider& slider, const juce::String& name, juce::Colour fill)
{
    slider.setName (name);
    slider.getProperties().set ("test-id", name);
    slider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    slider.setRange (0.0, maximumGain);
    // Needs the range set first, since the skew is worked out from it. Gain 1.0 is a quarter of
    // the range 0 to 4 but lands at half the travel (skew 0.5), so cut and boost get equal room.
    slider.setSkewFactorFromMidPoint (1.0);
    slider.setColour (juce::Slider::rotarySliderFillColourId, fill);
    slider.setDoubleClickReturnValue (true, 1.0);
    slider.addListener (this);
    addAndMakeVisible (slider);
}

void ProcessorAudioRoutingEditor::setUpCaption (juce::Label& label, const juce::String& name, const juce::String& text)
{
    label.setName (name);
    label.getProperties().set ("test-id", name);
    label.setText (text, juce::dontSendNotification);
    label.setFont (juce::Font (12.0f, juce::Font::plain).withTypefaceStyle ("Regular"));
    label.setJustificationType (juce::Justification::centredLeft);
    label.setEditable (false, false, false);
    label.setColour (juce::Label::textColourId, juce::Colours::white);
    label.setColour (juce::TextEditor::textColourId, juce::Colours::black);
    label.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    addAndMakeVisible (label);
}

void ProcessorAudioRoutingEditor::setUpValueLabel (juce::Label& label, const juce::String& name,
                                                   juce::Colour background, juce::Colour highlight)
{
    label.setName (name);
    label.getProperties().set ("test-id", name);
    label.setText ("0.0 db", juce::dontSendNotification);
    label.setFont (juce::Font (15.0f, juce::Font::plain).withTypefaceStyle ("Regular"));
    label.setJustificationType (juce::Justification::centredLeft);
    // A double click opens the editor; focus lost while typing keeps the text and still leads to
    // labelTextChanged.
    label.setEditable (false, true, false);
    label.setColour (juce::Label::textColourId, juce::Colours::white);
    label.setColour (juce::TextEditor::textColourId, juce::Colours::black);
    label.setColour (juce::TextEditor::backgroundColourId, background);
    label.setColour (juce::TextEditor::highlightColourId, highlight);
    label.addListener (this);
    addAndMakeVisible (label);
}

//==============================================================================
void ProcessorAudioRoutingEditor::updateForProcessor()
{
    setEnabled (true);

    if (processor == nullptr)
        return;

    showGains();

    // Cleared first, so that a plug-in outside a chain, or one whose chain is not found, does not
    // keep the previous chain.
    routingChain.reset();

    if (plugin != nullptr && plugin->isInChain())
        routingChain = dataModule->getProcessorManager().getProcessorById (plugin->getChainId());

    busConfigButton.setVisible (plugin != nullptr && ! plugin->isInChain());

    auto* target = getRoutingTarget();
    routing.setProcessor (target, nullptr);

    // Asked of the routing target, not of the selected processor: for a plug-in in a chain, the
    // chain's inputs and outputs decide which gain controls are visible. A null target hides both
    // groups.
    const auto showInput = target != nullptr && target->hasRoutableAudioInput();
    const auto showOutput = target != nullptr && target->hasRoutableAudioOutput();

    for (auto* c : std::initializer_list<juce::Component*> { &inputGainSlider, &inputCaption, &inputValue })
        c->setVisible (showInput);

    for (auto* c : std::initializer_list<juce::Component*> { &outputGainSlider, &outputCaption, &outputValue })
        c->setVisible (showOutput);
}

void ProcessorAudioRoutingEditor::updateForNoProcessor()
{
    // Nothing is shown, so the notification only rewrites the value labels.
    inputGainSlider.setValue (1.0, juce::sendNotificationAsync);
    outputGainSlider.setValue (1.0, juce::sendNotificationAsync);
    routingChain.reset();
    routing.setProcessor (nullptr, nullptr);
    setEnabled (false);
}

VmProcessorBase* ProcessorAudioRoutingEditor::getRoutingTarget() const
{
    // No fallback: the result is null when the chain was not found, and the plug-in's own routing
    // is not shown in its place.
    if (plugin != nullptr && plugin->isInChain())
        return routingChain.get();

    return processor.get();
}

void ProcessorAudioRoutingEditor::showGains()
{
    // processor must not be null here; both callers test it first.
    const auto inputGain = processor->getInputGain();
    const auto outputGain = processor->getOutputGain();

    // The notification writes the shown gains back, so that controllers hear the processor's gains.
    inputGainSlider.setValue (inputGain, juce::sendNotificationAsync);
    outputGainSlider.setValue (outputGain, juce::sendNotificationAsync);
    // Written from the processor's gain rather than the slider's value: a gain of 5.0 leaves the
    // slider at 4.0 but reads about 14 dB. A slider that already stood at its value sends no
    // notification, so the labels cannot rely on it.
    inputValue.setText (gainToDecibelText (inputGain), juce::dontSendNotification);
    outputValue.setText (gainToDecibelText (outputGain), juce::dontSendNotification);
}

void ProcessorAudioRoutingEditor::processorChanged (VmProcessorBase*)
{
    if (processor != nullptr)
        showGains();
}

void ProcessorAudioRoutingEditor::processorChannelsChanged (VmProcessorBase*)
{
    // A full update, because new channels can change which gain controls are visible, not just the
    // gains.
    updateForProcessor();
}

//==============================================================================
void ProcessorAudioRoutingEditor::resized()
{
    viewport.setBounds (0, 56, getWidth(), getHeight() - 56);
    busConfigButton.setBounds (getWidth() - 28, 13, 23, 23);
    routing.setSize (viewport.getWidth(), routing.getHeight());
}

void ProcessorAudioRoutingEditor::sliderValueChanged (juce::Slider* slider)
{
    const auto isInput = slider == &inputGainSlider;
    auto gain = (float) slider->getValue();

    if (processor != nullptr)
    {
        // A gain beyond the slider's range (a cue's or a controller's) shows clamped but is written
        // back as it is: showing a processor never changes its gain.
        const auto current = isInput ? processor->getInputGain() : processor->getOutputGain();

        // With a gain of 5.0 the slider stands at 4.0, the limited value equals it and 5.0 is
        // written back; dragged to 3.0 the two differ and 3.0 is written.
        if (slider->getValue() == juce::jlimit (slider->getMinimum(), slider->getMaximum(), (double) current))
            gain = current;

        if (isInput)
            processor->setInputGain (gain, true);
        else
            processor->setOutputGain (gain, true);
    }

    (isInput ? inputValue : outputValue).setText (gainToDecibelText (gain), juce::dontSendNotification);
}

void ProcessorAudioRoutingEditor::labelTextChanged (juce::Label* label)
{
    auto& slider = label == &inputValue ? inputGainSlider : outputGainSlider;

    // Synchronous, so sliderValueChanged has written the gain before the label is formatted from
    // the slider's limited value.
    slider.setValue (parseGainText (label->getText()), juce::sendNotificationSync);

    // The read-out ends in the standard form, also when the slider already stood at that value.
    label->setText (gainToDecibelText ((float) slider.getValue()), juce::dontSendNotification);
}

void ProcessorAudioRoutingEditor::buttonClicked (juce::Button*)
{
    auto container = std::dynamic_pointer_cast<PluginContainer> (plugin);

    if (container == nullptr || container->isInChain())
        return;

    // The plug-in's own window is hidden before its bus layout window opens; without a current
    // view set this step is skipped.
    if (auto* viewSet = windowManager->getCurrentViewSet())
        viewSet->setWindowVisible (container->getUid(), false);

    windowManager->sendChangeMessage();
    showIOConfigurationWindow (container);
}
