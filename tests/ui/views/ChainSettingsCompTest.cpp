/*
 * Each test builds the chain settings dialog from a settings record, works its controls as a user
 * would, and checks either what is shown or the record that results. Controls are reached by
 * component name through a recursive search, so a test does not depend on how deeply they are
 * nested. Layout choices go through the menu items' own actions, and slider or toggle changes are
 * sent synchronously where the record is read next. Button clicks, dialogs and call-out boxes work
 * through the message loop, so those tests wait on a condition before they check anything.
 */
#include <gtest/gtest.h>

#include "app/DispatchMessages.h"
#include "ui/shell/DialogHelpers.h"
#include "ui/views/ChainSettingsComp.h"

namespace
{
    using Settings = ProcessorChain::ChainSettings;

    // The record gets exactly one bus per side, the main one. A side chain is a second input bus,
    // so tests that need one append it after this bus. The name and the red colour are fixed
    // because the layout and painting tests look for them.
    Settings makeSettings (juce::AudioChannelSet input, juce::AudioChannelSet output)
    {
        Settings settings;
        settings.name = "Chain";
        settings.colour = juce::Colours::red;
        settings.busLayout.inputBuses.add (input);
        settings.busLayout.outputBuses.add (output);
        return settings;
    }

    /** The components of the dialog, the selector's inside it too, by component name in chainSettingsCompChild order. */
    juce::Array<juce::Component*> findByName (juce::Component& parent, const juce::String& name)
    {
        juce::Array<juce::Component*> found;

        // The search is depth first and lists a child before that child's own descendants. This
        // order decides the index for names used more than once, so "labelPatch" 0, 1 and 2 are
        // three different labels. The parent itself is not tested against the name.
        for (auto* chainSettingsCompChild : parent.getChildren())
        {
            if (chainSettingsCompChild->getName() == name)
                found.add (chainSettingsCompChild);

            found.addArray (findByName (*chainSettingsCompChild, name));
        }

        return found;
    }

    // The index picks among components that share a name. An index past the end gives null from
    // juce::Array, and a component of another type gives null from the cast, so the one assertion
    // covers both mistakes.
    template <typename Type>
    Type& chainSettingsCompChild (juce::Component& parent, const juce::String& name, int index = 0)
    {
        auto* found = dynamic_cast<Type*> (findByName (parent, name)[index]);
        jassert (found != nullptr);
        return *found;
    }

    /** Runs the action of the layout chooser's item with that text, wherever in the sub-menus it is. */
    bool chooseLayout (juce::ComboBox& box, const juce::String& text)
    {
        // The iterator is told to enter sub-menus, so a layout is found at the root or in a group.
        // The first item with the text and an action wins.
        for (juce::PopupMenu::MenuItemIterator it (*box.getRootMenu(), true); it.next();)
        {
            if (it.getItem().text == text && it.getItem().action != nullptr)
            {
                // The action rebuilds the menu, item and all, as it does when the menu runs a copy.
                const auto action = it.getItem().action;
                // The id is read and selected while the item still exists, and silently, so that
                // the action alone causes the change.
                box.setSelectedId (it.getItem().itemID, juce::dontSendNotification);
                action();
                // Returning at once matters: the iterator still refers to the menu that the action
                // has just replaced. The result is true only when the item was found and the
                // pending messages were delivered.
                return velmora::test::deliverPendingMessages();
            }
        }

        return false;
    }

    /** The texts of a menu's own items, sub-menus by name. */
    juce::StringArray itemTexts (const juce::PopupMenu& menu)
    {
        juce::StringArray texts;

        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            texts.add (it.getItem().text);

        return texts;
    }

    // Gives null both when no item has the name and when the item has no sub-menu. The menu keeps
    // ownership, so the pointer must not be used after the menu is rebuilt.
    const juce::PopupMenu* subMenu (const juce::PopupMenu& menu, const juce::String& name)
    {
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().text == name)
                return it.getItem().subMenu.get();

        return nullptr;
    }
}

