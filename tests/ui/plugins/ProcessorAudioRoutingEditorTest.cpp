/*
 * Checks the editor that shows the gains and routing of the selected processor, using plug-ins
 * built in the tree. A test adds a plug-in, selects it through the window manager and delivers the
 * pending messages, because the editor fills in its values only then. It then finds the editor's
 * children by name and compares what they show with what the processor holds. The traffic is
 * followed both ways: gains set on the processor must reach the sliders and read-outs, and typed
 * decibels must reach the processor. The remaining cases cover a plug-in inside a chain, one
 * without inputs, and a bus layout that changes while it is shown.
 */
#include "PluginWindowFixture.h"

#include "app/AppGlobals.h"
#include "engine/AudioCore.h"
#include "engine/Router.h"
#include "processors/TestPluginTypes.h"
#include "ui/plugins/IOConfigurationWindow.h"
#include "ui/plugins/ProcessorAudioRoutingEditor.h"
#include "ui/shell/NamedParts.h"
#include "ui/shell/ShortcutProbe.h"
#include "ui/shell/WidgetWindow.h"

using namespace viewsettest;

namespace
{
    /** Counts the gain callbacks of a processor, which mark the project changed and echo to controllers. */
    struct GainCounter  : public vmProcessorListener
    {
        // The counter registers itself for exactly its own lifetime and holds the processor by
        // reference, so the processor must outlive it.
        explicit GainCounter (VmProcessorBase& p) : processor (p)  { processor.addListener (this); }
        ~GainCounter() override                                     { processor.removeListener (this); }

        void processorChanged (VmProcessorBase*) override {}
        // Input and output gains share one count: writing both back once gives 2.
        void processorGainChanged (VmProcessorBase*) override       { ++count; }

        VmProcessorBase& processor;
        int count = 0;
    };

    /** The "Audio" panel's editor over the real in-tree test plug-ins. */
    struct AudioRoutingEditorTest  : public PluginWindowFixture
    {
        // Returns null when the test plug-in is not known, so callers assert on the result before
        // using it. Passing the chain to createPlugin does not replace the addProcessor step,
        // which is made here for a plug-in meant to sit in a chain.
        std::shared_ptr<PluginContainer> addTestPlugin (const juce::String& name, ProcessorChain* chain = nullptr)
        {
            auto type = processortest::addKnownTestPlugin (*dataModule, name);

            if (type == nullptr)
                return {};

            auto plugin = processors().createPlugin (*type, 0, chain, false);

            if (chain != nullptr && plugin != nullptr)
                chain->addProcessor (plugin, -1);

            return plugin;
        }

        /** The editor's child of that name and type; the test stops when there is none. */
        template <typename Type>
        Type& child (const juce::String& name)
        {
            // A child with the right name but another type leaves this null, so the search goes on
            // to the next child. The first match wins.
            Type* found = nullptr;

            for (auto* c : editor.getChildren())
                if (c->getName() == name && found == nullptr)
                    found = dynamic_cast<Type*> (c);

            // An exception is used because the fatal gtest assertions return without a value and
            // so cannot stand in a function that returns a reference.
            if (found == nullptr)
                throw std::runtime_error ("no child " + name.toStdString());

            return *found;
        }

        juce::Slider& slider (bool input)       { return child<juce::Slider> (input ? "inputGainSlider" : "outputGainSlider"); }
        juce::Label& value (bool input)         { return child<juce::Label> (input ? "labelInputGainValue" : "labelOutputGainValue"); }

        // A null processor is passed on as uid 0, which clears the selection. Messages are
        // delivered before returning so that tests can read the editor straight away.
        void select (VmProcessorBase* p)
        {
            windows().selectProcessor (p != nullptr ? p->getUid() : 0);
            velmora::test::deliverPendingMessages();
        }

        // Built after the fixture base that provides windows() and dataModule, and destroyed
        // before it, so the references stay valid for the editor's whole life.
        ProcessorAudioRoutingEditor editor { windows(), *dataModule };
    };
}

