/*
 * Edits the settings of a chain in a dialog, working on its own copy that reaches the caller only
 * when confirm() passes it to the callback. Bus changes go first into workingLayout, where input
 * bus 0 is the main bus and input bus 1 the side chain, and copyWorkingLayout() then carries them
 * into the settings. The two layout menus are rebuilt from workingLayout after each choice, so
 * they show what is stored. Name, colour and the mute option are written straight into the
 * settings by their listeners.
 */
#include "ui/views/ChainSettingsComp.h"

#include "ui/shell/ColourPalettePicker.h"
#include "ui/shell/DialogHelpers.h"

namespace
{
    constexpr int maxLayoutChannels = 64;

    void setUpLabel (juce::Component& parent, juce::Label& label, juce::Font font, juce::Rectangle<int> bounds)
    {
        label.setFont (font);
        label.setJustificationType (juce::Justification::centredLeft);
        label.setColour (juce::Label::textColourId, juce::Colours::black);
        label.setBounds (bounds);
        addDialogChild (parent, label);
    }

    const juce::Font captionFont (15.0f, juce::Font::bold);
    const juce::Font busFont (13.0f, juce::Font::plain);

    /** The sub-menu a channel set's description files it under; empty for the top level. */
    juce::String getLayoutGroup (const juce::String& description)
    {
        // The tests run from first to last and are case-sensitive. "LCRS" contains "RS" and goes
        // under Surround, while "Stereo" matches nothing and stays at the top level. The returned
        // names must equal those in updateBuslayoutComboBox(), which looks them up.
        if (description.contains ("Ambisonics"))
            return "Ambisonic";

        if (description.contains ("Discrete"))
            return "Discreet channels";

        for (auto* word : { "Surround", "Quad", "Hex", "Octa", "Penta", "RS" })
            if (description.contains (word))
                return "Surround";

        return {};
    }

    // A layout without buses gives an empty channel set, so callers need no test of their own.
    juce::AudioChannelSet firstBus (const juce::Array<juce::AudioChannelSet>& buses)
    {
        return buses.isEmpty() ? juce::AudioChannelSet() : buses.getReference (0);
    }
}

ChainSettingsComp::ChainSettingsComp (ProcessorChain::ChainSettings settingsToEdit, DataModule* dataModule, bool isNewChain, Callback callback)
    : settings (std::move (settingsToEdit)),
      workingLayout (settings.busLayout),
      multiChainSelector (dataModule),
      onApply (std::move (callback))
{
    setComponentID ("ChainSettingsComp");

    nameEditor.setTooltip ("The name of this chain (e.g. \"Drums\")");
    addDialogChild (*this, nameEditor);
    setUpLabel (*this, labelName, captionFont, { 0, 3, 150, 20 });

    comboMainInput.setTooltip ("Set the input configuration for this chain");
    comboMainInput.setTextWhenNothingSelected ("Mono");
    comboMainInput.setBounds (4, 119, 141, 24);
    addDialogChild (*this, comboMainInput);

    setUpLabel (*this, labelCfg, captionFont, { 2, 59, 150, 20 });

    okCancelButtons.setName ("okCancelButtons");
    addDialogChild (*this, okCancelButtons);

    colorArea.setBounds (210, 24, 162, 24);
    addDialogChild (*this, colorArea);
    setUpLabel (*this, labelColor, captionFont, { 205, 3, 150, 20 });

    multiChainSelector.setName ("multiChainSelector");
    addDialogChild (*this, multiChainSelector);

    setUpLabel (*this, lblInputs, busFont, { 1, 101, 167, 18 });
    setUpLabel (*this, lblOutputs, busFont, { 215, 101, 167, 18 });
    setUpLabel (*this, lblMainBus, captionFont, { 1, 79, 150, 24 });

    comboMainOutput.setTooltip ("Set the number of inputs and outputs for this chain");
    comboMainOutput.setTextWhenNothingSelected ("Mono");
    comboMainOutput.setTextWhenNoChoicesAvailable ("(no choices)");
    comboMainOutput.setBounds (219, 119, 142, 24);
    addDialogChild (*this, comboMainOutput);

    mainBusLink.setName ("mainBusLink");
    // Linked from the start, so a chosen input layout is also applied to the output until the user
    // switches this off.
    mainBusLink.setToggleState (true, juce::dontSendNotification);
    mainBusLink.setBounds (158, 121, 52, 24);
    addDialogChild (*this, mainBusLink, this);

    sideChainSilder.setTooltip ("Number of channels in the side chain bus. 0 = no side chain");
    sideChainSilder.setRange (0.0, 32.0, 1.0);
    sideChainSilder.setSliderStyle (juce::Slider::IncDecButtons);
    sideChainSilder.setTextBoxStyle (juce::Slider::TextBoxLeft, false, 50, 20);
    sideChainSilder.setBounds (4, 184, 163, 24);
    addDialogChild (*this, sideChainSilder);

    setUpLabel (*this, lblSideChain, captionFont, { 1, 163, 170, 24 });

    preMuteBtn.setName ("preMuteBtn");
    preMuteBtn.setTooltip ("When enabled, the mute button affects the input signal. To keep reverb tails.");
    preMuteBtn.setBounds (4, 229, 193, 24);
    addDialogChild (*this, preMuteBtn, this);

    comboMainInput.addListener (this);
    comboMainOutput.addListener (this);
    sideChainSilder.addListener (this);

    // A tab behind the "main bus" caption that widens through a curve into the strip behind the
    // two layout boxes, which lie at y 119 to 143 inside its 98 to 148.
    backgroundShape.startNewSubPath (2.0f, 82.0f);
    backgroundShape.lineTo (131.0f, 82.0f);
    backgroundShape.quadraticTo (135.0f, 95.0f, 151.0f, 98.0f);
    backgroundShape.lineTo (399.0f, 97.0f);
    backgroundShape.lineTo (399.0f, 148.0f);
    backgroundShape.lineTo (2.0f, 148.0f);
    backgroundShape.closeSubPath();

    // confirm() uses this visibility as its sign that the dialog is for a new chain.
    multiChainSelector.setVisible (isNewChain);
    nameEditor.addListener (this);
    colorArea.addMouseListener (this, false);
    nameEditor.setText (settings.name, false);

    // The side chain is input bus 1; without one the slider shows 0. The value is set silently
    // because sliderValueChanged() would replace the bus: a stereo side chain would turn into two
    // discrete channels just by opening the dialog.
    sideChainSilder.setValue (workingLayout.inputBuses.size() > 1 ? workingLayout.inputBuses.getReference (1).size() : 0,
                              juce::dontSendNotification);
    preMuteBtn.setToggleState (settings.muteAffectsInput, juce::dontSendNotification);
    setSize (400, 430);
    updateBuslayoutComboBox (true);
    updateBuslayoutComboBox (false);
}