// Every chainSettingsCompChild is there with its text and place; the patch section shows only for new chains.
TEST (ChainSettingsCompTest, HoldsItsChildrenWhereTheyBelong)
{
    // Both kinds of dialog go through the same checks, so the labels and controls for new chains
    // must exist and be laid out even when their section is hidden. Only the selector's visibility
    // differs between the two passes.
    for (const auto isNewChain : { true, false })
    {
        ChainSettingsComp comp (makeSettings (juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo()), nullptr, isNewChain, {});
        EXPECT_EQ (comp.getComponentID(), "ChainSettingsComp");
        EXPECT_EQ (comp.getBounds(), juce::Rectangle<int> (0, 0, 400, 430));

        struct Expected { const char* name; int index; const char* text; juce::Rectangle<int> bounds; };

        // Bounds are relative to a component's own parent. Anything nested in the selector is
        // therefore measured from the selector's corner, which lies at (1, 266) in the dialog, and
        // not from the dialog's corner.
        for (const auto& e : { Expected { "labelName", 0, "Chain Name:", { 0, 3, 150, 20 } },
                               Expected { "labelCfg", 0, "I/O Configuration:", { 2, 59, 150, 20 } },
                               Expected { "labelColor", 0, "Chain Color:", { 205, 3, 150, 20 } },
                               Expected { "lblInputs", 0, "Inputs:", { 1, 101, 167, 18 } },
                               Expected { "lblInputs", 1, "Outputs:", { 215, 101, 167, 18 } },
                               Expected { "lblMainBus", 0, "Main Bus", { 1, 79, 150, 24 } },
                               Expected { "lblSideChain", 0, "Side-Chain Input Channels:", { 1, 163, 170, 24 } },
                               Expected { "labelNumber", 0, "Number of chains to add:", { 0, 0, 199, 24 } },
                               Expected { "labelPatch", 0, "Audio Patch Of First Chain:", { 0, 62, 398, 24 } },
                               Expected { "labelPatch", 1, "First Input:", { 0, 83, 199, 15 } },
                               Expected { "labelPatch", 2, "First Output:", { 202, 83, 199, 15 } },
                               Expected { "labelInput", 0, "Not Selected", { 0, 99, 199, 25 } },
                               Expected { "labelOutput", 0, "Not Selected", { 202, 99, 199, 25 } } })
        {
            auto& label = chainSettingsCompChild<juce::Label> (comp, e.name, e.index);
            EXPECT_EQ (label.getText(), e.text) << e.name;
            EXPECT_EQ (label.getBounds(), e.bounds) << e.text;
        }

        EXPECT_EQ (chainSettingsCompChild<juce::TextEditor> (comp, "nameEditor").getBounds(), juce::Rectangle<int> (3, 24, 197, 24));
        EXPECT_EQ (chainSettingsCompChild<juce::TextEditor> (comp, "nameEditor").getText(), "Chain");
        EXPECT_EQ (chainSettingsCompChild<juce::Component> (comp, "okCancelButtons").getBounds(), juce::Rectangle<int> (186, 400, 210, 24));
        EXPECT_EQ (chainSettingsCompChild<juce::Component> (comp, "colorArea").getBounds(), juce::Rectangle<int> (210, 24, 162, 24));
        EXPECT_EQ (chainSettingsCompChild<juce::ComboBox> (comp, "comboMainInput").getBounds(), juce::Rectangle<int> (4, 119, 141, 24));
        EXPECT_EQ (chainSettingsCompChild<juce::ComboBox> (comp, "comboMainOutput").getBounds(), juce::Rectangle<int> (219, 119, 142, 24));
        EXPECT_TRUE (chainSettingsCompChild<juce::ToggleButton> (comp, "mainBusLink").getToggleState());
        EXPECT_EQ (chainSettingsCompChild<juce::ToggleButton> (comp, "mainBusLink").getButtonText(), "Link");
        EXPECT_EQ (chainSettingsCompChild<juce::ToggleButton> (comp, "preMuteBtn").getButtonText(), "Audio mute affects input");
        EXPECT_EQ (chainSettingsCompChild<juce::ToggleButton> (comp, "buttonTimeAlign").getButtonText(), "Add To Time Align Group");
        EXPECT_FALSE (chainSettingsCompChild<juce::ToggleButton> (comp, "buttonTimeAlign").getToggleState());
        EXPECT_EQ (chainSettingsCompChild<juce::ToggleButton> (comp, "buttonTimeAlign").getBounds(), juce::Rectangle<int> (202, 0, 199, 24));

        auto& count = chainSettingsCompChild<juce::Slider> (comp, "chainCountSlider");
        EXPECT_EQ (count.getProperties()["test-id"].toString(), "chain-count-slider");
        EXPECT_EQ (count.getBounds(), juce::Rectangle<int> (7, 24, 144, 24));
        EXPECT_EQ (count.getRange(), juce::Range<double> (1.0, 999.0));
        EXPECT_EQ (chainSettingsCompChild<juce::Slider> (comp, "groupIdSlider").getBounds(), juce::Rectangle<int> (208, 24, 144, 24));
        // Zero belongs to the range because it stands for having no side-chain bus at all, as the
        // layout editing test shows.
        EXPECT_EQ (chainSettingsCompChild<juce::Slider> (comp, "sideChainSilder").getRange(), juce::Range<double> (0.0, 32.0));

        auto& selector = chainSettingsCompChild<juce::Component> (comp, "multiChainSelector");
        EXPECT_EQ (selector.getBounds(), juce::Rectangle<int> (1, 266, 398, 128));
        EXPECT_EQ (selector.isVisible(), isNewChain);
    }
}

