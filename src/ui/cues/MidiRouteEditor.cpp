/*
 * Builds the page, shows a route cue's stored MIDI patch and properties in its controls, and
 * writes the user's choices back into them. Control runs in a loop: a click, menu choice or tab
 * edit changes the cue, the edit is announced, and refreshFromCue() reads everything back, so the
 * controls hold no state of their own. Clicks on the three value labels arrive in mouseDown(),
 * pass through showMenu() and fillMenu(), and end in applyChoice() once the asynchronous menu
 * closes. Item ids double as node ids or channel numbers, which is why filling a menu and applying
 * its result must stay in step.
 */
#include "ui/cues/MidiRouteEditor.h"

#include "app/DataModule.h"
#include "cues/MidiRouteCue.h"
#include "engine/AudioCore.h"
#include "engine/MidiHandler.h"
#include "engine/MidiInputDevice.h"
#include "engine/MidiInputDeviceList.h"
#include "engine/MidiOutputDevice.h"
#include "engine/MidiOutputDeviceList.h"
#include "engine/Router.h"

namespace midirouteeditor
{
    // The channel index that marks a patch connection as MIDI. It is passed for both the source
    // and the destination end of each connection looked up here.
    constexpr int midi = PatchContainer::midiChannel;

    // On Windows and Linux, JUCE reports the Ctrl key as Command, so Ctrl works there as well.
    bool addsOrRemoves (juce::ModifierKeys keys)   { return keys.isShiftDown() || keys.isCommandDown(); }

    void setUpLabel (juce::Label& label, juce::uint32 textColour)
    {
        // The shared style comes first so that the colour given by the caller is the one that
        // stays.
        CueEditorContentBase::styleLabel (label);
        label.setColour (juce::Label::textColourId, juce::Colour (textColour));
    }
}

