#pragma once

#include "ui/cues/MidiRoutePropertiesWatch.h"
#include "ui/cues/PluginCueEditorContentBase.h"
#include "ui/plugins/IOBandSeperator.h"
#include "ui/plugins/MidiModifiersTab.h"

class MidiRouteCue;

/**
    The "Midi Routing" page of a MIDI route cue: the processor (chains and free plug-ins), its stored
    MIDI input and output connections and input channels, chosen from menus on their labels, its MIDI
    mute and thru, its modifiers, and which parts the cue recalls.

    The page edits the cue's stored copy, never the live processor; choosing a processor or "Get
    Current Settings" copies the processor's present MIDI setup into the cue. A plain choice in a
    connection menu replaces a single connection, Shift or Command held as the item is chosen adds or
    removes one. Every edit marks the project changed. Menus do not wait: their choice acts only on a
    cue that still exists. Message thread only.
*/
class MidiRouteEditor  : public PluginCueEditorContentBase,
                         public juce::Button::Listener,
                         public juce::ComboBox::Listener
{
public:
    MidiRouteEditor (Cue* cue, DataModule&);
    ~MidiRouteEditor() override;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    /** Edits of the stored properties (also by the tabs) mark the project changed and refresh. */
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    void refreshFromCue() override;
    void getCurrentSettings() override;
    void buttonClicked (juce::Button*) override;
    void comboBoxChanged (juce::ComboBox*) override;

    IOBandSeperator inputsBand, outputsBand;
    juce::Label midiInputLabel { "midiInputLabel", "Not Connected" };
    juce::Label channelCaption { "ChLabelLabel", "Ch:" };
    juce::Label channelLabel { "ChLabel", "All" };
    juce::TextButton midiMuteButton { "midiMuteButton" };
    juce::Label midiOutputLabel { "midiOutputLabel", "Not Connected" };
    juce::ToggleButton midiThruCheck { "Midi thru" };
    MidiModifiersTab modifiersTab;
    juce::ToggleButton recallPatchBtn { "Routing" };
    juce::ToggleButton recallModBtn { "Modifiers" };
    juce::ToggleButton recallFilterBtn { "Filter" };
    juce::ToggleButton recallZonesBtn { "Key-Zones" };
    juce::Label recallLabel { "new label", "Cue Should Recall:" };
    juce::ComboBox processorBox;
    juce::Label processorLabel;
    juce::TextButton btnGetSettings { "btnGetSettings" };
    juce::ToggleButton recallMuteBtn { "Mute" };

private:
    enum class MenuKind { input, output, channel };

    void showMenu (MenuKind, juce::Label&);
    void fillMenu (juce::PopupMenu&, MenuKind, MidiRouteCue&);
    void applyChoice (MenuKind, int result, bool exclusive, MidiRouteCue&);

    MidiRoutePropertiesWatch propertiesWatch { *this };

    JUCE_DECLARE_WEAK_REFERENCEABLE (MidiRouteEditor)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiRouteEditor)
};
