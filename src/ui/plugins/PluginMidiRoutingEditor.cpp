/*
 * Shows the MIDI routing of the processor held by the base class and turns clicks into changes of
 * it. Clicks on the choosers open menus whose item ids are mostly node ids, so a result can go
 * straight to the router as one end of a connection. Mute, thru and channel choices go to the
 * processor or its MIDI properties instead. The display is then read back from the router and the
 * processor by the refresh methods, which set texts and toggles without notification. A refresh of
 * the three sections is followed by resized and then fitHeight, because the panel's height is
 * derived from where the last section ends.
 */
#include "ui/plugins/PluginMidiRoutingEditor.h"
#include "app/AppGlobals.h"
#include "app/DataModule.h"
#include "engine/AudioCore.h"
#include "engine/MidiDeviceListModel.h"
#include "engine/MidiHandler.h"
#include "engine/Router.h"
#include "processors/MidiProperties.h"
#include "ui/look/ThemeColours.h"
#include "ui/plugins/MidiEditorImages.h"

namespace
{
    using Router = AudioEngine::Router;
    // The channel index that marks a connection as MIDI; it stands at both ends of each connection
    // made or looked up here.
    constexpr int midi = Router::midiChannelIndex;

    // The command modifier is Ctrl on Windows and Linux and Cmd on macOS.
    bool isShiftOrCtrl (juce::ModifierKeys mods)
    {
        return mods.isShiftDown() || mods.isCommandDown();
    }

    // The label is not editable by single or double click, so a press on a chooser opens its menu
    // and no text editor.
    void setUpChooserLabel (juce::Label& label, const juce::String& text, juce::Colour textColour)
    {
        label.setText (text, juce::dontSendNotification);
        label.setFont (juce::Font (15.0f, juce::Font::plain).withTypefaceStyle ("Regular"));
        label.setJustificationType (juce::Justification::centredLeft);
        label.setEditable (false, false, false);
        label.setColour (juce::Label::textColourId, textColour);
        label.setColour (juce::TextEditor::textColourId, juce::Colours::black);
        label.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    }
}

PluginMidiRoutingEditor::PluginMidiRoutingEditor (PluginWindowManager& manager, DataModule& dm, AudioEngine::Router& routerToUse)
    : PluginEditorBase (manager, dm),
      midiInputLabel ("midiInputLabel"), chLabelLabel ("ChLabelLabel"), chLabel ("ChLabel"),
      midiMuteButton ("midiMuteButton"), midiOutputLabel ("midiOutputLabel"), midiThruCheck ("midiThruCheck"),
      router (routerToUse)
{
    followsAnyProcessor = true;

    inputsBand.setName ("inputsBand");
    inputsBand.titleLabel.setText ("Inputs", juce::dontSendNotification);
    inputsBand.bandColour = themeInputBlue;
    outputsBand.setName ("outputsBand");
    outputsBand.titleLabel.setText ("Outputs", juce::dontSendNotification);
    outputsBand.bandColour = themeOutputOrange;

    setUpChooserLabel (midiInputLabel, "Not Connected", juce::Colours::white);
    setUpChooserLabel (chLabelLabel, "Ch:", juce::Colour (0xffa9a9a9));
    setUpChooserLabel (chLabel, "All", juce::Colours::white);
    chLabel.setTooltip ("Click to select incoming midi channel");
    setUpChooserLabel (midiOutputLabel, "Not Connected", juce::Colours::white);

    midiMuteButton.setButtonText ("Mute");
    midiMuteButton.setTooltip ("Mute MIDI input (See manual for details)");
    midiMuteButton.setColour (juce::TextButton::buttonOnColourId, themeMutePink);

    midiThruCheck.setButtonText ("Midi thru");
    midiThruCheck.setColour (juce::ToggleButton::textColourId, juce::Colours::white);

    modifiersTab.setName ("modifiersTab");
    keyZoneTab.setName ("keyZoneTab");
    filterTab.setName ("filterTab");
    midiIndicator.setName ("midiIndicator");

    // Each child's name becomes its test id, so a child added to this list must have been given
    // its name before the loop runs.
    for (auto* child : std::initializer_list<juce::Component*> { &inputsBand, &outputsBand, &midiInputLabel, &chLabelLabel, &chLabel,
                                                                 &midiMuteButton, &midiOutputLabel, &midiThruCheck, &modifiersTab,
                                                                 &keyZoneTab, &filterTab, &midiIndicator })
    {
        child->getProperties().set ("test-id", child->getName());
        addAndMakeVisible (child);
    }

    // The mute button's place does not depend on the width, so it is set once here and resized
    // leaves it alone.
    midiMuteButton.setBounds (5, 47, 64, 24);
    midiMuteButton.addListener (this);
    midiThruCheck.addListener (this);

    // A chooser's clicks arrive in this class's mouseDown with the label as event component. False
    // leaves out clicks on children of the label.
    for (auto* chooser : { &midiInputLabel, &chLabel, &midiOutputLabel })
        chooser->addMouseListener (this, false);

    // Key commands work while the focus is in this panel. The destructor takes the listener off
    // again under the same null test.
    if (commandManager != nullptr)
        addKeyListener (commandManager->getKeyMappings());

    midiIndicator.setImages (MidiEditorImages::create ("MidiLit"), MidiEditorImages::create ("MidiUnlit"));
    router.addChangeListener (this);

    // The width is the one that counts; the height of 200 is provisional and fitHeight replaces it
    // below with 362.
    setBounds (getX(), getY(), 233, 200);
    updateForNoProcessor();
    resized();
    fitHeight();
}

