/*
 * Shows the state of one chain and sends the user's edits back to it. Clicks, renames and colour
 * picks act on the chain, while refreshFromChain and processingStateChanged copy its state into
 * the controls without notifying listeners. What paint draws, such as the selection highlight, the
 * delay group and the channel badge, is read from the chain at each repaint. The chain can be
 * null, so the handlers test it before use. The box listens to the window manager's selection from
 * construction to destruction, so that manager must outlive it.
 */
#include "ui/views/ChainInputBox.h"
#include "ui/look/ShowLabelText.h"

#include "app/DataModule.h"
#include "app/Project.h"
#include "app/ProjectManager.h"
#include "processors/ChainManager.h"
#include "ui/look/TarnwickLookAndFeel.h"
#include "ui/plugins/PluginWindowManager.h"
#include "ui/shell/ColourPalettePicker.h"
#include "ui/views/ChainViewButtons.h"
#include "ui/views/DelayCompSelector.h"

namespace
{
    using Icon = ChainViewButtons::Icon;

    const juce::Colour boxColour (0xff363636);
    const juce::Colour selectedBoxColour (0xff565656);
    const juce::Colour outlineColour (0xff29aae1);
    const juce::Rectangle<float> groupBadge (88.0f, 83.0f, 15.0f, 26.0f);
    const juce::Rectangle<float> channelBadge (29.0f, 58.0f, 19.0f, 19.0f);
}

ChainInputBox::ChainInputBox (ChainManager& chains, PluginWindowManager& windows)
    : chainManager (chains),
      windowManager (windows),
      nameLabel (std::make_unique<PassMouseLabel> ("chainNameLabel", "Chain Name")),
      delayLabel (std::make_unique<juce::Label>())
{
    ChainViewButtons::tag (*nameLabel, "chainNameLabel");
    nameLabel->setFont (juce::Font (17.0f, juce::Font::plain).withTypefaceStyle ("Regular"));
    nameLabel->setJustificationType (juce::Justification::centredTop);
    // Only a double click opens the editor, and losing focus keeps the typed text instead of
    // discarding it.
    nameLabel->setEditable (false, true, false);
    nameLabel->setColour (juce::Label::textColourId, juce::Colours::white);
    nameLabel->setColour (juce::TextEditor::textColourId, juce::Colours::white);
    nameLabel->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
    nameLabel->setColour (juce::TextEditor::highlightColourId, juce::Colour (0x40b2b2b2));
    nameLabel->addListener (this);
    addAndMakeVisible (*nameLabel);

    using Specs = ProcessorStateButtonSpecs;
    const auto on = juce::Colour (ChainViewButtons::onColour);
    const auto alert = juce::Colour (ChainViewButtons::alertColour);
    auto make = [this] (auto&&... args) { return ChainViewButtons::createStateButton (*this, *this, args...); };

    // A chain's isolate button has no tooltip.
    auto isolate = Specs::get (Specs::State::isolate);
    // Cleared in a local copy, so the shared specification keeps its own text.
    isolate.tooltip = {};

    powerButton = make ("Power", Specs::get (Specs::State::power), juce::Rectangle<int> (1, 29, 24, 24), Icon::power, std::nullopt);
    bypassButton = make ("Bypass", Specs::get (Specs::State::bypass), juce::Rectangle<int> (27, 29, 24, 24), Icon::bypass, Icon::bypass);
    audioMuteButton = make ("Mute Audio", Specs::get (Specs::State::audioMute), juce::Rectangle<int> (53, 29, 24, 24), Icon::mute, Icon::mute);
    midiMuteButton = make ("Mute Midi", Specs::get (Specs::State::midiMute), juce::Rectangle<int> (79, 29, 24, 24), Icon::midiMute, Icon::midiMute);
    // Takes the button by reference, so it is made after it. Being declared later in the class, it
    // is also destroyed before it.
    midiMutePress = std::make_unique<PressModifiers> (*midiMuteButton);
    isolateButton = make ("Isolate", isolate, juce::Rectangle<int> (105, 29, 24, 24), Icon::isolate, std::nullopt);
    listenButton = make ("Listen/Solo", "ListenButton", juce::Rectangle<int> (53, 55, 24, 24), Icon::listen, std::nullopt, alert,
                         "Listen/SOLO \n Function can be set in program options:Listen to this chain on the Listen bus, or Solo in place (muting others)");
    optionsButton = make ("Options", Specs::get (Specs::State::options), juce::Rectangle<int> (79, 55, 24, 24), Icon::cog, std::nullopt);
    delayButton = make ("Enable Output Delay", "delayButton", juce::Rectangle<int> (27, 83, 24, 24), Icon::clock, Icon::clock, on,
                        "Enable / Disable delay on this chain's output");

    ChainViewButtons::tag (*delayLabel, "labelDelay");
    delayLabel->setText ("00 ms", juce::dontSendNotification);
    delayLabel->setTooltip ("This shows the total delay in this chain.");
    delayLabel->setFont (juce::Font (12.0f, juce::Font::plain).withTypefaceStyle ("Regular"));
    delayLabel->setJustificationType (juce::Justification::centredLeft);
    delayLabel->setEditable (false, false, false);
    delayLabel->setColour (juce::Label::textColourId, juce::Colour (0xffd5d5d5));
    delayLabel->setColour (juce::TextEditor::textColourId, juce::Colours::black);
    delayLabel->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
    delayLabel->setBounds (50, 84, 40, 24);
    addAndMakeVisible (*delayLabel);

    ChainViewButtons::tag (inputMeter, "inputMeter");
    ChainViewButtons::tag (outputMeter, "outputMeter");
    // The meters are added hidden, unlike the labels above, because addChildComponent does not
    // make a component visible.
    addChildComponent (inputMeter);
    addChildComponent (outputMeter);

    windowManager.getSelection().addChangeListener (this);
    // Comes after the children are made, because it triggers resized, which places the name label
    // at once. The meters wait for a chain.
    setSize (130, 111);
}