// The background, its band and shape, the colour swatch and the selector's own band.
TEST (ChainSettingsCompTest, PaintsItsBandsAndTheChainColour)
{
    ChainSettingsComp comp (makeSettings (juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo()), nullptr, true, {});
    // The snapshot paints the component with its children into an image without needing a window.
    // At scale 1 a pixel's position equals its position in the dialog, so the points below can be
    // compared with the bounds in the test above.
    const auto image = comp.createComponentSnapshot (comp.getLocalBounds(), true, 1.0f);
    const auto band = juce::Colour (0xff585c68);

    struct Point { int x, y; juce::Colour colour; const char* what; };

    // Each point lies in one painted area: (260, 36) is inside the colour area, which spans x 210
    // to 372 and y 24 to 48. The shape is black with alpha 0x29, or 41 of 255, so the band's 88,
    // 92, 104 darken to about 74, 77, 87.
    for (const auto& p : { Point { 395, 5, juce::Colour (0xff3b3b3b), "background" },
                           Point { 390, 200, band, "band" },
                           Point { 390, 120, band.overlaidWith (juce::Colour (0x29000000)), "shape over the band" },
                           Point { 260, 36, juce::Colours::red, "colour swatch" },
                           Point { 395, 270, juce::Colour (0xff494949), "selector" },
                           Point { 395, 340, juce::Colour (0xff404040), "selector's patch band" } })
    {
        // Blending may round a channel by one step.
        const auto pixel = image.getPixelAt (p.x, p.y);
        // The three channel differences are added up, so a limit of 3 leaves room for one step in
        // each channel.
        EXPECT_LE (std::abs (pixel.getRed() - p.colour.getRed())
                     + std::abs (pixel.getGreen() - p.colour.getGreen())
                     + std::abs (pixel.getBlue() - p.colour.getBlue()), 3)
            << p.what << ": " << pixel.toDisplayString (false) << " instead of " << p.colour.toDisplayString (false);
    }
}