MidiRouteEditor::MidiRouteEditor (Cue* c, DataModule& dm)
    : PluginCueEditorContentBase (c, dm)
{
    inputsBand.titleLabel.setText ("Inputs", juce::dontSendNotification);
    inputsBand.bandColour = juce::Colour (0xff25a7fc);
    inputsBand.setBounds (1, 49, 234, 16);
    outputsBand.titleLabel.setText ("Outputs", juce::dontSendNotification);
    outputsBand.bandColour = juce::Colour (0xfffca525);
    outputsBand.setBounds (1, 111, 233, 16);

    midirouteeditor::setUpLabel (midiInputLabel, 0xffffffff);
    midirouteeditor::setUpLabel (channelCaption, 0xffa9a9a9);
    channelCaption.setBounds (139, 63, 33, 24);
    midirouteeditor::setUpLabel (channelLabel, 0xffffffff);
    channelLabel.setBounds (163, 63, 48, 24);
    channelLabel.setTooltip ("Click to select incoming midi channel");

    midiMuteButton.setButtonText ("Mute");
    midiMuteButton.setBounds (4, 88, 64, 18);
    midiMuteButton.setTooltip ("Mute MIDI input (See manual for details)");
    midiMuteButton.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xffff097a));

    midirouteeditor::setUpLabel (midiOutputLabel, 0xffffffff);
    midiThruCheck.setName ("midiThruCheck");
    midiThruCheck.setBounds (151, 128, 81, 24);
    midiThruCheck.setColour (juce::ToggleButton::textColourId, juce::Colour (0xffffffff));

    const std::pair<juce::ToggleButton*, const char*> recallButtons[] = { { &recallPatchBtn, "recallPatchBtn" },
                                                                          { &recallModBtn, "recallModBtn" },
                                                                          { &recallFilterBtn, "recallFilterBtn" },
                                                                          { &recallZonesBtn, "recallZonesBtn" },
                                                                          { &recallMuteBtn, "recallMuteBtn" } };
    // The names given at construction are the visible captions, such as "Routing", so each button
    // gets a distinct component name here. The caption itself does not change.
    for (auto [button, name] : recallButtons)
        button->setName (name);

    recallPatchBtn.setBounds (237, 19, 72, 24);
    recallModBtn.setBounds (359, 19, 88, 24);
    recallFilterBtn.setBounds (441, 19, 64, 24);
    recallZonesBtn.setBounds (494, 19, 96, 24);
    recallMuteBtn.setBounds (305, 19, 72, 24);
    styleLabel (recallLabel);
    recallLabel.setBounds (237, 2, 150, 15);

    setUpProcessorChooser (processorBox, processorLabel);
    processorBox.setBounds (3, 19, 228, 24);
    processorBox.addListener (this);
    processorLabel.setBounds (0, 2, 150, 15);

    btnGetSettings.setButtonText ("Get Current Settings");
    btnGetSettings.setBounds (240, 48, 152, 24);
    btnGetSettings.setTooltip ("Get the current settings from the plugin");

    // The order is also the stacking order. midiInputLabel is laid out wide enough to run
    // underneath channelCaption and channelLabel, so these must be added after it to stay in front
    // and receive their own clicks.
    for (juce::Component* child : { (juce::Component*) &inputsBand, (juce::Component*) &outputsBand,
                                    (juce::Component*) &midiInputLabel, (juce::Component*) &channelCaption,
                                    (juce::Component*) &channelLabel, (juce::Component*) &midiMuteButton,
                                    (juce::Component*) &midiOutputLabel, (juce::Component*) &midiThruCheck,
                                    (juce::Component*) &modifiersTab, (juce::Component*) &recallPatchBtn,
                                    (juce::Component*) &recallModBtn, (juce::Component*) &recallFilterBtn,
                                    (juce::Component*) &recallZonesBtn, (juce::Component*) &recallLabel,
                                    (juce::Component*) &processorBox, (juce::Component*) &processorLabel,
                                    (juce::Component*) &btnGetSettings, (juce::Component*) &recallMuteBtn })
    {
        addAndMakeVisible (child);

        // This registers the page with every button in the list, so a new button only needs adding
        // there and a branch in buttonClicked(). processorBox is not a Button and has its listener
        // added separately above.
        if (auto* button = dynamic_cast<juce::Button*> (child))
            button->addListener (this);
    }

    // Labels have no click callback of their own, so the page listens to their mouse events. The
    // false leaves out events from nested children, and mouseDown() tells the labels apart by
    // eventComponent.
    for (auto* label : { &midiInputLabel, &midiOutputLabel, &channelLabel })
        label->addMouseListener (this, false);

    setTestIdsFromNames (*this);
    setSize (600, 400);
    refreshFromCue();
}

MidiRouteEditor::~MidiRouteEditor()
{
    // The tab holds a plain pointer into the cue's properties, which the page does not own, so it
    // is dropped before the page's members are destroyed.
    modifiersTab.midiProperties = nullptr;
}

void MidiRouteEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0x17000000));
    g.setColour (juce::Colours::black);
    g.fillRect (0, 0, 236, 152);
}

void MidiRouteEditor::resized()
{
    // Widths follow the page width: at the initial 600 pixels they come to 360 for the input
    // label, 141 for the output label and 319 for the modifiers tab. The output label therefore
    // ends before midiThruCheck, which starts at 151.
    midiInputLabel.setBounds (0, 63, proportionOfWidth (0.5992f), 24);
    midiOutputLabel.setBounds (0, 129, proportionOfWidth (0.2356f), 24);
    modifiersTab.setBounds (243, 81, proportionOfWidth (0.5314f), 71);
}

void MidiRouteEditor::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // The edit is marked before the base class handles the message. noteChange() ignores sources
    // other than the watched properties, so every message can be passed to it.
    propertiesWatch.noteChange (source);
    CueEditorContentBase::changeListenerCallback (source);
}

