#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/look/PressModifiers.h"
#include "ui/panels/MIDILedMeter.h"
#include "ui/plugins/IOBandSeperator.h"
#include "ui/plugins/MidiFilterTab.h"
#include "ui/plugins/MidiKeyZoneTab.h"
#include "ui/plugins/MidiModifiersTab.h"
#include "ui/plugins/PluginEditorBase.h"

namespace AudioEngine { class Router; }

/**
    The content of the "MIDI" side panel: for the selected processor (plug-in, chain or engine
    processor) where its MIDI comes from and goes to, the channels it listens to, its MIDI mute and
    thru, a MIDI activity light, and the modifier, key zone and filter sections on its MIDI properties.

    The three choosers are labels that open pop-up menus. A plain choice of a source replaces a single
    input; Shift or Ctrl (or two inputs already) make every choice add or remove one input. The outputs
    work alike, where a connection to the listen bus does not count.

    It refreshes on every change message of the selection, the router and the shown processor's MIDI
    properties. Message thread only.
*/
class PluginMidiRoutingEditor  : public PluginEditorBase,
                                 public juce::Component,
                                 public juce::Button::Listener
{
public:
    PluginMidiRoutingEditor (PluginWindowManager&, DataModule&, AudioEngine::Router&);
    ~PluginMidiRoutingEditor() override;

    /** The menu results of the chooser items that are not a node. */
    static constexpr int notConnectedItem = -1;
    static constexpr int allChannelsItem = 99;

    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void updateForProcessor() override;
    void updateForNoProcessor() override;
    void attachToProcessor() override;
    void detachFromProcessor() override;
    void processorChanged (VmProcessorBase*) override;
    void processorChannelsChanged (VmProcessorBase*) override;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override {}
    void resized() override;
    void buttonClicked (juce::Button*) override;

    /** What the choosers do with a menu's result; multiSelect stands for Shift or Ctrl held. */
    void inputChosen (int result, bool multiSelect);
    void outputChosen (int result, bool multiSelect);
    void channelChosen (int result, bool multiSelect);

    /** The menus the choosers show for the processor shown: its possible MIDI sources or destinations
        (the enabled MIDI devices, then the other processors), and its channels. */
    juce::PopupMenu createConnectionMenu (bool sources) const;
    juce::PopupMenu createChannelMenu() const;

    VmProcessorBase* getShownProcessor() const noexcept     { return processor.get(); }

    IOBandSeperator inputsBand, outputsBand;
    juce::Label midiInputLabel, chLabelLabel, chLabel;
    juce::TextButton midiMuteButton;
    PressModifiers midiMutePress { midiMuteButton };
    juce::Label midiOutputLabel;
    juce::ToggleButton midiThruCheck;
    MidiModifiersTab modifiersTab;
    MidiKeyZoneTab keyZoneTab;
    MidiFilterTab filterTab;
    MIDILedMeter midiIndicator;

private:
    int getShownNodeId() const noexcept;
    int countMidiConnections (bool into, bool leaveOutListenBus) const;
    bool isMidiConnected (int sourceNodeId, int destNodeId) const;
    void refreshLabels();
    void showSections (VmProcessorBase::MidiProperties*);
    void fitHeight();
    void showMenu (juce::PopupMenu, juce::Label& chooser, void (PluginMidiRoutingEditor::*chosen) (int, bool));

    AudioEngine::Router& router;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginMidiRoutingEditor)
};