// Every part by its name, with its text and place, on a free plug-in at the panel's standard width.
TEST_F (AudioRoutingEditorTest, NamesEachPart)
{
    auto gain = addTestPlugin ("VelmoraTestGain");
    ASSERT_NE (gain, nullptr) << "the in-tree test plug-ins are not built";
    select (gain.get());

    using R = juce::Rectangle<int>;
    using T = juce::String;

    // The output sliders and labels repeat the input column further right: the slider moves from x
    // 6 to 99, the labels from 40 to 132. The viewport takes the rest of the height, 56 + 194 =
    // 250. The trailing newline in the output label's text is part of what is expected.
    widgettest::expectNamedParts (editor, {
        { "inputGainSlider",      {},            R (6, 11, 34, 34) },
        { "outputGainSlider",     {},            R (99, 11, 34, 34) },
        { "labelInputGain",       T ("Input"),   R (40, 12, 70, 13) },
        { "labelOutputGain",      T ("Output\n"), R (132, 12, 70, 13) },
        { "labelInputGainValue",  {},            R (40, 24, 70, 17) },
        { "labelOutputGainValue", {},            R (132, 24, 70, 17) },
        { "viewport",             {},            R (0, 56, 233, 194) },
        { "busConfigButton",      {},            R (205, 13, 23, 23), T ("Change channel count") },
        { "inputPatchComponent",  {},            {} },
        { "outputPatchComponent", {},            {} },
        { "labelTitle",           T ("Inputs"),  R (6, 0, 150, 16) },
        { "labelTitle",           T ("Outputs"), R (6, 0, 150, 16) },
    });

    EXPECT_EQ (slider (true).findColour (juce::Slider::rotarySliderFillColourId), juce::Colour (0xff25a7fc));
    EXPECT_EQ (slider (false).findColour (juce::Slider::rotarySliderFillColourId), juce::Colour (0xfffca525));
    EXPECT_EQ (slider (true).getTextBoxPosition(), juce::Slider::NoTextBox);
    EXPECT_EQ (slider (true).getSliderStyle(), juce::Slider::RotaryVerticalDrag);
}

// The editor takes the program's shortcuts itself, in whatever window it is shown: a command key pressed
// while one of its value labels has the focus runs its command.
TEST_F (AudioRoutingEditorTest, AShortcutPressedWhileItsPartsHaveTheFocusRunsItsCommand)
{
    juce::ApplicationCommandManager commands;
    widgettest::ShortcutProbe target;
    commands.registerAllCommandsForTarget (&target);
    commands.setFirstCommandTarget (&target);
    // The global command manager is swapped only while this editor is constructed, so the editor
    // must pick it up in its constructor. The fixture's own editor already exists by then and is
    // not affected.
    auto* const previous = std::exchange (commandManager, &commands);
    auto shown = std::make_unique<ProcessorAudioRoutingEditor> (windows(), *dataModule);
    commandManager = previous;

    auto gain = addTestPlugin ("VelmoraTestGain");
    ASSERT_NE (gain, nullptr) << "the in-tree test plug-ins are not built";
    windows().selectProcessor (gain->getUid());
    velmora::test::dispatchMessages();

    {
        widgettest::Window window (*shown, { 0, 0, 233, 250 });
        juce::Label* focused = nullptr;

        for (auto* c : shown->getChildren())
            if (c->getName() == "labelInputGainValue")
                focused = dynamic_cast<juce::Label*> (c);

        ASSERT_NE (focused, nullptr);
        focused->grabKeyboardFocus();
        // The window system may grant the focus later, and a key sent before that would not start
        // from the label.
        ASSERT_TRUE (velmora::test::dispatchMessagesUntil ([focused] { return focused->hasKeyboardFocus (false); }, 5000));

        // Sent to the window's peer, the key goes to the focused label first and then up through
        // its parents, which is the path by which the editor gets to see it.
        window.getPeer()->handleKeyPress (widgettest::ShortcutProbe::key());
        EXPECT_TRUE (velmora::test::dispatchMessagesUntil ([&target] { return target.performed == 1; }, 5000));
    }

    // The editor goes before the command manager and the target it was built to use, and the
    // manager then drops its pointer to the target.
    shown.reset();
    commands.setFirstCommandTarget (nullptr);
}

