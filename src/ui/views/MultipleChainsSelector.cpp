/*
 * Collects how many chains to add, where the first one is patched and which time-align group they
 * use. The counters and the toggle hold their own values and are read only in applyTo(), which is
 * why the listener callbacks do nothing. The patch choice takes another path: a click on a patch
 * label opens the router's menu, and its result goes through choosePatchItem() into the node and
 * channel fields that applyTo() copies out.
 */
#include "ui/views/MultipleChainsSelector.h"

#include "app/DataModule.h"
#include "engine/AudioCore.h"
#include "engine/Node.h"
#include "engine/Router.h"
#include "engine/RoutingMenus.h"
#include "ui/shell/DialogHelpers.h"

namespace
{
    const juce::String notSelectedText ("Not Selected");

    void setUpLabel (juce::Component& parent, juce::Label& label, float height, bool bold)
    {
        label.setFont (juce::Font (height, bold ? juce::Font::bold : juce::Font::plain));
        label.setJustificationType (juce::Justification::centredLeft);
        label.setColour (juce::Label::textColourId, juce::Colours::black);
        addDialogChild (parent, label);
    }

    // The maximum comes before the minimum in this parameter list, the reverse of setRange():
    // 999.0, 1.0 gives a counter from 1 to 999 in whole steps.
    void setUpCounter (juce::Component& parent, juce::Slider& slider, double maximum, double minimum)
    {
        slider.setRange (minimum, maximum, 1.0);
        slider.setSliderStyle (juce::Slider::IncDecButtons);
        slider.setTextBoxStyle (juce::Slider::TextBoxLeft, false, 30, 20);
        addDialogChild (parent, slider);
    }
}

MultipleChainsSelector::MultipleChainsSelector (DataModule* dm)
    : dataModule (dm)
{
    setUpLabel (*this, labelNumber, 15.0f, true);

    chainCountSlider.setComponentID ("chain-count-slider");
    setUpCounter (*this, chainCountSlider, 999.0, 1.0);
    // The component ID is what the test driver knows this slider by.
    chainCountSlider.getProperties().set ("test-id", chainCountSlider.getComponentID());
    // These bounds are fixed here; resized() places the other children but leaves this counter
    // alone.
    chainCountSlider.setBounds (7, 24, 144, 24);

    setUpLabel (*this, labelPatch, 14.0f, true);
    labelPatch.setTooltip ("All other chains will get patched after the first");
    setUpLabel (*this, labelFirstInput, 15.0f, false);
    setUpLabel (*this, labelFirstOutput, 15.0f, false);
    setUpLabel (*this, labelInput, 15.0f, true);
    setUpLabel (*this, labelOutput, 15.0f, true);

    setUpCounter (*this, groupIdSlider, 100.0, 0.0);
    groupIdSlider.setTooltip ("Set the group number that you would like to time align to. All chains with the same group number "
                              "will be aligned to be in time with the one with the longest latency");

    buttonTimeAlign.setName ("buttonTimeAlign");
    buttonTimeAlign.setTooltip ("Time align this chain to other chains with the same group number");
    addDialogChild (*this, buttonTimeAlign, this);

    chainCountSlider.addListener (this);
    groupIdSlider.addListener (this);
    // Clicks on a child label do not reach the parent by themselves, so this component listens to
    // both labels. They then arrive in mouseDown() with the label as eventComponent.
    labelInput.addMouseListener (this, false);
    labelOutput.addMouseListener (this, false);

    setSize (600, 400);
}

MultipleChainsSelector::~MultipleChainsSelector()
{
    chainCountSlider.removeListener (this);
    groupIdSlider.removeListener (this);
    buttonTimeAlign.removeListener (this);
}

void MultipleChainsSelector::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff494949));
    g.setColour (juce::Colour (0xff404040));
    // The darker strip covers y 65 to 125, behind the rows of patch labels that resized() places
    // there.
    g.fillRect (0, 65, getWidth(), 60);
}

