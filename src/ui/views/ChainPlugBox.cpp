/*
 * Draws and runs one tile of a chain strip, bound to at most one plug-in through a weak reference.
 * setPlugin() moves the listener registrations and meters to the new plug-in, then calls the same
 * callbacks that later broadcasts reach, so binding and updating share one path. Clicks go out to
 * the plug-in or the window manager, and the widgets are set again from the plug-in's own state
 * when it reports a change. The weak reference can turn null by itself, so the callbacks test
 * getPlugin() before they call helpers that use it unchecked.
 */
#include "ui/views/ChainPlugBox.h"
#include "ui/look/ShowLabelText.h"

#include "app/AppGlobals.h"
#include "app/DataModule.h"
#include "app/Project.h"
#include "app/ProjectManager.h"
#include "app/SettingsKeys.h"
#include "processors/PluginDatabaseController.h"
#include "processors/ProcessorChain.h"
#include "ui/plugins/PluginOptionsMenu.h"
#include "ui/plugins/PluginWindowManager.h"
#include "ui/views/ChainViewButtons.h"

namespace
{
    using Icon = ChainViewButtons::Icon;

    const juce::Colour plugBoxColour (0xff363636);
    const juce::Colour plugOutlineColour (0xff29aae1);

    /** The small warning sign of a plug-in that did not take its chain's channel layout. */
    std::unique_ptr<juce::Drawable> createWarningImage()
    {
        juce::Path sign;
        sign.addTriangle (7.5f, 0.0f, 15.0f, 15.0f, 0.0f, 15.0f);
        sign.addRectangle (6.75f, 4.5f, 1.5f, 6.0f);
        sign.addRectangle (6.75f, 12.0f, 1.5f, 1.5f);
        // Even-odd filling turns the parts that overlap the triangle into holes: the bar (y 4.5 to
        // 10.5) and the dot (y 12 to 13.5) are cut out as an exclamation mark. With non-zero
        // winding they could vanish into the solid triangle.
        sign.setUsingNonZeroWinding (false);

        auto drawable = std::make_unique<juce::DrawablePath>();
        drawable->setPath (sign);
        drawable->setFill (juce::Colour (0xffffc400));
        return drawable;
    }

    // Falls back to false while there is no settings object, so a box can be built and bound
    // without one.
    bool readShowSnapshotNames()
    {
        return appSettings != nullptr && appSettings->getBoolValue (SettingsKeys::showSnapshotNamesInChain, SettingsDefaults::showSnapshotNamesInChain);
    }
}