PluginMidiRoutingEditor::~PluginMidiRoutingEditor()
{
    // Each listener added in the constructor is removed here, as the router and the key mappings
    // are not owned by the panel.
    router.removeChangeListener (this);

    for (auto* chooser : { &midiInputLabel, &chLabel, &midiOutputLabel })
        chooser->removeMouseListener (this);

    if (commandManager != nullptr)
        removeKeyListener (commandManager->getKeyMappings());

    // Done in this destructor because the base class's destructor could no longer reach this
    // override, and the sections it clears are still alive here.
    if (processor != nullptr)
        detachFromProcessor();
}

//==============================================================================
int PluginMidiRoutingEditor::getShownNodeId() const noexcept
{
    // The router knows processors by their uid as an int; 0 stands for no processor.
    return processor != nullptr ? (int) processor->getUid() : 0;
}

// The base class handles the message first, so the null test sees the processor as that left it.
// The source is not examined further: whichever object sent the message, everything shown is read
// again.
void PluginMidiRoutingEditor::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    PluginEditorBase::changeListenerCallback (source);

    if (processor == nullptr)
        return;

    refreshLabels();

    auto& props = processor->getMidiProperties();
    // Without notification, or the refresh would come back through buttonClicked as if the user
    // had clicked.
    midiThruCheck.setToggleState (props.midiThru.load(), juce::dontSendNotification);
    midiMuteButton.setToggleState (props.midiMute.load(), juce::dontSendNotification);
    // The order matters: a section's update may change its height, resized puts the fixed heights
    // back, and fitHeight then measures the last section.
    showSections (&props);
    resized();
    fitHeight();
}

// Needs a processor. The thru box and the three sections are not touched here;
// changeListenerCallback fills them.
void PluginMidiRoutingEditor::updateForProcessor()
{
    setEnabled (true);
    refreshLabels();
    midiIndicator.setSource (processor.get());
    // A chooser disabled here shows "Not supported" and mouseDown ignores it, so no menu opens for
    // a side without MIDI.
    midiInputLabel.setEnabled (processor->hasRoutableMidiInput());
    midiOutputLabel.setEnabled (processor->hasRoutableMidiOutput());
    midiMuteButton.setToggleState (processor->getMidiProperties().midiMute.load(), juce::dontSendNotification);
}