// Follows one plug-in through selection, changes made from elsewhere and deselection, counting the
// gain callbacks at each stage.
TEST_F (AudioRoutingEditorTest, StartsDisabledWithUnitGainsAndShowsAFreePluginWithItsBusButton)
{
    EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (0, 0, 233, 250));
    // Until the first messages are delivered the read-out keeps its initial text, which is spelled
    // differently from the "0.00dB" it takes afterwards.
    EXPECT_EQ (value (true).getText(), "0.0 db");
    EXPECT_FALSE (editor.isEnabled());
    EXPECT_EQ (slider (true).getMaximum(), 4.0);
    // Half the slider's travel gives unity although the range ends at 4; a linear scale from 0 to
    // 4 would give 2 there.
    EXPECT_NEAR (slider (true).proportionOfLengthToValue (0.5), 1.0, 1.0e-9);

    velmora::test::deliverPendingMessages();
    EXPECT_EQ (slider (true).getValue(), 1.0);
    EXPECT_EQ (value (false).getText(), "0.00dB");

    auto gain = addTestPlugin ("VelmoraTestGain");
    ASSERT_NE (gain, nullptr) << "the in-tree test plug-ins are not built";
    gain->setInputGain (0.5f, false);

    // Attached after the gain is set, so that only callbacks caused by the selection are counted.
    // The 0.5 set before reads as 20 * log10 (0.5) = -6.02 dB.
    GainCounter written (*gain);
    select (gain.get());

    EXPECT_TRUE (editor.isEnabled());
    EXPECT_EQ (slider (true).getValue(), 0.5);
    EXPECT_EQ (value (true).getText(), "-6.02dB");
    EXPECT_EQ (value (false).getText(), "0.00dB");
    // The sliders write the shown gains back, once each at most, which controllers hear.
    EXPECT_GE (written.count, 1) << "nothing was written back";
    EXPECT_LE (written.count, 2);
    EXPECT_EQ (gain->getInputGain(), 0.5f);
    EXPECT_EQ (gain->getOutputGain(), 1.0f);

    auto& button = child<IconButton> ("busConfigButton");
    EXPECT_TRUE (button.isVisible());
    EXPECT_EQ (button.getTooltip(), "Change channel count");
    EXPECT_EQ (button.getBounds(), juce::Rectangle<int> (205, 13, 23, 23));
    EXPECT_EQ (editor.getRouting().getInputsPatch().getNumRows(), 2);
    EXPECT_EQ (editor.getRouting().getWidth(), 233);

    // A gain changed elsewhere shows and is written back, the same.
    written.count = 0;
    gain->setOutputGain (2.0f, false);
    // The display is checked before messages are delivered, so it must follow within the call. The
    // count afterwards includes the callback of setOutputGain itself plus one or two write-backs,
    // hence 2 to 3.
    EXPECT_EQ (slider (false).getValue(), 2.0);
    EXPECT_EQ (value (false).getText(), "6.02dB");
    velmora::test::deliverPendingMessages();
    EXPECT_GE (written.count, 2) << "the change was not written back";
    EXPECT_LE (written.count, 3);
    EXPECT_EQ (gain->getOutputGain(), 2.0f);

    // A gain beyond the slider's range shows clamped and is written back as it is.
    written.count = 0;
    gain->setOutputGain (6.0f, false);
    velmora::test::deliverPendingMessages();
    EXPECT_EQ (slider (false).getValue(), 4.0);
    // Writing back the slider's own value would lower the gain from 6 to 4 merely because it was
    // shown.
    EXPECT_EQ (gain->getOutputGain(), 6.0f);
    EXPECT_GE (written.count, 2) << "the change was not written back";

    select (nullptr);
    EXPECT_FALSE (editor.isEnabled());
    EXPECT_EQ (gain->getInputGain(), 0.5f);
}