ChainPlugBox::ChainPlugBox (PluginWindowManager& windows)
    : windowManager (windows),
      warningImage (createWarningImage()),
      nameLabel (std::make_unique<PassMouseLabel> ("plugNameLabel", "Plugin Name")),
      typeLabel (std::make_unique<juce::Label> ("typeLabel", "Plugin Type 1.0"))
{
    ChainViewButtons::tag (*nameLabel, "plugNameLabel");
    nameLabel->passToGrandParent = false;
    nameLabel->setTooltip ("Double click to change name of plugin");
    nameLabel->setFont (juce::Font (17.0f, juce::Font::plain).withTypefaceStyle ("Regular"));
    nameLabel->setJustificationType (juce::Justification::topLeft);
    // Editing starts on a double click only, and losing the focus keeps the typed text. A double
    // click on the name therefore renames, while one on the bare tile toggles the plug-in's
    // window.
    nameLabel->setEditable (false, true, false);
    nameLabel->setColour (juce::Label::textColourId, juce::Colours::white);
    nameLabel->setColour (juce::TextEditor::textColourId, juce::Colours::white);
    nameLabel->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xc2252525));
    nameLabel->setColour (juce::TextEditor::highlightColourId, juce::Colour (0xffd7d7d7));
    nameLabel->addListener (this);
    addAndMakeVisible (*nameLabel);

    ChainViewButtons::tag (*typeLabel, "typeLabel");
    typeLabel->setFont (juce::Font (11.0f, juce::Font::plain).withTypefaceStyle ("Regular"));
    typeLabel->setJustificationType (juce::Justification::centredLeft);
    typeLabel->setEditable (false, false, false);
    // The label lets the mouse through to what lies beneath, so a press on the info line still
    // selects or drags the tile.
    typeLabel->setInterceptsMouseClicks (false, false);
    typeLabel->setColour (juce::Label::textColourId, juce::Colour (0xffdfdfdf));
    typeLabel->setColour (juce::TextEditor::textColourId, juce::Colours::black);
    typeLabel->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
    addAndMakeVisible (*typeLabel);

    using State = ProcessorStateButtonSpecs::State;
    // Only a starting place shared by all the buttons; resized() gives each its own x, counted
    // from the right edge.
    const juce::Rectangle<int> slot (0, 29, 24, 24);

    auto make = [this, slot] (const char* name, State state, Icon icon, std::optional<Icon> toggledIcon)
    {
        return ChainViewButtons::createStateButton (*this, *this, name, ProcessorStateButtonSpecs::get (state), slot, icon, toggledIcon);
    };

    powerButton = make ("Power", State::power, Icon::power, std::nullopt);
    bypassButton = make ("Bypass", State::bypass, Icon::bypass, Icon::bypass);
    audioMuteButton = make ("Mute Audio", State::audioMute, Icon::mute, Icon::mute);
    midiMuteButton = make ("Mute Midi", State::midiMute, Icon::midiMute, Icon::midiMute);
    // Has to follow the creation of the button it is given. buttonClicked() asks it whether the
    // press wanted an exclusive MIDI mute.
    midiMutePress = std::make_unique<PressModifiers> (*midiMuteButton);
    isolateButton = make ("Isolate", State::isolate, Icon::isolate, std::nullopt);
    viewButton = make ("ViewPluginButton", State::view, Icon::eye, Icon::eyeOn);
    listenButton = ChainViewButtons::createStateButton (*this, *this, "Listen to this plugin on the Listen Bus", "listenButton", slot,
                                                        Icon::listen, std::nullopt, juce::Colour (ChainViewButtons::alertColour),
                                                        "Listen to the output of this plugin on the Listen Bus");
    optionsButton = make ("Options", State::options, Icon::cog, std::nullopt);

    snapshotLabel.setJustificationType (juce::Justification::centred);
    snapshotLabel.setFont (juce::Font (16.0f, juce::Font::bold));
    snapshotLabel.setColour (juce::Label::backgroundColourId, juce::Colour (0x99000000));
    snapshotLabel.setInterceptsMouseClicks (false, false);
    // Added hidden: refreshSnapshotLabel() shows it only when there is an active snapshot and the
    // setting is on.
    addChildComponent (snapshotLabel);

    ChainViewButtons::tag (inputMeter, "inputMeter");
    ChainViewButtons::tag (outputMeter, "outputMeter");
    addChildComponent (inputMeter);
    addChildComponent (outputMeter);

    windowManager.addChangeListener (this);
    windowManager.getSelection().addChangeListener (this);

    if (appSettings != nullptr)
        appSettings->addChangeListener (this);

    // Must stay behind the creation of the buttons and labels: setSize() calls resized() at once,
    // and that dereferences every one of them.
    setSize (188, 100);
}

// The window manager is held by plain reference and used here, so it has to outlive the box.
ChainPlugBox::~ChainPlugBox()
{
    unbindPlugin();
    windowManager.removeChangeListener (this);
    windowManager.getSelection().removeChangeListener (this);

    if (appSettings != nullptr)
        appSettings->removeChangeListener (this);
}

// Reads the modifiers at the moment of the call, not those of the press that began the drag.
// itemDropped() calls it at the drop, so a key pressed or released on the way still counts.
bool ChainPlugBox::isCopyDrop()
{
    const auto mods = juce::ModifierKeys::currentModifiers;
    return mods.isCtrlDown() || mods.isAltDown() || mods.isCommandDown();
}

//==============================================================================
void ChainPlugBox::unbindPlugin()
{
    // When the plug-in has already been deleted the weak reference gives null, and there is
    // nothing left to unregister from; the meters below are still detached.
    if (auto* shown = getPlugin())
    {
        shown->removeListener (this);
        shown->getSnapshotList().removeChangeListener (this);
    }

    plugin = nullptr;
    inputMeter.setSource (nullptr);
    outputMeter.setSource (nullptr);
}

void ChainPlugBox::attachMeters()
{
    // Setting the source again picks up a changed channel count.
    inputMeter.setSource (getPlugin());
    outputMeter.setSource (getPlugin());
}

void ChainPlugBox::setPlugin (PluginContainer* newPlugin)
{
    // Binding the same plug-in again is a no-op, which avoids a second registration and a reload
    // of the image. Null is let through even if the reference is already null, because the plug-in
    // may have died by itself and the meters and thumbnail still need clearing.
    if (newPlugin == getPlugin() && newPlugin != nullptr)
        return;

    unbindPlugin();
    // Set before the calls below, since attachMeters(), resized() and loadThumbnail() read the
    // plug-in back through getPlugin().
    plugin = newPlugin;
    // loadThumbnail() leaves the image alone when there is no hosted instance or no file, so
    // without this the previous plug-in's picture would stay.
    thumbnail = {};

    if (newPlugin == nullptr)
        return;

    newPlugin->addListener (this);
    newPlugin->getSnapshotList().addChangeListener (this);
    attachMeters();
    resized();
    loadThumbnail();
    processorChanged (newPlugin);
    // A null source stands for "just bound": it reads the snapshot name setting and fills the
    // snapshot label.
    changeListenerCallback (nullptr);
    repaint();
}