ChainInputBox::~ChainInputBox()
{
    windowManager.getSelection().removeChangeListener (this);

    // The call-out owns the picker, which may be gone already or may outlive this box. The safe
    // pointer is null in the first case; in the second, the picker must not call a deleted
    // listener.
    if (colourPicker != nullptr)
        colourPicker->removeChangeListener (this);
}

//==============================================================================
juce::String ChainInputBox::formatLatency (int latencySamples, double sampleRate)
{
    // 480 samples at 48000 Hz read "10.0ms". A sample rate of zero gives "0.0ms" instead of a
    // division by zero.
    const auto ms = sampleRate > 0.0 ? latencySamples / sampleRate * 1000.0 : 0.0;
    return juce::String (ms, 1) + "ms";
}

juce::String ChainInputBox::formatChannelBadge (int numChannels)
{
    // Counts other than one and two appear as plain numbers, so no channels gives "0" and six
    // gives "6".
    switch (numChannels)
    {
        case 2:  return "St";
        case 1:  return "M";
        default: return juce::String (numChannels);
    }
}

bool ChainInputBox::isChainSoloed() const
{
    // Being listened to counts in both modes; being soloed in place counts only while the project
    // uses that mode. The chain must not be null here, which both callers check first.
    if (chain->getDataModule().getProjectManager().getProject().useSIPmode)
        return chain->isSoloedInPlace() || chain->isListened();

    return chain->isListened();
}

//==============================================================================
void ChainInputBox::detachFromChain (const std::shared_ptr<ProcessorChain>&)
{
    // rebuildForChain gave the meters a raw pointer, which does not keep the chain alive, so it is
    // taken back before the box lets go of the chain.
    inputMeter.setSource (nullptr);
    outputMeter.setSource (nullptr);
}

void ChainInputBox::rebuildForChain()
{
    // Setting the source again picks up a changed channel count.
    inputMeter.setSource (chain.get());
    outputMeter.setSource (chain.get());
    // While there was no chain, resized stopped before placing the meters, so it is run again now
    // that there is one.
    resized();
}