// Typed as the user types: a double click opens the read-out's field, the keys replace its text and
// Return ends the edit. The text's leading number counts; without one it reads as 0 dB.
TEST_F (AudioRoutingEditorTest, TypedDecibelsSetTheGainAndTheReadOutTakesTheStandardForm)
{
    auto gain = addTestPlugin ("VelmoraTestGain");
    ASSERT_NE (gain, nullptr);
    select (gain.get());
    widgettest::Window window (editor, { 0, 0, 233, 250 });

    // Types into one read-out from opening the field to closing it. Its ASSERT leaves only this
    // lambda, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop the test as well.
    const auto type = [this] (bool input, const juce::String& text)
    {
        widgettest::click (value (input), { 10, 8 }, juce::ModifierKeys::leftButtonModifier, {}, 2);
        auto* field = value (input).getCurrentTextEditor();
        ASSERT_NE (field, nullptr) << "a double click opens the field";

        field->selectAll();
        // Emptying the field first lets the case with no text at all commit an empty field.
        field->keyPressed (juce::KeyPress (juce::KeyPress::backspaceKey));

        for (auto character : text)
            field->keyPressed (juce::KeyPress ((int) character, {}, character));

        field->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        velmora::test::dispatchMessages();
        EXPECT_FALSE (value (input).isBeingEdited());
    };

    struct Case { const char* typed; float gain; const char* shown; };
    // The gain is 10^(dB / 20), so -6 gives 0.501, while 20 dB would be 10 and is held at 4, shown
    // as 12.04 dB. "-oo" and "-inf" mean silence although they contain no number. The rows run in
    // order on one plug-in: "loud" starts from gain 0 and the empty text from 0.251, so ending at
    // 1 shows that the gain was set and not kept.
    const Case cases[] =
    {
        { "-6",        0.501f, "-6.00dB" },
        { "-120",      0.0f,   "-oodB" },
        { "20",        4.0f,   "12.04dB" },
        { "0 dB",      1.0f,   "0.00dB" },
        { "-oo",       0.0f,   "-oodB" },
        { "3.5dB",     1.496f, "3.50dB" },
        { "-inf",      0.0f,   "-oodB" },
        // No leading number: 0 dB, from any gain.
        { "loud",      1.0f,   "0.00dB" },
        { "-12",       0.251f, "-12.00dB" },
        { "",          1.0f,   "0.00dB" },
        { "6",         1.995f, "6.00dB" },
        { ".",         1.0f,   "0.00dB" },
        { "-100",      0.0f,   "-oodB" },
        { "dB -6",     1.0f,   "0.00dB" },
    };

    for (const auto& c : cases)
    {
        ASSERT_NO_FATAL_FAILURE (type (true, c.typed)) << c.typed;
        EXPECT_NEAR (gain->getInputGain(), c.gain, 0.001f) << c.typed;
        EXPECT_NEAR (slider (true).getValue(), c.gain, 0.001) << c.typed;
        EXPECT_EQ (value (true).getText(), c.shown) << c.typed;
    }

    ASSERT_NO_FATAL_FAILURE (type (false, "-6"));
    EXPECT_NEAR (gain->getOutputGain(), 0.501f, 0.001f);
    // The last input case left the input gain at 1, and typing into the output read-out must not
    // move it.
    EXPECT_NEAR (gain->getInputGain(), 1.0f, 0.001f);
    ASSERT_NO_FATAL_FAILURE (type (false, "soft"));
    EXPECT_NEAR (gain->getOutputGain(), 1.0f, 0.001f);
    EXPECT_EQ (value (false).getText(), "0.00dB");

    // The controls return to unity on a double click.
    EXPECT_TRUE (slider (true).isDoubleClickReturnEnabled());
    EXPECT_EQ (slider (true).getDoubleClickReturnValue(), 1.0);
}