// Empties the panel: the sections get null properties, the three choosers get empty texts, and the
// whole component is disabled.
void PluginMidiRoutingEditor::updateForNoProcessor()
{
    setEnabled (false);
    showSections (nullptr);
    resized();
    refreshLabels();
}

// Paired with detachFromProcessor; both work on the current processor, so it must already be set
// here and must still be set when detaching.
void PluginMidiRoutingEditor::attachToProcessor()
{
    processor->getMidiProperties().addChangeListener (this);
}

void PluginMidiRoutingEditor::detachFromProcessor()
{
    processor->getMidiProperties().removeChangeListener (this);

    // While the properties still exist: a learn on them stops and a filter dialog on them closes.
    showSections (nullptr);
}

// Reports about other processors are dropped. Only the mute button and the channel text are read
// again, as these are what the notification can leave stale without a router message.
void PluginMidiRoutingEditor::processorChanged (VmProcessorBase* changed)
{
    if (changed == nullptr || changed != processor.get())
        return;

    midiMuteButton.setToggleState (changed->getMidiProperties().midiMute.load(), juce::dontSendNotification);
    chLabel.setText (changed->getMidiProperties().getMidiChannelsText(), juce::dontSendNotification);
}

// The argument is not used: the shown processor is read again in full, since a change of channels
// can decide whether its choosers are enabled.
void PluginMidiRoutingEditor::processorChannelsChanged (VmProcessorBase*)
{
    if (processor != nullptr)
        updateForProcessor();
}

//==============================================================================
void PluginMidiRoutingEditor::showSections (VmProcessorBase::MidiProperties* props)
{
    for (MidiPropertiesSection* section : std::initializer_list<MidiPropertiesSection*> { &modifiersTab, &keyZoneTab, &filterTab })
    {
        // The pointer is set before the update, so that the section draws from the new properties,
        // or from none when they are null.
        section->midiProperties = props;
        section->update();
    }
}

void PluginMidiRoutingEditor::refreshLabels()
{
    if (processor == nullptr)
    {
        // The fixed "Ch:" caption is not in this list and keeps its text.
        for (auto* label : { &midiInputLabel, &chLabel, &midiOutputLabel })
            label->setText ({}, juce::dontSendNotification);

        return;
    }

    const auto nodeId = getShownNodeId();
    // The flag picks the side described: true for what feeds the processor, false for what it
    // feeds.
    midiInputLabel.setText (processor->hasRoutableMidiInput() ? router.getConnectionDescription (nodeId, true, nullptr) : "Not supported",
                            juce::dontSendNotification);
    midiOutputLabel.setText (processor->hasRoutableMidiOutput() ? router.getConnectionDescription (nodeId, false, nullptr) : "Not supported",
                             juce::dontSendNotification);
    chLabel.setText (processor->getMidiProperties().getMidiChannelsText(), juce::dontSendNotification);
}

void PluginMidiRoutingEditor::resized()
{
    const auto w = getWidth();
    // The choosers for input and output take 60 percent of the width, 233 giving 140; the channel
    // controls, the light and the thru box are placed from the right edge.
    const auto c = juce::roundToInt ((float) w * 0.6f);

    inputsBand.setBounds (1, 5, w - 2, 16);
    midiInputLabel.setBounds (0, 24, c, 24);
    chLabelLabel.setBounds (w - 96, 24, 33, 24);
    chLabel.setBounds (w - 72, 24, 48, 24);
    midiIndicator.setBounds (w - 29, 25, 20, 20);
    outputsBand.setBounds (1, 79, w - 2, 16);
    midiOutputLabel.setBounds (0, 97, c, 24);
    midiThruCheck.setBounds (w - 84, 96, 81, 24);

    // The sections keep these heights here, whatever their own update made of them.
    modifiersTab.setBounds (2, 126, w - 4, 80);
    // Each section starts where the one before ends: 126 + 80 = 206, 206 + 80 = 286, and the last
    // ends at 286 + 66 = 352.
    keyZoneTab.setBounds (2, 206, w - 4, 80);
    filterTab.setBounds (2, 286, w - 4, 66);
}

