#include "ui/panels/TransportPanel.h"
#include "ui/look/ShowLabelText.h"
#include "ui/panels/PanelIcons.h"
#include "ui/shell/UiComponent.h"
#include "app/AppGlobals.h"
#include "app/DataModule.h"
#include "engine/AudioCore.h"
#include "engine/GraphProcessor.h"

namespace
{
    struct LabelStyle
    {
        juce::Label* label;
        const char* name;
        const char* text;
        const char* tooltip;
        float fontHeight;
        bool editable;
        juce::uint32 textColour, editorTextColour;
    };

    void nameForTests (juce::Component& component, const juce::String& name)
    {
        component.setName (name);
        component.getProperties().set ("test-id", name);
    }
}

TransportPanel::TransportPanel (DataModule& dm)
    : PropertiesPanelBase (dm),
      transport (dm.getAudioCore().getGraphProcessor())
{
    const LabelStyle labels[] =
    {
        { &tempoLabel,       "tempoLabel",      "120.0",    "Project Tempo in BPM",                             24.0f, true,  0xffffffff, 0xffffffff },
        { &numeratorLabel,   "upperTimeLabel",  "4",        "Double click to set time signature (Upper part)", 15.0f, true,  0xffffffff, 0xffffffff },
        { &denominatorLabel, "lowerTimeLabel",  "4",        "Double click to set time signature (Lower part)", 15.0f, true,  0xffffffff, 0xffffffff },
        { &timeLabel,        "timeLabel",       "00:00:00", "Project time position",                            24.0f, false, 0xffffffff, 0xff49a9ff },
        { &tempoCaption,     "labelTempoLabel", "Tempo:",   "",                                                 10.0f, false, 0xffa6a6a6, 0xff000000 },
        { &timeCaption,      "timeCaption",     "Time:",    "",                                                 10.0f, false, 0xffa6a6a6, 0xff000000 }
    };

    for (const auto& style : labels)
    {
        auto& label = *style.label;
        nameForTests (label, style.name);
        label.setText (style.text, juce::dontSendNotification);
        label.setTooltip (style.tooltip);
        label.setFont (juce::Font (style.fontHeight).withTypefaceStyle ("Regular"));
        label.setJustificationType (label.getName() == "tempoLabel" ? juce::Justification::centredRight
                                                                    : juce::Justification::centredLeft);
        label.setColour (juce::Label::textColourId, juce::Colour (style.textColour));
        label.setColour (juce::Label::textWhenEditingColourId, juce::Colour (style.editorTextColour));
        label.setColour (juce::Label::backgroundWhenEditingColourId, juce::Colours::transparentBlack);

        // Double click only; leaving the editor keeps what was typed.
        label.setEditable (false, style.editable, false);

        if (style.editable)
            label.addListener (this);

        addAndMakeVisible (label);
    }

    timeCaption.setBounds (8, 60, 47, 16);

    struct ButtonSetup { IconButton* button; const char* name; const char* image; const char* onImage; };

    for (const auto& setup : { ButtonSetup { &returnToZeroButton, "returnToZeroButton", "ReturnToZero", nullptr },
                               ButtonSetup { &playButton, "playButton", "TransportPlay.svg", "TransportPlaying" },
                               ButtonSetup { &tapButton, "tapTempoButton", "TapTempo", "TapTempoOn" },
                               ButtonSetup { &syncButton, "midiSyncButton", "MidiSync", nullptr } })
    {
        nameForTests (*setup.button, setup.name);
        const auto image = PanelIcons::create (setup.image);
        const auto onImage = setup.onImage != nullptr ? PanelIcons::create (setup.onImage) : nullptr;
        setup.button->setImages (image.get(), setup.button == &playButton ? onImage.get() : nullptr, onImage.get());
        buttonBar.addAndMakeVisible (setup.button);
    }

    // The command buttons run their application commands, which also enable them and set their toggle.
    if (commandManager != nullptr)
    {
        returnToZeroButton.setCommandToTrigger (commandManager, UiComponent::returnToZero, true);
        playButton.setCommandToTrigger (commandManager, UiComponent::startStopTransport, true);
        syncButton.setCommandToTrigger (commandManager, UiComponent::midiClockSyncOnOff, true);
    }

    // Playing shows the playing drawing, not a different background.
    playButton.setColour (IconButton::backgroundOnColourId, findColour (IconButton::backgroundColourId, true));
    tapButton.setColour (IconButton::backgroundOnColourId, juce::Colour (0xffff097a));
    syncButton.setColour (IconButton::backgroundOnColourId, juce::Colour (0xffff097a));

    tapButton.setTooltip ("Tap the beat to set the project tempo");
    tapButton.setTriggeredOnMouseDown (true);
    tapButton.addListener (this);

    nameForTests (buttonBar, "upperBar");
    addAndMakeVisible (buttonBar);

    transport.addChangeListener (this);
    setSize (defaultWidth, defaultHeight);
}