// Needs a bound plug-in. A plug-in without a hosted instance, or without an image file on disk,
// simply has no thumbnail.
void ChainPlugBox::loadThumbnail()
{
    auto* instance = getPlugin()->getHostedInstance();

    if (instance == nullptr)
        return;

    const auto file = PluginDatabaseController::getThumbnailFileForPlugin (instance->getPluginDescription());

    if (file.getFullPathName().isNotEmpty() && file.existsAsFile())
        thumbnail = juce::ImageFileFormat::loadFrom (file);
}

//==============================================================================
void ChainPlugBox::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();

    nameLabel->setBounds (0, 0, w, 20);
    // Covers the lowest 4 pixels of the name label (16 to 20). As it takes no mouse clicks, the
    // name can still be double-clicked there.
    typeLabel->setBounds (0, 16, w, 10);

    IconButton* buttons[] = { powerButton.get(), bypassButton.get(), audioMuteButton.get(), midiMuteButton.get(),
                              isolateButton.get(), viewButton.get(), listenButton.get(), optionsButton.get() };
    // Distances of the left edges from the right side, paired by position with the array above, so
    // both lists must change together. At the initial width of 188, power lands at 188 - 186 = 2
    // and options at 188 - 25 = 163. The step of 23 makes neighbours of width 24 share one pixel
    // column.
    const int offsets[] = { 186, 163, 140, 117, 94, 71, 48, 25 };

    for (size_t i = 0; i < std::size (buttons); ++i)
        buttons[i]->setBounds (w - offsets[i], 29, 24, 24);

    auto* shown = getPlugin();

    if (shown == nullptr)
        return;

    // More than four channels get a meter twice as wide.
    const auto ins = shown->getTotalNumInputChannels();
    const auto outs = shown->getTotalNumOutputChannels();
    // With the buttons at 29 and 24 high this is 54; at a height of 100 the meters are then 100 -
    // 54 - 2 = 44 high.
    const auto y = isolateButton->getBottom() + 1;

    if (ins > 0 || outs > 0)
    {
        inputMeter.setBounds (2, y, ins < 5 ? 24 : 48, h - y - 2);
        outputMeter.setBounds (outs < 5 ? juce::Rectangle<int> (w - 26, y, 24, h - y - 2)
                                        : juce::Rectangle<int> (w - 50, y, 48, h - y - 2));
    }

    // Fills the gap between the meters and ends where the output meter begins. At width 188 with
    // two narrow meters: x 25, width 188 - 99 + 24 + 24 = 137, right edge 162 = w - 26. With two
    // wide ones: x 49, width 89, right edge 138 = w - 50.
    snapshotLabel.setBounds (ins < 5 ? 25 : 49, y, w - 99 + (outs < 5 ? 24 : 0) + (ins < 5 ? 24 : 0), h - y - 1);
}

void ChainPlugBox::paint (juce::Graphics& g)
{
    auto* shown = getPlugin();

    if (shown == nullptr)
    {
        g.fillAll (plugBoxColour);
        return;
    }

    const auto missing = shown->getMissingPluginFlag() != 0;
    auto colour = missing ? juce::Colour (ChainViewButtons::alertColour).darker (0.4f) : plugBoxColour;

    if (shown->isSelected())
        colour = colour.brighter (0.19f);

    g.fillAll (colour);

    const auto w = getWidth();
    const auto h = getHeight();

    // Thumbnail and snapshot name share the same area, so the setting that allows the name
    // suppresses the image, even when no snapshot is active.
    if (thumbnail.isValid() && ! showSnapshotName)
        g.drawImageWithin (thumbnail, 26, 55, w - 52, h - 58, juce::RectanglePlacement::centred);

    if (missing)
    {
        g.setColour (juce::Colours::black);
        g.setFont (40.0f);
        g.drawText ("!", juce::Rectangle<int> (0, 61, w, 64), juce::Justification::centredTop, true);
    }

    if (shown->isSelected())
    {
        g.setColour (plugOutlineColour);
        g.drawRect (getLocalBounds(), 1);
    }

    if (shown->busLayoutUnsupported)
        warningImage->drawWithin (g, juce::Rectangle<float> ((float) w - 20.0f, 2.0f, 15.0f, 15.0f),
                                  juce::RectanglePlacement::stretchToFit, 1.0f);
}