// The layout menus: every channel set in its sub-menu, the chooser showing the first bus.
TEST (ChainSettingsCompTest, LayoutMenusOfferEveryChannelSetGrouped)
{
    // The two sides start with different layouts, one from the root menu and one from a group, so
    // a chooser that showed the other side's bus would be noticed.
    ChainSettingsComp comp (makeSettings (juce::AudioChannelSet::stereo(), juce::AudioChannelSet::create5point1()), nullptr, true, {});
    ASSERT_TRUE (velmora::test::deliverPendingMessages());

    auto& input = chainSettingsCompChild<juce::ComboBox> (comp, "comboMainInput");
    auto& output = chainSettingsCompChild<juce::ComboBox> (comp, "comboMainOutput");
    EXPECT_EQ (input.getText(), "Stereo");
    EXPECT_EQ (output.getText(), "5.1 Surround");

    const auto& root = *input.getRootMenu();
    const auto top = itemTexts (root);

    for (auto* text : { "Mono", "Stereo", "LCR", "Surround", "Ambisonic", "Discreet channels" })
        EXPECT_TRUE (top.contains (text)) << text;

    // The three groups must close the menu in this order: with n items they stand at n - 3, n - 2
    // and n - 1.
    EXPECT_EQ (top.indexOf ("Surround") + 1, top.indexOf ("Ambisonic"));
    EXPECT_EQ (top.indexOf ("Ambisonic") + 1, top.indexOf ("Discreet channels"));
    EXPECT_EQ (top.indexOf ("Discreet channels"), top.size() - 1);

    struct Group { const char* name; juce::StringArray has; };

    for (const auto& g : { Group { "Surround", { "Quadraphonic", "Pentagonal", "LRS", "LCRS", "Hexagonal", "5.1 Surround", "7.1 Surround" } },
                           Group { "Ambisonic", { "0th Order Ambisonics", "1st Order Ambisonics", "5th Order Ambisonics" } },
                           Group { "Discreet channels", { "Discrete #1", "Discrete #2", "Discrete #64" } } })
    {
        auto* menu = subMenu (root, g.name);
        ASSERT_NE (menu, nullptr) << g.name;
        const auto texts = itemTexts (*menu);

        for (const auto& text : g.has)
            EXPECT_TRUE (texts.contains (text)) << g.name << ": " << text;

        // Together with the loop below, this keeps the sampled layouts on one level, either the
        // root or a group. A text on both levels would leave chooseLayout with whichever item came
        // first.
        EXPECT_FALSE (texts.contains ("Stereo")) << g.name;
    }

    for (auto* text : { "5.1 Surround", "Discrete #2", "1st Order Ambisonics" })
        EXPECT_FALSE (top.contains (text)) << text;

    // A side with no bus matches no item: nothing is selected and the chooser reads "Mono".
    Settings noInput;
    noInput.busLayout.outputBuses.add (juce::AudioChannelSet::stereo());
    ChainSettingsComp empty (noInput, nullptr, true, {});
    ASSERT_TRUE (velmora::test::deliverPendingMessages());
    // In JUCE a selected id of 0 means that no item is selected, so the text checked next is only
    // a placeholder.
    EXPECT_EQ (chainSettingsCompChild<juce::ComboBox> (empty, "comboMainInput").getSelectedId(), 0);
    EXPECT_EQ (chainSettingsCompChild<juce::ComboBox> (empty, "comboMainInput").getTextWhenNothingSelected(), "Mono");
}