ChainSettingsComp::~ChainSettingsComp()
{
    comboMainInput.removeListener (this);
    comboMainOutput.removeListener (this);
    sideChainSilder.removeListener (this);
    mainBusLink.removeListener (this);
    preMuteBtn.removeListener (this);
    nameEditor.removeListener (this);

    // A palette still open must not call back into a deleted dialog.
    if (palette != nullptr)
        palette->removeChangeListener (this);
}

//==============================================================================
void ChainSettingsComp::updateBuslayoutComboBox (bool isInput)
{
    auto& box = isInput ? comboMainInput : comboMainOutput;
    const auto current = firstBus (isInput ? workingLayout.inputBuses : workingLayout.outputBuses);

    box.clear (juce::dontSendNotification);
    auto& root = *box.getRootMenu();

    const juce::StringArray groupNames { "Surround", "Ambisonic", "Discreet channels" };
    std::array<juce::PopupMenu, 3> groups;
    // Ids start at 1 because a combo box reserves 0 for "nothing selected". They run on across the
    // sub-menus and serve only to select the current item; the layout itself is applied by the
    // item's action.
    int itemId = 1, idToSelect = -1;

    for (int numChannels = 1; numChannels <= maxLayoutChannels; ++numChannels)
    {
        for (const auto& set : juce::AudioChannelSet::channelSetsWithNumberOfChannels (numChannels))
        {
            juce::PopupMenu::Item item (set.getDescription());
            item.itemID = itemId;

            // The dialog may be gone when the menu's asynchronous action runs.
            item.action = [safeThis = juce::Component::SafePointer<ChainSettingsComp> (this), set, isInput]
            {
                if (safeThis != nullptr)
                    isInput ? safeThis->applyInputLayout (set) : safeThis->applyOutputLayout (set);
            };

            // Must be worked out before the item is moved away on the next line. An empty group
            // name is not in the list, so indexOf() gives -1 and the item goes to the root menu.
            const auto group = groupNames.indexOf (getLayoutGroup (item.text));
            (group < 0 ? root : groups[(size_t) group]).addItem (std::move (item));

            if (set == current)
                idToSelect = itemId;

            ++itemId;
        }
    }

    // The sub-menus are added after all the items, since addSubMenu() copies a menu as it stands
    // and later items would be missing from it.
    for (size_t i = 0; i < groups.size(); ++i)
        if (groups[i].getNumItems() > 0)
            root.addSubMenu (groupNames[(int) i], groups[i]);

    // If no item equals the current bus the id is still -1, which matches nothing, and the box
    // shows its text for no selection.
    box.setSelectedId (idToSelect, juce::sendNotificationAsync);
}