//==============================================================================
void ChainPlugBox::processorChanged (VmProcessorBase*)
{
    // The argument is ignored and the bound plug-in read instead, so setPlugin() and the plug-in's
    // own notification give the same result.
    auto* shown = getPlugin();

    if (shown == nullptr)
        return;

    showLabelText (*nameLabel, shown->getName());
    typeLabel->setText (shown->getInfoText(), juce::dontSendNotification);
    // None of these states may send a notification: it would arrive in buttonClicked() as a click
    // and toggle the plug-in again.
    powerButton->setToggleState (shown->isProcessingEnabled(), juce::dontSendNotification);
    bypassButton->setToggleState (shown->isBypassed(), juce::dontSendNotification);
    audioMuteButton->setToggleState (shown->isAudioMuted(), juce::dontSendNotification);
    midiMuteButton->setToggleState (shown->isMidiMuted(), juce::dontSendNotification);
    isolateButton->setToggleState (shown->isIsolated(), juce::dontSendNotification);
    listenButton->setToggleState (shown->isListened(), juce::dontSendNotification);
    refreshViewButton();
}

// The channel counts decide the widths of the meters and of the snapshot label, so the layout is
// redone along with the meter sources.
void ChainPlugBox::processorChannelsChanged (VmProcessorBase*)
{
    if (getPlugin() == nullptr)
        return;

    attachMeters();
    resized();
    repaint();
}

// Needs a bound plug-in. The button is lit only if the current view set has an item for the
// plug-in's uid and that item has a window; with no current set it is off.
void ChainPlugBox::refreshViewButton()
{
    auto* set = windowManager.getCurrentViewSet();
    auto* item = set != nullptr ? set->findItem (getPlugin()->getUid()) : nullptr;
    viewButton->setToggleState (item != nullptr && item->hasWindow(), juce::dontSendNotification);
}

void ChainPlugBox::refreshSnapshotLabel()
{
    if (auto* active = getPlugin()->getSnapshotList().getActiveSnapshot())
    {
        snapshotLabel.setText (active->name, juce::dontSendNotification);
        snapshotLabel.setVisible (showSnapshotName);
    }
    else
    {
        snapshotLabel.setText ({}, juce::dontSendNotification);
        snapshotLabel.setVisible (false);
    }
}

void ChainPlugBox::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    auto* shown = getPlugin();

    if (shown == nullptr)
        return;

    // The null test matters beyond safety of the read: setPlugin() passes a null source, which
    // would equal a null appSettings and take this branch instead of the snapshot one at the end.
    if (appSettings != nullptr && source == appSettings)
    {
        const auto show = readShowSnapshotNames();

        // The settings object broadcasts for other keys as well, so the value is compared and the
        // tile repainted only on a real change. The repaint is needed because paint() drops or
        // restores the thumbnail by this flag.
        if (show != showSnapshotName)
        {
            showSnapshotName = show;
            snapshotLabel.setVisible (show);
            repaint();
        }
    }
    else if (source == &windowManager)
    {
        refreshViewButton();
    }
    else if (source == &windowManager.getSelection())
    {
        repaint();
    }
    else if (source == nullptr || source == &shown->getSnapshotList())
    {
        // With no source the strip has just bound the box to its plug-in: the setting is read here as
        // well as at its change message, since a box made while it is on (at the start, or for a plug-in
        // added meanwhile) would otherwise show its thumbnail and no snapshot name until the next change.
        if (source == nullptr)
            showSnapshotName = readShowSnapshotNames();

        refreshSnapshotLabel();
    }
}

void ChainPlugBox::labelTextChanged (juce::Label* label)
{
    if (auto* shown = getPlugin(); shown != nullptr && label == nameLabel.get())
        shown->setName (nameLabel->getText(), true);
}

void ChainPlugBox::editorHidden (juce::Label* label, juce::TextEditor&)
{
    if (label == nameLabel.get())
        showLabelTextOnceEdited (*nameLabel, [this]
        {
            // Looked up when the function runs rather than captured, as the plug-in may be gone by
            // then; the label's present text is the fallback.
            auto* shown = getPlugin();
            return shown != nullptr ? shown->getName() : nameLabel->getText();
        });
}