// Reads the whole page back from the cue. Values are set with dontSendNotification, because a
// notification would come back through the listeners as if the user had made an edit. It may be
// called as often as needed.
void MidiRouteEditor::refreshFromCue()
{
    auto* c = dynamic_cast<MidiRouteCue*> (cue.get());

    if (c == nullptr)
    {
        // With no route cue to show, the tab must let go of the old properties, and the labels
        // fall back to dashes.
        modifiersTab.midiProperties = nullptr;
        modifiersTab.update();

        for (auto* label : { &midiInputLabel, &midiOutputLabel, &channelLabel })
            label->setText ("--", juce::dontSendNotification);

        return;
    }

    // This has to come before the findProcessor() call below, which looks up the processor by the
    // id selected in this box.
    fillProcessorChooser (processorBox, *c, false);

    auto& props = c->getMidiProps();
    modifiersTab.midiProperties = &props;
    modifiersTab.update();

    // Called at every refresh, but only registers the page if no living cue is being watched yet.
    propertiesWatch.watch (*c);

    const auto processorId = (int) c->getPluginId();
    auto& router = dataModule.getAudioCore().getRouter();
    // The descriptions are built from the cue's own patch, passed as the last argument. The flag
    // selects the side: true for inputs, false for outputs.
    midiInputLabel.setText (router.getConnectionDescription (processorId, true, &c->getMidiPatch()), juce::dontSendNotification);
    midiOutputLabel.setText (router.getConnectionDescription (processorId, false, &c->getMidiPatch()), juce::dontSendNotification);
    channelLabel.setText (props.getMidiChannelsText(), juce::dontSendNotification);

    const auto processor = findProcessor (processorBox.getSelectedId());
    // The enabled state is more than appearance: mouseDown() opens no menu for a disabled label.
    // If the chosen processor cannot be found, the connections can still be read but not changed.
    midiInputLabel.setEnabled (processor != nullptr);
    midiOutputLabel.setEnabled (processor != nullptr);

    if (processor != nullptr)
    {
        const std::pair<juce::Label*, bool> sides[] = { { &midiInputLabel, processor->hasRoutableMidiInput() },
                                                        { &midiOutputLabel, processor->hasRoutableMidiOutput() } };

        // Runs after the texts and enabled states are set, since it overrides both. A processor
        // with MIDI input but no routable output keeps its input description, while the output
        // label reads "Not supported" and stops reacting to clicks.
        for (auto [label, routable] : sides)
        {
            if (! routable)
            {
                label->setText ("Not supported", juce::dontSendNotification);
                label->setEnabled (false);
            }
        }
    }

    midiThruCheck.setToggleState (props.midiThru.load(), juce::dontSendNotification);
    midiMuteButton.setToggleState (props.midiMute.load(), juce::dontSendNotification);
    recallFilterBtn.setToggleState (c->getRecallFilters(), juce::dontSendNotification);
    recallModBtn.setToggleState (c->getRecallModifiers(), juce::dontSendNotification);
    recallPatchBtn.setToggleState (c->getRecallPatch(), juce::dontSendNotification);
    recallZonesBtn.setToggleState (c->getRecallZones(), juce::dontSendNotification);
    recallMuteBtn.setToggleState (c->getRecallMute(), juce::dontSendNotification);
}

// Replaces the cue's stored properties and connections with those the chosen processor has now.
// Does nothing if the cue is not a route cue or the processor cannot be found, so the stored setup
// survives in that case.
void MidiRouteEditor::getCurrentSettings()
{
    auto* c = dynamic_cast<MidiRouteCue*> (cue.get());
    const auto processor = findProcessor (processorBox.getSelectedId());

    if (c == nullptr || processor == nullptr)
        return;

    // The patch is emptied before the router writes into it, so connections stored earlier cannot
    // mix with the present ones.
    c->getMidiPatch().clear();
    c->getMidiProps().copyFrom (processor->getMidiProperties(), true);
    dataModule.getAudioCore().getRouter().getMidiPatchForProcessor ((int) processor->getUid(), c->getMidiPatch());
    // The announcement leaves out the refresh, so the page refreshes itself right after.
    c->announceEditWithoutRefresh();
    refreshFromCue();
}

void MidiRouteEditor::comboBoxChanged (juce::ComboBox* box)
{
    auto* c = dynamic_cast<MidiRouteCue*> (cue.get());

    if (box != &processorBox || c == nullptr)
        return;

    // The stored connections name the previous processor's id as one of their ends, so they are
    // dropped before the new processor is taken.
    c->getMidiPatch().clear();
    takeChosenProcessor (*c, processorBox);
}