// Takes the height from the last section, 352 + 10 = 362, so resized must have run before. The
// resize this causes settles at once, because no position in resized depends on the height.
void PluginMidiRoutingEditor::fitHeight()
{
    setSize (getWidth(), filterTab.getBottom() + 10);
}

//==============================================================================
int PluginMidiRoutingEditor::countMidiConnections (bool into, bool leaveOutListenBus) const
{
    const auto nodeId = getShownNodeId();
    int count = 0;

    // Going in, the processor is the destination and leaveOutListenBus has no effect. Going out it
    // is the source: one that feeds a synth and the listen bus counts 2, or 1 with the bus left
    // out.
    for (const auto& c : router.getConnections())
        if (c.isMidi() && (into ? c.destNodeId == nodeId
                                : c.sourceNodeId == nodeId && ! (leaveOutListenBus && c.destNodeId == Router::listenBusNodeId)))
            ++count;

    return count;
}

bool PluginMidiRoutingEditor::isMidiConnected (int sourceNodeId, int destNodeId) const
{
    return router.getConnections().contains ({ sourceNodeId, midi, destNodeId, midi });
}

// Ticks mark the connections that exist now. Items carry node ids, apart from "Not Connected" with
// its negative id.
juce::PopupMenu PluginMidiRoutingEditor::createConnectionMenu (bool sources) const
{
    const auto nodeId = getShownNodeId();
    auto& handler = dataModule->getAudioCore().getMidiHandler();
    const MidiDeviceListModel& devices = sources ? (const MidiDeviceListModel&) handler.getInputDevices()
                                                 : (const MidiDeviceListModel&) handler.getOutputDevices();

    juce::PopupMenu menu;
    menu.addItem (notConnectedItem, "Not Connected", true, false);

    for (int row = 0; row < devices.getNumDevices(); ++row)
    {
        // Rows without a device processor and disabled devices get no entry.
        if (auto* device = devices.getDeviceProcessor (row); device != nullptr && device->isEnabled())
        {
            const auto id = device->getId();
            menu.addItem (id, device->getName(), true, sources ? isMidiConnected (id, nodeId) : isMidiConnected (nodeId, id));
        }
    }

    router.fillMidiConnectionMenu (menu, nodeId, sources, nullptr);
    return menu;
}

juce::PopupMenu PluginMidiRoutingEditor::createChannelMenu() const
{
    // Needs a processor, which mouseDown has checked. An empty channel list means all channels, so
    // "All" is ticked for it too.
    const auto channels = processor->getMidiProperties().getMidiChannels();
    juce::PopupMenu menu;
    menu.addItem (allChannelsItem, "All", true, channels.isEmpty() || channels.contains (allChannelsItem));

    // The item id is the channel number itself, 1 to 16, which cannot meet the 99 of "All" or the
    // 0 of a dismissed menu.
    for (int channel = 1; channel <= 16; ++channel)
        menu.addItem (channel, juce::String (channel), true, channels.contains (channel));

    return menu;
}

void PluginMidiRoutingEditor::mouseDown (const juce::MouseEvent& event)
{
    // The panel's own presses arrive here as well; their component is not a label, so the cast
    // gives null and they are ignored.
    auto* chooser = dynamic_cast<juce::Label*> (event.eventComponent);

    if (processor == nullptr || chooser == nullptr || ! chooser->isEnabled())
        return;

    if (chooser == &midiInputLabel)
        showMenu (createConnectionMenu (true), midiInputLabel, &PluginMidiRoutingEditor::inputChosen);
    else if (chooser == &midiOutputLabel)
        showMenu (createConnectionMenu (false), midiOutputLabel, &PluginMidiRoutingEditor::outputChosen);
    else if (chooser == &chLabel)
        showMenu (createChannelMenu(), chLabel, &PluginMidiRoutingEditor::channelChosen);
}