//==============================================================================
void ChainPlugBox::mouseDown (const juce::MouseEvent& e)
{
    auto* shown = getPlugin();

    if (shown == nullptr)
        return;

    // Selecting comes before the menu test, so a right click selects the plug-in too.
    windowManager.getSelection().selectOnly (shown->getUid());

    // A pop-up-menu click: the right button, or Ctrl with the left one. Ctrl copies only when it is held
    // at the drop.
    pressOpenedMenu = e.mods.isRightButtonDown() || (e.mods.isLeftButtonDown() && e.mods.isCtrlDown());

    if (pressOpenedMenu)
        PluginOptionsMenu (shown->getDataModule(), shown->getUid()).show (*this);
}

void ChainPlugBox::mouseDrag (const juce::MouseEvent& e)
{
    // The menu does not wait for the press to end: a drag from that press would run under the open
    // menu, and its release could pick one of the menu's items.
    if (getPlugin() == nullptr || isDragAndDropActive() || pressOpenedMenu || ! e.mods.isLeftButtonDown())
        return;

    // mouseDrag() comes repeatedly during one gesture; once this has started a drag, the
    // isDragAndDropActive() test above stops a second start. Movement under 21 pixels remains a
    // click.
    if (e.getDistanceFromDragStart() >= dragThreshold)
        startDragging (dragDescription, this, juce::ScaledImage(), true);
}

void ChainPlugBox::mouseDoubleClick (const juce::MouseEvent&)
{
    togglePluginWindow();
}

void ChainPlugBox::togglePluginWindow()
{
    if (auto* shown = getPlugin())
        windowManager.togglePluginWindow (shown->getUid());
}

// Needs a bound plug-in; buttonClicked() has tested it before asking.
bool ChainPlugBox::isSoloInPlaceMode() const
{
    return getPlugin()->getDataModule().getProjectManager().getProject().useSIPmode;
}

void ChainPlugBox::buttonClicked (juce::Button* button)
{
    auto* shown = getPlugin();

    if (shown == nullptr)
        return;

    if (button == powerButton.get())
        shown->toggleState (VmProcessorBase::enableProcessingControl);
    else if (button == bypassButton.get())
        shown->toggleState (VmProcessorBase::bypassProcessingControl);
    else if (button == audioMuteButton.get())
        shown->toggleState (VmProcessorBase::audioMuteControl);
    else if (button == midiMuteButton.get())
        shown->toggleState (VmProcessorBase::midiMuteControl, midiMutePress->asksForExclusive());
    else if (button == isolateButton.get())
        shown->toggleState (VmProcessorBase::isolateControl);
    else if (button == viewButton.get())
        togglePluginWindow();
    else if (button == optionsButton.get())
        PluginOptionsMenu (shown->getDataModule(), shown->getUid()).show (*this);
    else if (button == listenButton.get() && ! isSoloInPlaceMode())
        shown->setSolo (! shown->isSoloed(), true);
}

//==============================================================================
bool ChainPlugBox::isInterestedInDragSource (const SourceDetails& details)
{
    // Tiles of other chains pass this test as well; itemDropped() turns them away by comparing the
    // parent chains.
    return details.description.toString() == dragDescription && details.sourceComponent.get() != this;
}

void ChainPlugBox::itemDropped (const SourceDetails& details)
{
    auto dragged = findDraggedPlugin (details);
    auto* target = getPlugin();
    auto* chain = target != nullptr ? target->getParentChain() : nullptr;

    if (dragged == nullptr || chain == nullptr || dragged->getParentChain() != chain)
        return;

    // The tile's plug-in is always in its chain; 0 keeps a stale tile harmless.
    int index = 0;

    for (int i = 0; i < chain->getNumProcessors(); ++i)
        if (chain->getProcessors()[i].get() == target)
            index = i;

    // The dragged plug-in is handed over with the index of the tile it was dropped on: in a chain
    // A, B, C, dropping A on C passes 2. The shared pointer keeps the plug-in alive during the
    // call.
    chain->moveProcessor (index, dragged, isCopyDrop());
}

std::shared_ptr<PluginContainer> ChainPlugBox::findDraggedPlugin (const SourceDetails& details)
{
    // The source component is a weak reference, so a tile deleted during the drag gives null here
    // and the drop finds nothing.
    auto* box = dynamic_cast<ChainPlugBox*> (details.sourceComponent.get());

    if (details.description.toString() != dragDescription || box == nullptr || box->getPlugin() == nullptr)
        return {};

    auto* dragged = box->getPlugin();
    auto* chain = dragged->getParentChain();

    // The tile has only a raw pointer, so the chain's list is searched for the shared pointer that
    // owns the same object.
    if (chain != nullptr)
        for (auto& each : chain->getProcessors())
            if (each.get() == dragged)
                return each;

    return {};
}