void ChainInputBox::refreshFromChain()
{
    if (chain == nullptr)
        return;

    showLabelText (*nameLabel, chain->getName());

    // Notifying here would count as a click: buttonClicked would run and toggle the very chain
    // state that is being shown.
    powerButton->setToggleState (chain->isProcessingEnabled(), juce::dontSendNotification);
    bypassButton->setToggleState (chain->isBypassed(), juce::dontSendNotification);
    audioMuteButton->setToggleState (chain->isAudioMuted(), juce::dontSendNotification);
    midiMuteButton->setToggleState (chain->isMidiMuted(), juce::dontSendNotification);
    isolateButton->setToggleState (chain->isIsolated(), juce::dontSendNotification);
    delayButton->setToggleState (chain->isDelayActive(), juce::dontSendNotification);
    listenButton->setToggleState (isChainSoloed(), juce::dontSendNotification);
    delayLabel->setText (formatLatency (chain->getLatencySamples(), chain->getSampleRate()), juce::dontSendNotification);
    repaint();
}

void ChainInputBox::processingStateChanged (VmProcessorBase*)
{
    if (chain == nullptr)
        return;

    listenButton->setToggleState (isChainSoloed(), juce::dontSendNotification);

    if (chain->isSoloedInPlace())
        listenButton->setColour (IconButton::backgroundOnColourId, juce::Colour (ChainViewButtons::onColour));

    // The plain background is borrowed from the bypass button, since the listen button's own
    // colour is overwritten here and could not be restored from itself.
    listenButton->setColour (IconButton::backgroundColourId,
                             chain->isMutedBySolo() ? juce::Colour (ChainViewButtons::alertColour)
                                                    : bypassButton->findColour (IconButton::backgroundColourId));
    listenButton->repaint();
}

//==============================================================================
void ChainInputBox::resized()
{
    // One rectangle serves the painting, the right-click test and the place the colour picker
    // points to. It covers 18 to 26 vertically, between the name, which ends at 17, and the
    // buttons, which start at 29.
    colourStrip = { 1.0f, 18.0f, (float) getWidth() - 1.0f, 8.0f };
    nameLabel->setBounds (0, 0, getWidth(), 17);

    if (chain == nullptr)
        return;

    // The power button ends at 53, so the meters start at 54. In a box of 130 by 111 they are 55
    // high, the input meter at x 1 and the output meter at x 103, with the lower buttons between
    // them.
    const auto y = powerButton->getBottom() + 1;
    inputMeter.setBounds (1, y, 24, getHeight() - y - 2);
    outputMeter.setBounds (getWidth() - 27, y, 24, getHeight() - y - 2);
}

void ChainInputBox::paint (juce::Graphics& g)
{
    if (chain == nullptr)
    {
        g.fillAll (boxColour);
        return;
    }

    const auto selected = chain->isSelected();
    g.fillAll (selected ? selectedBoxColour : boxColour);

    if (selected)
    {
        g.setColour (outlineColour);
        g.drawRect (getLocalBounds(), 1);
    }

    g.setColour (chain->getColour());
    g.fillRect (colourStrip);

    const auto automatic = chain->getDelayMode() == ProcessorChain::delayAutomatic;

    if (automatic)
    {
        // A group without a palette colour gets no fill, but its number is still drawn.
        if (auto colour = TarnwickLookAndFeel::findPaletteColour (*this, chain->getDelayGroup()))
        {
            g.setColour (*colour);
            g.fillRect (groupBadge);
        }

        g.setColour (juce::Colours::black);
        g.drawText (juce::String (chain->getDelayGroup()), groupBadge, juce::Justification::centred, false);
    }

    g.setColour (juce::Colour (0x2d000000));
    // Both widths end where the badge column does: 26 + 62 = 88 is the left edge of the group
    // badge, and 26 + 77 = 103 is its right edge, so without a badge the panel fills its place.
    g.fillRect (juce::Rectangle<int> (26, 83, automatic ? 62 : 77, 26));

    g.setColour (juce::Colour (selected ? 0xff484848 : 0xff2d2d2d));
    g.fillEllipse (channelBadge);
    g.setColour (juce::Colours::black);
    g.drawEllipse (channelBadge, 1.0f);

    // The bus count is tested first so that bus 0 is not asked for when the chain has no input
    // bus; the badge then shows "0".
    const auto channels = chain->getBusCount (true) > 0 ? chain->getChannelCountOfBus (true, 0) : 0;
    g.setColour (juce::Colour (0xffb2b2b2));
    g.setFont (12.0f);
    g.drawFittedText (formatChannelBadge (channels), channelBadge.toNearestInt(), juce::Justification::centred, 1);
}