void PluginMidiRoutingEditor::showMenu (juce::PopupMenu menu, juce::Label& chooser,
                                        void (PluginMidiRoutingEditor::*chosen) (int, bool))
{
    // The menu does not block: its answer applies only to the processor it was opened for. Shift or Ctrl
    // count when held as the menu returns, that is when the entry is chosen.
    juce::Component::SafePointer<PluginMidiRoutingEditor> self (this);
    const auto shownId = processor->getUid();

    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&chooser),
                        [self, shownId, chosen] (int result)
    {
        // A dismissed menu comes through with result 0, which each of the three handlers turns
        // away.
        if (self == nullptr || self->processor == nullptr || self->processor->getUid() != shownId)
            return;

        (self.getComponent()->*chosen) (result, isShiftOrCtrl (juce::ModifierKeys::currentModifiers));
    });
}

void PluginMidiRoutingEditor::inputChosen (int result, bool multiSelect)
{
    if (processor == nullptr || result == 0)
        return;

    const auto nodeId = getShownNodeId();

    if (result == notConnectedItem)
    {
        router.clearMidiInputs (nodeId, true);
        return;
    }

    // With two inputs A and B, a plain choice of C gives A, B and C, and a choice of A removes A.
    // With A alone, a plain choice of C leaves only C.
    multiSelect = multiSelect || countMidiConnections (true, false) >= 2;

    if (multiSelect && isMidiConnected (result, nodeId))
    {
        router.removeConnection ({ result, midi, nodeId, midi }, true);
        return;
    }

    // Cleared before the new connection is added; the other way round the clearing would take the
    // new one too.
    if (! multiSelect)
        router.clearMidiInputs (nodeId, false);

    router.addConnection (result, nodeId, midi, midi, true);
}

void PluginMidiRoutingEditor::outputChosen (int result, bool multiSelect)
{
    if (processor == nullptr || result == 0)
        return;

    const auto nodeId = getShownNodeId();

    if (result == notConnectedItem)
    {
        router.clearMidiOutputs (nodeId);
        return;
    }

    // The listen bus is left out of the count, so a processor feeding one synth and the bus still
    // has its output replaced by a plain choice.
    const auto replace = countMidiConnections (false, true) < 2 && ! multiSelect;

    // Only when adding does a choice of a connected destination remove it; a plain replacing
    // choice goes on to connectMidi.
    if (! replace && isMidiConnected (nodeId, result))
    {
        router.removeConnection ({ nodeId, midi, result, midi }, true);
        return;
    }

    router.connectMidi (nodeId, result, replace);
}

void PluginMidiRoutingEditor::channelChosen (int result, bool multiSelect)
{
    if (processor == nullptr || result <= 0)
        return;

    auto& props = processor->getMidiProperties();
    // Raised before the channels change, so the flag is already up when the new selection takes
    // effect.
    props.notesOffPending.exchange (true);
    props.setMidiChannel (result, ! multiSelect, false);

    auto* shown = processor.get();
    // Reported through processorChanged, the callback in which this panel reads the channel text
    // again.
    shown->callListeners ([shown] (vmProcessorListener& l) { l.processorChanged (shown); });
}

//==============================================================================
void PluginMidiRoutingEditor::buttonClicked (juce::Button* button)
{
    if (processor == nullptr)
        return;

    auto& props = processor->getMidiProperties();

    if (button == &midiMuteButton)
    {
        // The button's own state is not read: the processor flips its mute, and the refresh
        // methods copy the result to the button. The thru box differs, having already toggled
        // itself when the click is reported.
        processor->toggleState (VmProcessorBase::midiMuteControl, midiMutePress.asksForExclusive());
    }
    else if (button == &midiThruCheck)
    {
        // Switching off marks the held notes for release at the next block.
        props.setMidiThru (midiThruCheck.getToggleState());
    }
}