void MidiRouteEditor::buttonClicked (juce::Button* button)
{
    auto* c = dynamic_cast<MidiRouteCue*> (cue.get());

    if (c == nullptr)
        return;

    auto& props = c->getMidiProps();

    if (button == &midiMuteButton)
    {
        // This text button does not toggle itself when clicked, so its state is still the old
        // value and is inverted here. If it shows unmuted, false becomes true, and the refresh
        // then lights the button.
        props.midiMute = ! midiMuteButton.getToggleState();
        c->announceEditWithoutRefresh();
        refreshFromCue();
    }
    else if (button == &midiThruCheck)
    {
        // A ToggleButton has already flipped by the time this is called, so its state is the new
        // value and is stored as it is. The recall switches below work the same way.
        props.midiThru = midiThruCheck.getToggleState();
        c->announceEditWithoutRefresh();
    }
    else if (button == &recallPatchBtn)   c->setRecallPatch (recallPatchBtn.getToggleState());
    else if (button == &recallModBtn)     c->setRecallModifiers (recallModBtn.getToggleState());
    else if (button == &recallFilterBtn)  c->setRecallFilters (recallFilterBtn.getToggleState());
    else if (button == &recallZonesBtn)   c->setRecallZones (recallZonesBtn.getToggleState());
    else if (button == &recallMuteBtn)    c->setRecallMute (recallMuteBtn.getToggleState());
    else if (button == &btnGetSettings)   getCurrentSettings();
}

//==============================================================================
void MidiRouteEditor::mouseDown (const juce::MouseEvent& e)
{
    auto* c = dynamic_cast<MidiRouteCue*> (cue.get());

    // A plug-in id of 0 means that no processor is stored, so there is nothing to connect and even
    // the channel menu stays closed.
    if (c == nullptr || c->getPluginId() == 0 || e.eventComponent == nullptr || ! e.eventComponent->isEnabled())
        return;

    if (e.eventComponent == &midiInputLabel)        showMenu (MenuKind::input, midiInputLabel);
    else if (e.eventComponent == &midiOutputLabel)  showMenu (MenuKind::output, midiOutputLabel);
    else if (e.eventComponent == &channelLabel)     showMenu (MenuKind::channel, channelLabel);
}

// Opens the menu for one label and returns at once; the choice is applied later in the callback.
// The cue is not checked again here, so callers must have made sure that the page shows a
// MidiRouteCue, as mouseDown() does.
void MidiRouteEditor::showMenu (MenuKind kind, juce::Label& label)
{
    auto* c = dynamic_cast<MidiRouteCue*> (cue.get());
    juce::PopupMenu menu;
    fillMenu (menu, kind, *c);

    // Both references are weak because the callback can run after either object has been deleted.
    juce::WeakReference<MidiRouteEditor> page (this);
    juce::WeakReference<Cue> target (c);

    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&label), [page, target, kind] (int result)
    {
        // The page or its cue may have gone while the menu was open.
        auto* routeCue = dynamic_cast<MidiRouteCue*> (target.get());

        // The page must also still show the cue the menu was filled from. A result of 0 means the
        // menu was dismissed, which is why no item may use 0 as its id.
        if (page == nullptr || routeCue == nullptr || page->cue.get() != routeCue || result == 0)
            return;

        // Only the keys held as the choice is made count: Shift or Command makes it add or remove.
        const auto exclusive = ! midirouteeditor::addsOrRemoves (juce::ModifierKeys::currentModifiers);
        page->applyChoice (kind, result, exclusive, *routeCue);
    });
}