// The same plug-in type shows the bus button when it is free, so here the chain is what hides it.
TEST_F (AudioRoutingEditorTest, PluginInAChainShowsItsChainsRoutingAndNoBusButton)
{
    auto chain = addChain();
    chain->setName ("Bus", false);
    auto inChain = addTestPlugin ("VelmoraTestGain", chain.get());
    ASSERT_NE (inChain, nullptr);
    inChain->setInputGain (2.0f, false);

    auto& router = dataModule->getAudioCore().getRouter();
    router.setHardwareChannelCounts (2, 2);
    ASSERT_TRUE (router.addConnection ((int) chain->getUid(), 2, 1, 0, true));

    select (inChain.get());
    EXPECT_FALSE (child<IconButton> ("busConfigButton").isVisible());
    EXPECT_EQ (slider (true).getValue(), 2.0);
    EXPECT_TRUE (slider (true).isVisible());
    ASSERT_EQ (editor.getRouting().getOutputsPatch().getNumRows(), 2);
    // Rows are indexed from 0 but their texts count from 1, so row 1 begins with "02 - ". The
    // connection added above must give it a name in place of "Not Connected".
    EXPECT_TRUE (editor.getRouting().getOutputsPatch().getRow (1)->getText().startsWith ("02 - ")) ;
    EXPECT_NE (editor.getRouting().getOutputsPatch().getRow (1)->getText(), "02 - Not Connected");

    // A chain itself: no button either.
    select (chain.get());
    EXPECT_FALSE (child<IconButton> ("busConfigButton").isVisible());
    EXPECT_TRUE (editor.isEnabled());

    // The chain is deselected before it is removed, so the editor is no longer showing it when it
    // goes.
    select (nullptr);
    processors().getChainManager().removeChain (chain);
}

TEST_F (AudioRoutingEditorTest, PluginWithoutInputsHidesTheInputControlsAndBand)
{
    auto synth = addTestPlugin ("VelmoraTestNoteLevel");
    ASSERT_NE (synth, nullptr);
    select (synth.get());

    // Looked up as plain components because the three names belong to a slider and two labels.
    for (auto name : { "inputGainSlider", "labelInputGain", "labelInputGainValue" })
        EXPECT_FALSE (child<juce::Component> (name).isVisible()) << name;

    EXPECT_TRUE (slider (false).isVisible());
    EXPECT_FALSE (editor.getRouting().getInputsBand().isVisible());
    EXPECT_TRUE (editor.getRouting().getOutputsBand().isVisible());
}

TEST_F (AudioRoutingEditorTest, BusLayoutChangeRebuildsTheRowsWithoutANewSelection)
{
    auto gain = addTestPlugin ("VelmoraTestGain");
    ASSERT_NE (gain, nullptr);
    select (gain.get());
    ASSERT_EQ (editor.getRouting().getInputsPatch().getNumRows(), 2);

    // The test gain takes mono only on both sides at once, as a layout of the whole plug-in.
    auto layout = gain->getBusesLayout();
    layout.inputBuses.getReference (0) = juce::AudioChannelSet::mono();
    layout.outputBuses.getReference (0) = juce::AudioChannelSet::mono();
    // Processing is suspended around the layout change, so the plug-in is not run halfway through
    // it.
    gain->setProcessingSuspended (true);
    gain->applyBusesLayout (layout);
    gain->setProcessingSuspended (false);
    // If the plug-in refused the layout it would keep two channels, and the row counts below would
    // say nothing about the editor.
    ASSERT_EQ (gain->getTotalNumInputChannels(), 1);

    EXPECT_EQ (editor.getRouting().getInputsPatch().getNumRows(), 1);
    EXPECT_EQ (editor.getRouting().getOutputsPatch().getNumRows(), 1);
}
