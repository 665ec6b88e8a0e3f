/*
 * Edits the four processing states that a cue stores for one processor. The constructor builds the
 * buttons, refreshFromCue copies the cue's states into their toggles, and buttonClicked changes
 * the cue's states directly. getCurrentSettings goes the other way and takes the states from the
 * chosen processor. The cue holds the truth throughout, and the buttons only display it.
 */
#include "ui/cues/StateChangeEditor.h"

#include "cues/PluginStateCue.h"
#include "processors/VmProcessorBase.h"
#include "ui/cues/StateCueImages.h"
#include "ui/look/IconButton.h"
#include "ui/look/ProcessorStateButtonSpecs.h"

StateChangeEditor::StateChangeEditor (Cue* c, DataModule& dm)
    : PluginCueEditorContentBase (c, dm)
{
    setUpProcessorChooser (processorBox, processorLabel);
    processorBox.setBounds (6, 21, 210, 24);
    processorBox.addListener (this);
    processorLabel.setBounds (3, 4, 150, 15);
    addAndMakeVisible (processorBox);
    addAndMakeVisible (processorLabel);

    using State = ProcessorStateButtonSpecs::State;
    int x = 19;

    // The buttons are 42 wide at a step of 44, so they start at x = 19, 63, 107 and 151 with a gap
    // of 2.
    for (auto [button, state] : { std::pair (&powerButton, State::power), std::pair (&bypassButton, State::bypass),
                                  std::pair (&audioMuteButton, State::audioMute), std::pair (&midiMuteButton, State::midiMute) })
    {
        // A copy, so the changes of image below stay on this page and do not reach other users of
        // the shared specs.
        auto spec = ProcessorStateButtonSpecs::get (state);

        // This page draws the bypass in colour, black on its "on" background, and the audio mute as an
        // outline.
        if (state == State::bypass)
        {
            spec.normalImage = "BypassColour";
            spec.toggledImage = "BypassBlack";
        }
        else if (state == State::audioMute)
        {
            spec.normalImage = "SpeakerOutline";
        }

        *button = std::make_unique<IconButton> (juce::String(), juce::String());
        // StateCueImages::create is passed as the source of drawings because it knows the image
        // names set above and hands other names on to NavigatorImages.
        ProcessorStateButtonSpecs::apply (spec, **button, StateCueImages::create);
        (*button)->setBounds (x, 53, 42, 42);
        (*button)->addListener (this);
        addAndMakeVisible (button->get());
        x += 44;
    }

    setTestIdsFromNames (*this);
    setSize (600, 400);
    // Must come after the loop, since the refresh dereferences all four buttons.
    refreshFromCue();
}

StateChangeEditor::~StateChangeEditor() = default;

void StateChangeEditor::refreshFromCue()
{

    if (stateCue() == nullptr)
        return;

    fillProcessorChooser (processorBox, *stateCue(), true);

    const auto& states = stateCue()->getStates();
    // The toggles are set without notification, so showing the stored states does not count as a
    // click and invert them again.
    powerButton->setToggleState (states.enableProcessing, juce::dontSendNotification);
    bypassButton->setToggleState (states.bypass, juce::dontSendNotification);
    audioMuteButton->setToggleState (states.audioMute, juce::dontSendNotification);
    midiMuteButton->setToggleState (states.midiMute, juce::dontSendNotification);
}

void StateChangeEditor::getCurrentSettings()
{
    if (stateCue() == nullptr)
        return;

    // When no processor matches the chosen id, the cue keeps its stored states and the page is
    // merely refreshed.
    if (auto processor = findProcessor (processorBox.getSelectedId()))
    {
        PluginStateCue::States states;
        states.enableProcessing = processor->isProcessingEnabled();
        states.bypass = processor->isBypassed();
        states.audioMute = processor->isAudioMuted();
        states.midiMute = processor->isMidiMuted();
        stateCue()->setStates (states);
    }

    refreshFromCue();
}

void StateChangeEditor::comboBoxChanged (juce::ComboBox* box)
{
    if (box != &processorBox || stateCue() == nullptr)
        return;

    takeChosenProcessor (*stateCue(), processorBox);
}

void StateChangeEditor::buttonClicked (juce::Button* button)
{
    if (stateCue() == nullptr)
        return;

    // Works on a copy of all four states and inverts one, so that setStates keeps the other three.
    // With bypass stored as false, a click on its button stores true.
    auto states = stateCue()->getStates();

    if (button == powerButton.get())            states.enableProcessing = ! states.enableProcessing;
    else if (button == bypassButton.get())      states.bypass = ! states.bypass;
    else if (button == audioMuteButton.get())   states.audioMute = ! states.audioMute;
    else if (button == midiMuteButton.get())    states.midiMute = ! states.midiMute;
    else                                        return;

    // The button's toggle is not touched here; refreshFromCue sets it from the stored states.
    stateCue()->setStates (states);
}

PluginStateCue* StateChangeEditor::stateCue() const
{
    return dynamic_cast<PluginStateCue*> (cue.get());
}