// An input layout sets the output too while "Link" is on; the side-chain bus follows its slider.
TEST (ChainSettingsCompTest, LayoutEditsChangeTheRecord)
{
    const auto surround = juce::AudioChannelSet::create5point1();
    const auto stereo = juce::AudioChannelSet::stereo();

    for (const auto linked : { true, false })
    {
        ChainSettingsComp comp (makeSettings (stereo, stereo), nullptr, true, {});
        // The toggle is set without a notification, so the output must not change here. Its state
        // has to take effect when an input layout is chosen.
        chainSettingsCompChild<juce::ToggleButton> (comp, "mainBusLink").setToggleState (linked, juce::dontSendNotification);

        ASSERT_TRUE (chooseLayout (chainSettingsCompChild<juce::ComboBox> (comp, "comboMainInput"), "5.1 Surround"));

        const auto& layout = comp.getSettings().busLayout;
        // Whole arrays are compared, so a bus added or left over by mistake fails the check as
        // well as a wrong channel set.
        EXPECT_EQ (layout.inputBuses, juce::Array<juce::AudioChannelSet> { surround });
        EXPECT_EQ (layout.outputBuses, juce::Array<juce::AudioChannelSet> { linked ? surround : stereo });
        EXPECT_EQ (chainSettingsCompChild<juce::ComboBox> (comp, "comboMainInput").getText(), "5.1 Surround");
        EXPECT_EQ (chainSettingsCompChild<juce::ComboBox> (comp, "comboMainOutput").getText(), linked ? "5.1 Surround" : "Stereo");

        auto& sideChain = chainSettingsCompChild<juce::Slider> (comp, "sideChainSilder");
        // The synchronous notification runs the slider's listeners before setValue returns, so the
        // record can be read on the next line. The value 2 becomes a second input bus of two
        // discrete channels behind the main bus.
        sideChain.setValue (2.0, juce::sendNotificationSync);
        EXPECT_EQ (comp.getSettings().busLayout.inputBuses,
                   juce::Array<juce::AudioChannelSet> ({ surround, juce::AudioChannelSet::discreteChannels (2) }));

        // Going back to zero removes the bus and does not leave an empty one in the array.
        sideChain.setValue (0.0, juce::sendNotificationSync);
        EXPECT_EQ (comp.getSettings().busLayout.inputBuses, juce::Array<juce::AudioChannelSet> { surround });

        // Choosing the input again keeps a side chain in its place.
        sideChain.setValue (3.0, juce::sendNotificationSync);
        // The inputs go from 5.1 alone to 5.1 plus three discrete channels, then to mono plus the
        // same three, so only the first bus is replaced.
        ASSERT_TRUE (chooseLayout (chainSettingsCompChild<juce::ComboBox> (comp, "comboMainInput"), "Mono"));
        EXPECT_EQ (comp.getSettings().busLayout.inputBuses,
                   juce::Array<juce::AudioChannelSet> ({ juce::AudioChannelSet::mono(), juce::AudioChannelSet::discreteChannels (3) }));
    }

    // An existing chain's side chain shows its channel count.
    auto withSideChain = makeSettings (stereo, stereo);
    // This is the way from record to slider: the channel count of the second input bus, 4, becomes
    // the starting value.
    withSideChain.busLayout.inputBuses.add (juce::AudioChannelSet::discreteChannels (4));
    ChainSettingsComp existing (withSideChain, nullptr, false, {});
    EXPECT_EQ (chainSettingsCompChild<juce::Slider> (existing, "sideChainSilder").getValue(), 4.0);
}

// In its dialog: OK calls back once with the edited record, Cancel and Escape never; a colour
// picked before Cancel is lost with it.
TEST (ChainSettingsCompTest, OnlyOkHandsOnTheEditedRecord)
{
    enum class Close { ok, cancel, escape };

    for (const auto how : { Close::ok, Close::cancel, Close::escape })
    {
        // The callback holds a reference to this vector, so it is declared before the dialog's
        // content and lives through the whole pass.
        std::vector<Settings> calls;
        auto content = std::make_unique<ChainSettingsComp> (makeSettings (juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo()),
                                                            nullptr, false, [&calls] (Settings s) { calls.push_back (s); });
        // Moving the unique_ptr hands over ownership but leaves the object where it is, so this
        // reference works until the dialog deletes its content. It must not be used after the
        // window is closed.
        auto& comp = *content;
        juce::Component::SafePointer<juce::DialogWindow> window (launchDialogAsync ("Chain Settings", std::move (content), false));
        ASSERT_NE (window, nullptr);
        EXPECT_FALSE (window->isResizable());
        EXPECT_EQ (window->getProperties()["window-id"].toString(), "Chain Settings");

        chainSettingsCompChild<juce::TextEditor> (comp, "nameEditor").setText ("Pads");
        chainSettingsCompChild<juce::ToggleButton> (comp, "preMuteBtn").setToggleState (true, juce::sendNotificationSync);

        // A local picker plays the part of the palette. The synchronous message puts the colour
        // into the record before the dialog is closed, and removing the listener afterwards keeps
        // the picker from holding a pointer to a component that is deleted before it.
        ColourPalettePicker picker;
        picker.addChangeListener (&comp);
        picker.selectedColour = ColourPalettePicker::getSwatchColour (3);
        picker.sendSynchronousChangeMessage();
        picker.removeChangeListener (&comp);

        // A triggered button click arrives later as a message, while escapeKeyPressed acts at once
        // and reports whether the key was handled. The wait below serves all three ways.
        switch (how)
        {
            case Close::ok:     chainSettingsCompChild<OkCancelButtons> (comp, "okCancelButtons").okButton.triggerClick(); break;
            case Close::cancel: chainSettingsCompChild<OkCancelButtons> (comp, "okCancelButtons").cancelButton.triggerClick(); break;
            case Close::escape: EXPECT_TRUE (window->escapeKeyPressed()); break;
        }

        // Closing may delete the window or only hide it, and the safe pointer turns null in the
        // first case, so either one ends the wait.
        ASSERT_TRUE (velmora::test::dispatchMessagesUntil ([&window] { return window == nullptr || ! window->isVisible(); }, 20000));
        // Messages still queued are delivered before the calls are counted, so a late or second
        // callback would show up.
        ASSERT_TRUE (velmora::test::deliverPendingMessages());
        // This frees a window that was only hidden; for one already deleted the pointer is null
        // and nothing happens.
        delete window.getComponent();

        if (how == Close::ok)
        {
            // The count is asserted, not just expected, because reading calls[0] from an empty
            // vector would be undefined.
            ASSERT_EQ (calls.size(), 1u);
            EXPECT_EQ (calls[0].name, "Pads");
            EXPECT_TRUE (calls[0].muteAffectsInput);
            EXPECT_EQ (calls[0].colour, ColourPalettePicker::getSwatchColour (3));
            EXPECT_EQ (calls[0].numChains, 1) << "an existing chain's record keeps its count";
        }
        else
        {
            EXPECT_TRUE (calls.empty());
        }
    }
}

