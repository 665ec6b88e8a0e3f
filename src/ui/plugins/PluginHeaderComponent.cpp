/*
 * Binds one plug-in to a bar of controls. Clicks, renames and dropped snapshots are passed to the
 * processor, and its listener callbacks write the resulting state back into the labels and
 * buttons. The layout follows two inputs, the plug-in window's width and the processor's minimal
 * view flag: applySizeRule turns them into twoRows and barHeight, and resized places the children
 * from those. Both must therefore be settled before the size is set.
 */
#include "ui/plugins/PluginHeaderComponent.h"
#include "app/ListRowTexts.h"
#include "processors/PluginContainer.h"
#include "processors/ProcessorChain.h"
#include "ui/look/ProcessorStateButtonSpecs.h"
#include "ui/plugins/PluginHeaderImages.h"
#include "ui/plugins/PluginOptionsMenu.h"
#include "ui/plugins/PluginUIWindow.h"
#include "ui/plugins/PluginWindowManager.h"
#include "ui/plugins/ProcessorSnapshotComp.h"

namespace
{
    void setImages (IconButton& button, const juce::String& normal, const juce::String& on)
    {
        const auto off = PluginHeaderImages::create (normal);
        const auto toggled = PluginHeaderImages::create (on);
        button.setImages (off.get(), off.get(), toggled.get());
    }
}

PluginHeaderComponent::PluginHeaderComponent (PluginUIWindow* window, std::shared_ptr<PluginContainer> p,
                                              PluginWindowManager& manager)
    : pluginWindow (window),
      processor (std::move (p)),
      windowManager (manager),
      scale ((float) juce::Desktop::getInstance().getGlobalScaleFactor())
{
    inputMeter.setName ("inputMeter");
    outputMeter.setName ("outputMeter");

    // Both meters read the same processor; the flag given to their constructors is what tells
    // input from output.
    for (auto* meter : { &inputMeter, &outputMeter })
    {
        meter->setNumSteps (meterSteps);
        meter->setSource (processor.get());
    }

    addAndMakeVisible (inputMeter);
    addAndMakeVisible (outputMeter);

    nameLabel.setFont (juce::Font (16.0f, juce::Font::plain));
    nameLabel.setJustificationType (juce::Justification::topLeft);
    // A single click does nothing, a double click edits, and losing the focus keeps the typed text
    // instead of discarding it.
    nameLabel.setEditable (false, true, false);
    nameLabel.setColour (juce::Label::textColourId, juce::Colours::white);
    nameLabel.setColour (juce::Label::textWhenEditingColourId, juce::Colours::white);
    nameLabel.setColour (juce::Label::backgroundWhenEditingColourId, juce::Colour (0xc2252525));
    nameLabel.setColour (juce::TextEditor::highlightColourId, juce::Colour (0xffd7d7d7));
    nameLabel.setTooltip ("Double click to change name of plugin");
    nameLabel.addListener (this);
    addAndMakeVisible (nameLabel);

    typeLabel.setFont (juce::Font (11.0f, juce::Font::plain));
    typeLabel.setJustificationType (juce::Justification::centredLeft);
    typeLabel.setEditable (false, false, false);
    typeLabel.setColour (juce::Label::textColourId, juce::Colour (0xffdfdfdf));
    typeLabel.setColour (juce::TextEditor::textColourId, juce::Colours::black);
    typeLabel.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    // Clicks on the information line fall through to what lies behind it, like those on the bar
    // itself.
    typeLabel.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (typeLabel);

    using Specs = ProcessorStateButtonSpecs;

    // The header's own wordings; its drawings are its own too.
    auto power = Specs::get (Specs::State::power);
    // The specs are held by value, so the wordings changed here stay with this header. They have
    // to be changed before the apply calls below hand them to the buttons.
    power.tooltip = "Toggle processing of this plugin->\nWhen processing is turned off, the plugin's DSP code is not executed, saving CPU";
    auto midiMute = Specs::get (Specs::State::midiMute);
    midiMute.tooltip = "Toggle Midi Mute for this plugin->\nWhen MIDI Mute is on no new notes or controllers are sent to the plugin";
    auto isolate = Specs::get (Specs::State::isolate);
    isolate.name = "isoButton";
    isolate.tooltip = "Excludes this plugin from all automation";

    Specs::apply (power, powerButton);
    Specs::apply (Specs::get (Specs::State::bypass), bypassButton);
    Specs::apply (Specs::get (Specs::State::audioMute), audioMuteButton);
    Specs::apply (midiMute, midiMuteButton);
    Specs::apply (Specs::get (Specs::State::options), optionsButton);
    Specs::apply (isolate, isoButton);

    for (auto* button : { &powerButton, &bypassButton, &audioMuteButton, &midiMuteButton, &closeButton, &optionsButton, &isoButton })
    {
        addAndMakeVisible (button);
        button->addListener (this);
    }

    // The end-to-end test kit finds the button by its test id.
    powerButton.setComponentID ("plugin-window-powerbutton");
    powerButton.getProperties().set ("test-id", "plugin-window-powerbutton");

    // Clicks on the bar itself go through to the header window, which drags and selects.
    setInterceptsMouseClicks (false, true);

    nameLabel.setText (processor->getDisplayName(), juce::dontSendNotification);
    typeLabel.setText (processor->getInfoText(), juce::dontSendNotification);
    processor->addListener (this);

    setImages (powerButton, "Power", "Power");
    setImages (bypassButton, "Bypass", "BypassOn");
    setImages (audioMuteButton, "Speaker", "SpeakerOff");
    setImages (midiMuteButton, "Midi", "MidiOff");
    setImages (isoButton, "Isolate", "Isolate");
    setImages (optionsButton, "Cog", "Cog");
    setImages (closeButton, "Cross", "Cross");

    // A provisional size; applySizeRule replaces it at once with the one that fits the plug-in
    // window, or with 400 x 100 if there is none.
    setSize (600, 400);
    applySizeRule();

    // The callbacks otherwise run on changes only, so they are called by hand to take over the
    // present state. The last one also hides the state buttons if the plug-in already uses the
    // minimal view, because minimalView starts as false.
    processorNameChanged (processor.get());
    processingStateChanged (processor.get());
    processorChanged (processor.get());

    if (pluginWindow != nullptr)
        pluginWindow->addComponentListener (this);
}