// Fills the menu from the cue's stored patch or channels, so the ticks show what the cue holds.
// The item ids are the values applyChoice() receives as its result.
void MidiRouteEditor::fillMenu (juce::PopupMenu& menu, MenuKind kind, MidiRouteCue& c)
{
    using namespace midirouteeditor;
    const auto p = (juce::uint32) c.getPluginId();
    const auto& patch = c.getMidiPatch();

    if (kind == MenuKind::channel)
    {
        const auto channels = c.getMidiProps().getMidiChannels();
        // An empty channel set counts as all channels, so "All" is ticked for it too.
        menu.addItem (VmProcessorBase::MidiProperties::allChannels, "All", true,
                      channels.isEmpty() || channels.contains (VmProcessorBase::MidiProperties::allChannels));

        for (int channel = 1; channel <= 16; ++channel)
            menu.addItem (channel, juce::String (channel), true, channels.contains (channel));

        return;
    }

    // A negative id cannot collide with the device and node ids, and applyChoice() takes any
    // negative result as a request to disconnect.
    menu.addItem (-1, "Not Connected");
    auto& midiHandler = dataModule.getAudioCore().getMidiHandler();

    if (kind == MenuKind::input)
    {
        // Connections run from source to destination: here the device is the source and the
        // processor the destination, and for outputs below the reverse. Disabled devices are left
        // out, even if the patch still holds a connection to them.
        for (auto& device : midiHandler.getInputDevices().getDevices())
            if (device->isEnabled())
                menu.addItem (device->getId(), device->getName(), true,
                              patch.containsConnection ((juce::uint32) device->getId(), midi, p, midi));
    }
    else
    {
        for (auto& device : midiHandler.getOutputDevices().getDevices())
            if (device->isEnabled())
                menu.addItem (device->getId(), device->getName(), true,
                              patch.containsConnection (p, midi, (juce::uint32) device->getId(), midi));
    }

    dataModule.getAudioCore().getRouter().fillMidiConnectionMenu (menu, (int) p, kind == MenuKind::input, &patch);
}

// Writes one menu choice into the cue. A negative result disconnects that side whatever keys are
// held; otherwise the result is the id of the node at the other end.
void MidiRouteEditor::applyChoice (MenuKind kind, int result, bool exclusive, MidiRouteCue& c)
{
    using namespace midirouteeditor;
    const auto p = (juce::uint32) c.getPluginId();
    // For a negative result this wraps to a huge number, so r may only be used in the branches
    // where result is not negative.
    const auto r = (juce::uint32) result;
    auto& patch = c.getMidiPatch();

    switch (kind)
    {
        case MenuKind::channel:
            // The properties' change message marks the edit and refreshes the page.
            c.getMidiProps().setMidiChannel (result, exclusive, true);
            return;

        case MenuKind::input:
            if (result < 0)
            {
                // An input can have several sources, so connections are removed until none is
                // counted. The output side needs one call, because its connections hang from a
                // single output entry.
                while (patch.countConnectionsTo (p, midi) > 0)
                    patch.removeConnectionTo (p, midi, false);
            }
            else
            {
                // A plain choice replaces only while there is at most one connection. With A
                // connected, choosing B leaves only B. With A and B connected, choosing C gives
                // all three and choosing A leaves B, so a plain click cannot wipe out a multiple
                // connection.
                const auto replace = exclusive && patch.countConnectionsTo (p, midi) < 2;

                // When replacing, choosing the item already connected connects it again instead of
                // removing it. Without replacing, the choice switches that one connection on or
                // off.
                if (replace || ! patch.containsConnection (r, midi, p, midi))
                    patch.connectMidiExclusiveInput (r, p, replace);
                else
                    patch.removeMidiConnection (r, p);
            }
            break;

        case MenuKind::output:
            if (result < 0)
            {
                patch.removeOutput (p, midi, false);
            }
            else
            {
                auto* output = patch.findOutput (p, midi);
                // The same rule as for inputs, counted on the output's points. No output entry
                // means nothing is connected yet, which also allows replacing.
                const auto replace = exclusive && (output == nullptr || output->points.size() < 2);

                if (replace || ! patch.containsConnection (p, midi, r, midi))
                    patch.connectMidiExclusiveOutput (p, r, replace);
                else
                    patch.removeMidiConnection (p, r);
            }
            break;
    }

    // Reached by connection choices only, since the channel case has returned. The patch is a
    // plain edit here, so it is announced and shown explicitly.
    c.announceEditWithoutRefresh();
    refreshFromCue();
}