void ChainSettingsComp::applyInputLayout (juce::AudioChannelSet set)
{
    // Taking out bus 0 and inserting the new one there leaves a side chain at index 1. With no
    // input bus at all, the insert creates the main bus.
    if (! workingLayout.inputBuses.isEmpty())
        workingLayout.inputBuses.remove (0);

    workingLayout.inputBuses.insert (0, set);
    copyWorkingLayout();
    updateBuslayoutComboBox (true);

    // The link works in one direction: input Stereo with the link on makes the output Stereo too,
    // but choosing Mono for the output afterwards leaves the input alone.
    if (mainBusLink.getToggleState())
        applyOutputLayout (set);
}

void ChainSettingsComp::applyOutputLayout (juce::AudioChannelSet set)
{
    // Replaces an existing main output but adds none: a layout without output buses stays without.
    if (! workingLayout.outputBuses.isEmpty())
        workingLayout.outputBuses.getReference (0) = set;

    copyWorkingLayout();
    updateBuslayoutComboBox (false);
}

// Has to follow each change of workingLayout, because confirm() hands out the settings and not the
// working copy.
void ChainSettingsComp::copyWorkingLayout()
{
    settings.busLayout = workingLayout;
}

//==============================================================================
void ChainSettingsComp::buttonClicked (juce::Button* button)
{
    if (button == &preMuteBtn)
        settings.muteAffectsInput = preMuteBtn.getToggleState();
}

void ChainSettingsComp::sliderValueChanged (juce::Slider* slider)
{
    if (slider != &sideChainSilder)
        return;

    const auto numChannels = (int) sideChainSilder.getValue();
    auto& inputs = workingLayout.inputBuses;

    if (numChannels > 0)
    {
        // With a stereo main bus, choosing 4 gives the inputs stereo and discrete 4, a change to 2
        // replaces only the second, and 0 removes it again.
        const auto sideChain = juce::AudioChannelSet::discreteChannels (numChannels);

        if (inputs.size() < 2)
            inputs.add (sideChain);
        else
            inputs.getReference (1) = sideChain;
    }
    else if (inputs.size() > 1)
    {
        inputs.remove (1);
    }

    copyWorkingLayout();
}

void ChainSettingsComp::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (auto* picker = dynamic_cast<ColourPalettePicker*> (source))
    {
        settings.colour = picker->selectedColour;
        // paint() draws the colour swatch from the settings, so the new colour shows only after a
        // repaint.
        repaint();
    }
}

void ChainSettingsComp::textEditorTextChanged (juce::TextEditor& editor)
{
    settings.name = editor.getText();
}

void ChainSettingsComp::mouseDown (const juce::MouseEvent& e)
{
    // The component gets its own clicks here as well as those of colorArea, which it listens to;
    // only the latter open the palette.
    if (e.eventComponent != &colorArea)
        return;

    auto picker = std::make_unique<ColourPalettePicker>();
    picker->setSize (300, 300);
    picker->addChangeListener (this);
    // Taken before the move below, which leaves picker null. The call-out box owns the palette
    // from then on; this pointer only lets the destructor unregister from it.
    palette = picker.get();
    // With no parent component the call-out opens on the desktop, so the area it points to is
    // given in screen coordinates.
    juce::CallOutBox::launchAsynchronously (std::move (picker), colorArea.getScreenBounds(), nullptr);
}

// For a dialog on an existing chain. The dialog owns the watcher, which refers back to it, and a
// second call replaces the first watch.
void ChainSettingsComp::closeWhenChainGoes (ChainManager& manager, std::weak_ptr<ProcessorChain> chain)
{
    closer = std::make_unique<EditorCloser> (*this, manager, std::move (chain));
}

void ChainSettingsComp::confirm()
{
    // The selector's choices are merged in only now and only for a new chain; for an existing one
    // it is hidden and its state is ignored.
    if (multiChainSelector.isVisible())
        multiChainSelector.applyTo (settings);

    if (onApply != nullptr)
        onApply (settings);
}

//==============================================================================
void ChainSettingsComp::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff3b3b3b));

    g.setColour (juce::Colour (0xff585c68));
    g.fillRect (2, 55, getWidth() - 4, 171);

    g.setColour (juce::Colour (0x29000000));
    g.fillPath (backgroundShape);

    g.setColour (settings.colour);
    // The swatch starts at 205 + 5 = 210, the left edge of colorArea, so a click on the colour
    // falls on the area that opens the palette.
    g.fillRect (labelColor.getX() + 5, 24, 100, 24);
}

void ChainSettingsComp::resized()
{
    const auto w = getWidth(), h = getHeight();

    // Only the parts that depend on the dialog's size are placed here; the rest got fixed bounds
    // in the constructor. At 400 by 430 the selector spans y 266 to 394, leaving 6 pixels above
    // the buttons at 400.
    nameEditor.setBounds (3, 24, juce::roundToInt (w * 0.4925), 24);
    okCancelButtons.setBounds (w - 214, h - 30, 210, 24);
    multiChainSelector.setBounds (1, h - 164, w - 2, 128);
}