PluginHeaderComponent::~PluginHeaderComponent()
{
    if (pluginWindow != nullptr)
        pluginWindow->removeComponentListener (this);

    processor->removeListener (this);
}

//==============================================================================
void PluginHeaderComponent::buttonClicked (juce::Button* button)
{
    // The clicks only change the processor. The buttons' toggle states are set in
    // processingStateChanged, so they show what the processor reports and not what was pressed.
    auto& p = *processor;

    if (button == &powerButton)
        p.toggleState (VmProcessorBase::enableProcessingControl);
    else if (button == &bypassButton)
        p.toggleState (VmProcessorBase::bypassProcessingControl);
    else if (button == &audioMuteButton)
        p.toggleState (VmProcessorBase::audioMuteControl);
    else if (button == &midiMuteButton)
        p.toggleState (VmProcessorBase::midiMuteControl, midiMutePress.asksForExclusive());
    else if (button == &isoButton)
        p.toggleState (VmProcessorBase::isolateControl);
    else if (button == &optionsButton)
        PluginOptionsMenu (p.getDataModule(), p.getUid()).show (*this);
    else if (button == &closeButton)
        closeWindows();
}

// The work is posted to the message queue, and the uid is copied now so that the posted call need
// not read it from this bar.
void PluginHeaderComponent::closeWindows()
{
    // Closing deletes the header window holding this bar: not from inside the button's click.
    juce::MessageManager::callAsync ([&manager = windowManager,
                                      uid = processor->getUid(),
                                      alive = juce::Component::SafePointer<juce::Component> (this)]
    {
        // The bar may have been deleted between the click and this call; then nothing is left to
        // close.
        if (alive == nullptr)
            return;

        // Hiding the window can delete this bar, so from here on only the captured values are
        // used, no members.
        if (auto* set = manager.getCurrentViewSet())
            set->setWindowVisible (uid, false);

        // Sent even when there is no current view set.
        manager.sendChangeMessage();
    });
}