void MultipleChainsSelector::resized()
{
    const auto w = getWidth();
    // At the initial width of 600 the left column is 300 wide (300.36 rounded) and the right one
    // starts at 305 (305.1 rounded), which leaves a gap of 5 pixels.
    const auto half = juce::roundToInt (w * 0.5006);
    const auto right = juce::roundToInt (w * 0.5085);

    labelNumber.setBounds (0, 0, half, 24);
    labelPatch.setBounds (0, 62, w, 24);
    labelFirstInput.setBounds (0, 83, half, 15);
    labelFirstOutput.setBounds (right, 83, half, 15);
    labelInput.setBounds (0, 99, half, 25);
    labelOutput.setBounds (right, 99, half, 25);
    groupIdSlider.setBounds (right + 6, 24, 144, 24);
    buttonTimeAlign.setBounds (right, 0, half, 24);
}

void MultipleChainsSelector::mouseDown (const juce::MouseEvent& e)
{
    // Presses on the component's own background arrive here too, so the source has to be checked.
    if (e.eventComponent == &labelInput || e.eventComponent == &labelOutput)
        showPatchMenu (e.eventComponent == &labelInput);
}

void MultipleChainsSelector::showPatchMenu (bool isInput)
{
    if (dataModule == nullptr)
        return;

    juce::PopupMenu menu;
    dataModule->getAudioCore().getRouter().fillAudioConnectionMenu (menu, 0, 0, isInput, nullptr, false);

    auto& anchor = isInput ? labelInput : labelOutput;

    // The dialog may close while the menu is open.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&anchor),
                        [safeThis = juce::Component::SafePointer<MultipleChainsSelector> (this), isInput] (int result)
                        {
                            // A result of 0 means the menu was dismissed and keeps the earlier
                            // choice. Negative ids must pass, because choosePatchItem() clears the
                            // choice on them.
                            if (safeThis != nullptr && result != 0)
                                safeThis->choosePatchItem (isInput, result);
                        });
}

void MultipleChainsSelector::choosePatchItem (bool isInput, int itemId)
{
    auto& node = isInput ? inputNode : outputNode;
    auto& channel = isInput ? firstInputChannel : firstOutputChannel;
    auto& label = isInput ? labelInput : labelOutput;

    if (itemId < 0)
    {
        // Node 0 is what marks "not selected". The channel does not tell: it is 0 after clearing,
        // but -1 if nothing was ever chosen.
        node = 0;
        channel = 0;
        label.setText (notSelectedText, juce::dontSendNotification);
        return;
    }

    using AudioEngine::RoutingMenus;
    const auto index = RoutingMenus::getNodeIndexOfAudioItem (itemId);
    // An index past the node list (or no data module) names no node, which connects nothing.
    const auto routerNode = dataModule != nullptr ? dataModule->getAudioCore().getRouter().getNodes()[index] : nullptr;

    // The channel is taken from the item id even if no node was found, so the pair has a meaning
    // only when the node id is not 0.
    node = routerNode != nullptr ? routerNode->nodeId : 0;
    channel = RoutingMenus::getChannelOfAudioItem (itemId);

    // The user's label of the hardware channel of that number, whichever node was chosen; none is empty.
    juce::String text;

    if (dataModule != nullptr)
        text = (isInput ? dataModule->getAudioCore().inputLabels : dataModule->getAudioCore().outputLabels)[channel];

    label.setText (text, juce::dontSendNotification);
}

// Copies the patch fields as they are, so without a choice the node ids are 0 and the first
// channels may be -1.
void MultipleChainsSelector::applyTo (ProcessorChain::ChainSettings& settings) const
{
    settings.inputNodeId = inputNode;
    settings.outputNodeId = outputNode;
    settings.firstInputChannel = firstInputChannel;
    settings.firstOutputChannel = firstOutputChannel;
    settings.numChains = juce::roundToInt (chainCountSlider.getValue());
    // The group number is written whether or not the toggle is on; the toggle decides only about
    // the delay mode.
    settings.delayGroup = (int) groupIdSlider.getValue();

    if (buttonTimeAlign.getToggleState())
        settings.delayMode = ProcessorChain::delayAutomatic;
}