//==============================================================================
void ChainInputBox::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown() && colourStrip.contains (e.position))
        showColourPicker();
}

void ChainInputBox::showColourPicker()
{
    auto picker = std::make_unique<ColourPalettePicker>();
    picker->setSize (300, 300);
    // Found by the end-to-end tests, which pick its swatches.
    picker->getProperties().set ("test-id", "ColourPalettePicker");
    picker->addChangeListener (this);
    // Taken before the move below, which empties the local pointer. The call-out then owns the
    // picker, and this reference turns null once the picker is deleted.
    colourPicker = picker.get();
    // With a null parent the call-out opens on the desktop and expects screen coordinates, hence
    // the conversion. showDelayEditor passes screen bounds for the same reason.
    juce::CallOutBox::launchAsynchronously (std::move (picker), localAreaToGlobal (colourStrip.toNearestInt()), nullptr);
}

void ChainInputBox::showDelayEditor()
{
    auto editor = std::make_unique<DelayCompSelector> (chain);
    juce::CallOutBox::launchAsynchronously (std::move (editor), delayButton->getScreenBounds(), nullptr);
}

void ChainInputBox::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &windowManager.getSelection())
    {
        // The highlight is not stored in the box: paint asks the chain whether it is selected, so
        // a repaint is enough.
        repaint();
        return;
    }

    // The cast sorts out other broadcasters, and the chain may have been taken away while the
    // picker was open.
    if (auto* picker = dynamic_cast<ColourPalettePicker*> (source); picker != nullptr && chain != nullptr)
    {
        chain->setColour (picker->selectedColour);
        // The colour is stored with the project, and setting it tells nobody.
        chain->getDataModule().getProjectManager().markChanged();
        repaint();

        // The first colour picked closes the call-out around the picker.
        if (auto* box = picker->findParentComponentOfClass<juce::CallOutBox>())
            box->exitModalState (1);
    }
}

void ChainInputBox::labelTextChanged (juce::Label* label)
{
    if (label == nameLabel.get() && chain != nullptr)
        chain->setName (nameLabel->getText(), true);
}

void ChainInputBox::editorHidden (juce::Label* label, juce::TextEditor&)
{
    // A function is passed instead of a string, so the name is read when it is called. If the
    // chain has gone by then, the label's own text stands.
    if (label == nameLabel.get())
        showLabelTextOnceEdited (*nameLabel, [this] { return chain != nullptr ? chain->getName() : nameLabel->getText(); });
}

void ChainInputBox::buttonClicked (juce::Button* button)
{
    if (chain == nullptr)
        return;

    // The button is told apart by its address. Most branches change the chain, but the delay
    // button opens an editor and the options button a menu. No toggle state is set here: the
    // buttons take theirs from the chain in refreshFromChain.
    if (button == powerButton.get())
        chain->toggleState (VmProcessorBase::enableProcessingControl);
    else if (button == bypassButton.get())
        chain->toggleState (VmProcessorBase::bypassProcessingControl);
    else if (button == audioMuteButton.get())
        chain->toggleState (VmProcessorBase::audioMuteControl);
    else if (button == midiMuteButton.get())
        chain->toggleState (VmProcessorBase::midiMuteControl, midiMutePress->asksForExclusive());
    else if (button == isolateButton.get())
        chain->setIsolateAll (! chain->isIsolated());
    else if (button == delayButton.get())
        showDelayEditor();
    else if (button == optionsButton.get())
        chainManager.showChainMenu (chain, nullptr);
    else if (button == listenButton.get())
        chain->setSolo (! chain->isSoloed(), true);
}