void PluginHeaderComponent::labelTextChanged (juce::Label* label)
{
    if (label == &nameLabel)
        processor->setName (nameLabel.getText(), true);
}

//==============================================================================
bool PluginHeaderComponent::isInterestedInDragSource (const SourceDetails& details)
{
    return details.description.toString() == ListRowTexts::pluginSnapshotListItem;
}

// The cast yields null for a source that is gone or is another kind of component, and a row may
// have no snapshot; in both cases the drop does nothing.
void PluginHeaderComponent::itemDropped (const SourceDetails& details)
{
    // The list refuses a snapshot of another plug-in type with its own message.
    if (auto* row = dynamic_cast<ProcessorSnapshotComp::SnapshotListItem*> (details.sourceComponent.get()))
        if (row->snapshot != nullptr)
            processor->getSnapshotList().pasteSnapshot (row->snapshot.get());
}

//==============================================================================
void PluginHeaderComponent::processorChanged (VmProcessorBase*)
{
    typeLabel.setText (processor->getInfoText(), juce::dontSendNotification);

    // This callback also comes for other changes, so the layout is redone only when the flag
    // really differs.
    if (processor->useMinimalView != minimalView)
    {
        // Stored before applySizeRule is called, since that reads minimalView to choose the
        // height.
        minimalView = processor->useMinimalView;
        showStateControls (! minimalView);
        applySizeRule();
    }
}

void PluginHeaderComponent::processorNameChanged (VmProcessorBase*)
{
    nameLabel.setText (processor->getDisplayName(), juce::dontSendNotification);
}

// The states are set without notification: a notified change would act as a click, and
// buttonClicked would toggle the processor again.
void PluginHeaderComponent::processingStateChanged (VmProcessorBase*)
{
    const auto& p = *processor;
    powerButton.setToggleState (p.isProcessingEnabled(), juce::dontSendNotification);
    bypassButton.setToggleState (p.isBypassed(), juce::dontSendNotification);
    audioMuteButton.setToggleState (p.isAudioMuted(), juce::dontSendNotification);
    midiMuteButton.setToggleState (p.isMidiMuted(), juce::dontSendNotification);
    isoButton.setToggleState (p.isIsolated(), juce::dontSendNotification);
}

void PluginHeaderComponent::componentMovedOrResized (juce::Component&, bool, bool wasResized)
{
    // A mere move of the plug-in window leaves its width, and so the bar, unchanged.
    if (wasResized)
        applySizeRule();
}

void PluginHeaderComponent::showStateControls (bool shouldShow)
{
    // The name, information line, options and close button are not in this list and stay visible
    // in the minimal view.
    for (auto* c : std::initializer_list<juce::Component*> { &powerButton, &bypassButton, &audioMuteButton,
                                                             &midiMuteButton, &isoButton, &inputMeter, &outputMeter })
        c->setVisible (shouldShow);
}

//==============================================================================
void PluginHeaderComponent::applySizeRule()
{
    // Without a window there is no width to follow; barHeight keeps its initial 33 although the
    // component is 100 high.
    if (pluginWindow == nullptr)
    {
        twoRows = false;
        setSize (400, 100);
        repaint();
        return;
    }

    // The window's width is divided by the global scale factor taken at construction. At scale 1.5
    // a window 600 wide gives 601 / 1.5 = 400.67, so a bar of 401; the result never drops below
    // 30.
    const auto width = juce::jmax (30, juce::roundToInt ((float) (pluginWindow->getWidth() + 1) / scale));

    // The rows are chosen by the editor's own width, not the bar's one pixel more: 349 pixels keep two
    // rows, 350 take one (counting the bar's extra pixel would give a 349-pixel editor one row).
    twoRows = juce::roundToInt ((float) pluginWindow->getWidth() / scale) <= 349 && ! minimalView;
    // The minimal view wins over the width. The three layouts have different heights, so a switch
    // between them always changes the size and makes setSize call resized, even at an unchanged
    // width.
    barHeight = minimalView ? 16 : (twoRows ? 66 : 33);

    setSize (width, barHeight);
    repaint();
}