TransportPanel::~TransportPanel()
{
    transport.removeChangeListener (this);
    stopTimer();
    tapButton.removeListener (this);
}

//==============================================================================
void TransportPanel::paint (juce::Graphics& g)
{
    PropertiesPanelBase::paint (g);
    g.setColour (juce::Colour (stripColour));
    g.fillRect (3, 60, getWidth() - 6, 44);
}

void TransportPanel::resized()
{
    const auto w = getWidth();
    const auto b = juce::roundToInt (w * 0.3023);

    buttonBar.setBounds (3, 3, w - 6, 49);
    tempoLabel.setBounds (w - b - 30, 67, b, 32);
    numeratorLabel.setBounds (w - 32, 66, 20, 16);
    denominatorLabel.setBounds (w - 32, 82, 20, 16);
    timeLabel.setBounds (8, 67, juce::roundToInt (w * 0.5), 32);
    tempoCaption.setBounds (w - 96, 60, 47, 16);
}

//==============================================================================
juce::String TransportPanel::formatTime (double seconds)
{
    const auto hours = std::floor (seconds / 3600.0);
    const auto minutes = std::floor ((seconds - hours * 3600.0) / 60.0);
    const auto secs = (juce::int64) std::floor (seconds) % 60;

    const auto twoDigits = [] (juce::int64 n) { return (n >= 0 && n < 10 ? "0" : "") + juce::String (n); };

    return twoDigits ((juce::int64) hours) + ":" + twoDigits ((juce::int64) minutes) + ":" + twoDigits (secs);
}

void TransportPanel::showTempo()
{
    showLabelText (tempoLabel, juce::String (transport.tempoBpm.load(), 1));
}

void TransportPanel::showTime()
{
    const auto rate = transport.sampleRate.load();
    timeLabel.setText (formatTime (rate > 0.0 ? (double) transport.samplePosition.load() / rate : 0.0),
                       juce::dontSendNotification);
}

void TransportPanel::changeListenerCallback (juce::ChangeBroadcaster*)
{
    showTempo();
    showLabelText (numeratorLabel, juce::String (transport.timeSigNumerator.load()));
    showLabelText (denominatorLabel, juce::String (transport.timeSigDenominator.load()));

    const auto playing = transport.playing.load();
    tapButton.setToggleState (transport.isTapping(), juce::dontSendNotification);
    syncButton.setToggleState (transport.active.load(), juce::dontSendNotification);
    playButton.setToggleState (playing, juce::dontSendNotification);

    showTime();

    if (playing)
        startTimer (1000);
    else
        stopTimer();
}

void TransportPanel::timerCallback()
{
    showTime();

    // Following MIDI clock, the tempo moves without a change message of its own.
    if (transport.active.load())
        showTempo();
}

void TransportPanel::buttonClicked (juce::Button* button)
{
    if (button == &tapButton)
        transport.tapTempo();
}

void TransportPanel::labelTextChanged (juce::Label* label)
{
    const auto text = label->getText();

    if (label == &tempoLabel)
        transport.setTempo ((double) (float) text.getDoubleValue());
    else if (label == &numeratorLabel)
        transport.setTimeSignatureNumerator (text.getIntValue());
    else if (label == &denominatorLabel)
        transport.setTimeSignatureDenominator (text.getIntValue());
}

void TransportPanel::editorShown (juce::Label* label, juce::TextEditor& editor)
{
    // So that the end-to-end tests can type into it.
    editor.getProperties().set ("test-id", label->getName() + "Editor");
}