// A click on the colour area opens the palette in a call-out box; a swatch picked there becomes the
// record's colour at once.
TEST (ChainSettingsCompTest, TheColourAreaOpensThePalette)
{
    ChainSettingsComp comp (makeSettings (juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo()), nullptr, false, {});
    // The dialog gets a desktop window of its own here, since no parent component puts it on the
    // screen.
    comp.addToDesktop (0);
    comp.setVisible (true);

    auto& area = chainSettingsCompChild<juce::Component> (comp, "colorArea");
    // The event is made by hand and passed straight to the dialog's mouseDown, so naming the
    // colour area as its component is what tells the dialog where the click fell.
    const juce::MouseEvent click (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, juce::MouseInputSource::defaultPressure,
                                  0.0f, 0.0f, 0.0f, 0.0f, &area, &area, juce::Time::getCurrentTime(), {}, juce::Time::getCurrentTime(), 1, false);
    comp.mouseDown (click);

    // A call-out box opened on the desktop is a top-level component, so the search goes through
    // those and expects the palette as the box's first child. It gives null until the box exists,
    // which lets the same function serve as the wait's condition.
    auto findPicker = []() -> ColourPalettePicker*
    {
        auto& desktop = juce::Desktop::getInstance();

        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* box = dynamic_cast<juce::CallOutBox*> (desktop.getComponent (i)))
                if (auto* picker = dynamic_cast<ColourPalettePicker*> (box->getChildComponent (0)))
                    return picker;

        return nullptr;
    };

    ASSERT_TRUE (velmora::test::dispatchMessagesUntil ([&] { return findPicker() != nullptr; }, 20000));
    auto* picker = findPicker();
    EXPECT_EQ (picker->getBounds().getWidth(), 300);

    // The child index and the swatch index must mean the same swatch: child 6 is clicked here and
    // swatch colour 6 is expected below. A child that is not a button stops the test before the
    // click.
    auto* swatch = dynamic_cast<juce::Button*> (picker->getChildComponent (6));
    ASSERT_NE (swatch, nullptr);
    swatch->triggerClick();

    EXPECT_TRUE (velmora::test::dispatchMessagesUntil ([&] { return comp.getSettings().colour == ColourPalettePicker::getSwatchColour (6); }, 20000));

    // The box is deleted some time after dismiss, through the message loop, and the safe pointer
    // shows when. Waiting for that keeps the box and its palette from outliving the dialog, which
    // is a local of this test.
    juce::Component::SafePointer<juce::CallOutBox> box (picker->findParentComponentOfClass<juce::CallOutBox>());
    box->dismiss();
    EXPECT_TRUE (velmora::test::dispatchMessagesUntil ([&box] { return box == nullptr; }, 20000));
}