void PluginHeaderComponent::paint (juce::Graphics& g)
{
    if (! processor->isInChain())
        return;

    // The parent is tested as well, so no strip is drawn if the chain can't be had.
    if (auto* chain = processor->getParentChain())
    {
        g.setColour (chain->getColour());
        g.fillRect (0, 0, 15, 33);
    }
}

void PluginHeaderComponent::resized()
{
    const auto w = getWidth();
    // In a chain the labels start at 15, right of the colour strip that paint draws 15 wide.
    const auto x0 = processor->isInChain() ? 15 : 2;
    const auto h = minimalView ? 15 : 30;

    nameLabel.setBounds (x0, 0, juce::roundToInt (w * 0.4821), 18);
    // In the minimal view the bar is only 16 high, so this line at y 19 lies below its edge and is
    // not seen.
    typeLabel.setBounds (x0, 19, w - 137, 12);

    // The buttons are placed by their distance from the right edge, so they keep to that side at
    // every width. With a width of 401 the power button starts at 211 and the close button at 379.
    powerButton.setBounds (w - 190, 1, 30, 30);
    bypassButton.setBounds (w - 159, 1, 30, 30);
    audioMuteButton.setBounds (w - 128, 1, 30, 30);
    midiMuteButton.setBounds (w - 97, 1, 30, 30);
    isoButton.setBounds (w - 64, 1, 20, 30);
    optionsButton.setBounds (w - 43, 1, 20, h);
    closeButton.setBounds (w - 22, 1, 20, h);

    // The four state buttons move to the second row, and the meters go left of them; isolate,
    // options and close stay in the first. With a width of 300 the power button is at 190, the
    // output meter covers 122 to 186 and the input meter 54 to 118.
    if (twoRows)
    {
        midiMuteButton.setBounds (w - 29, 32, 27, 27);
        audioMuteButton.setBounds (w - 56, 32, 27, 27);
        bypassButton.setBounds (w - 83, 32, 27, 27);
        powerButton.setBounds (w - 110, 32, 27, 27);
        outputMeter.setBounds (powerButton.getX() - 68, 32, 64, 30);
        inputMeter.setBounds (outputMeter.getX() - 68, 32, 64, 30);
        return;
    }

    // Each channel gets 15 pixels, with at least 15 for none and at most w / 5.5. With a width of
    // 401 the limit is 73: two channels take 30, eight would take 120 and are cut to 73.
    const auto meterWidth = [w] (int channels) { return juce::jmin (juce::roundToInt (w / 5.5), juce::jmax (15, 15 * channels)); };

    // The output meter goes first, as the input meter is placed against its left edge. With two
    // channels each way and a width of 401 they start at 179 and 147.
    const auto mo = meterWidth (processor->getTotalNumOutputChannels());
    outputMeter.setBounds (powerButton.getX() - mo - 2, 1, mo, 30);

    const auto mi = meterWidth (processor->getTotalNumInputChannels());
    inputMeter.setBounds (outputMeter.getX() - mi - 2, 1, mi, 30);

    // Replaces the widths set at the top, so that both labels end where the input meter begins:
    // from x 2 to 147 in that example, a width of 145. This holds in the minimal view too, where
    // the meters are hidden but still have bounds.
    typeLabel.setBounds (typeLabel.getX(), typeLabel.getY(), inputMeter.getX() - typeLabel.getX(), typeLabel.getHeight());
    nameLabel.setBounds (nameLabel.getX(), nameLabel.getY(), inputMeter.getX() - nameLabel.getX(), nameLabel.getHeight());
}
