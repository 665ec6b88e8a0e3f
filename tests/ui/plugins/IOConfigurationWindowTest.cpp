#include "PluginWindowFixture.h"

#include "processors/ContainerTestKit.h"
#include "processors/FakePlugin.h"
#include "processors/TestPluginTypes.h"
#include "ui/plugins/IOConfigurationWindow.h"
#include "ui/shell/NamedParts.h"

using namespace viewsettest;

namespace
{
    /** A plug-in whose buses can be added and removed, and which refuses mono layouts. */
    struct FlexiblePlugin  : public containertest::FakePlugin
    {
        FlexiblePlugin() : FakePlugin (0, BusesProperties().withInput ("In", juce::AudioChannelSet::stereo())
                                                           .withInput ("Side", juce::AudioChannelSet::stereo())
                                                           .withOutput ("Out", juce::AudioChannelSet::stereo())) {}

        bool canRemoveBus (bool) const override     { return true; }

    protected:
        bool isBusesLayoutSupported (const BusesLayout& layout) const override
        {
            for (auto isInput : { true, false })
                for (const auto& set : isInput ? layout.inputBuses : layout.outputBuses)
                    if (set == juce::AudioChannelSet::mono())
                        return false;

            return true;
        }
    };

    /** The entry of that text in the combo box's menu and its sub-menus, or null. */
    const juce::PopupMenu::Item* findEntry (juce::ComboBox& combo, const juce::String& text)
    {
        for (juce::PopupMenu::MenuItemIterator it (*combo.getRootMenu(), true); it.next();)
            if (it.getItem().text == text)
                return &it.getItem();

        return nullptr;
    }

    juce::StringArray topLevelEntries (juce::ComboBox& combo)
    {
        juce::StringArray texts;

        for (juce::PopupMenu::MenuItemIterator it (*combo.getRootMenu()); it.next();)
            texts.add (it.getItem().text);

        return texts;
    }

    juce::StringArray rowNames (IOConfigurationWindow& window, bool isInput)
    {
        juce::StringArray names;

        for (auto* row : window.getBusRows (isInput))
            names.add (row->getNameLabel().getText());

        return names;
    }

    /** The call-out boxes on the desktop that hold a bus window. */
    juce::Array<juce::CallOutBox*> findOpenCallOuts()
    {
        juce::Array<juce::CallOutBox*> boxes;
        auto& desktop = juce::Desktop::getInstance();

        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* box = dynamic_cast<juce::CallOutBox*> (desktop.getComponent (i)))
                for (auto* c : box->getChildren())
                    if (dynamic_cast<IOConfigurationWindow*> (c) != nullptr)
                        boxes.add (box);

        return boxes;
    }

    /** The bus windows on the desktop, inside their call-out boxes. */
    int countOpenWindows()
    {
        return findOpenCallOuts().size();
    }

    /** The largest output level of a few blocks of constant input through the plug-in (beyond its
        latency of 100 samples). */
    float outputLevel (PluginContainer& plugin)
    {
        float level = 0.0f;

        for (int block = 0; block < 3; ++block)
            level = containertest::processConstant (plugin, 0.5f, 256).getMagnitude (0, 256);

        return level;
    }

    struct IOConfigurationWindowTest  : public PluginWindowFixture
    {
        std::shared_ptr<PluginContainer> addTestGain()
        {
            auto type = processortest::addKnownTestPlugin (*dataModule, "VelmoraTestGain");
            return type != nullptr ? processors().createPlugin (*type, 0, nullptr, false) : nullptr;
        }

        std::shared_ptr<PluginContainer> makeFlexible()
        {
            return std::make_shared<PluginContainer> (*dataModule, std::make_unique<FlexiblePlugin>());
        }
    };
}

// The window's parts by text, place and tooltip, with one bus a side: 450 x 270, two columns of 225.
TEST_F (IOConfigurationWindowTest, NamesEachPart)
{
    auto gain = addTestGain();
    ASSERT_NE (gain, nullptr) << "the in-tree test plug-ins are not built";

    {
        IOConfigurationWindow window (gain);
        using R = juce::Rectangle<int>;
        using T = juce::String;

        widgettest::expectNamedParts (window, {
            { "title",        T ("Bus configuration:"), R (0, 5, 430, 18) },
            { "inputsLabel",  T ("Input Buses:"),       R (0, 23, 225, 14) },
            { "outputsLabel", T ("Output Buses:"),      R (225, 23, 225, 14) },
            { "infoLabel",    T ("Audio processing is disabled while changing I/O-configuration"), R (0, 238, 450, 17) },
            { "addInpBus",    {}, {}, T ("Add input bus") },
            { "removeInpBus", {}, {}, T ("Remove input bus") },
            { "addOutBus",    {}, {}, T ("Add output bus") },
            { "removeOutBus", {}, {}, T ("Remove output bus") },
        });

        // One caption for each side's single bus.
        juce::Array<juce::Component*> captions;
        widgettest::findNamed (window, { {}, T ("Number of channels"), {} }, captions);
        EXPECT_EQ (captions.size(), 2);
    }

    processors().removeProcessor (gain);
}

TEST_F (IOConfigurationWindowTest, ShowsOneRowPerBusWithItsLayoutsWhileTheGainPluginIsSuspended)
{
    auto gain = addTestGain();
    ASSERT_NE (gain, nullptr) << "the in-tree test plug-ins are not built";
    EXPECT_FALSE (gain->isSuspended());
    gain->prepareForCurrentDevice();
    EXPECT_GT (outputLevel (*gain), 0.1f);

    {
        IOConfigurationWindow window (gain);
        EXPECT_TRUE (gain->isSuspended());
        EXPECT_TRUE (gain->getHostedInstance()->isSuspended());
        EXPECT_EQ (outputLevel (*gain), 0.0f) << "silent while the window is open";

        EXPECT_EQ (window.getBounds(), juce::Rectangle<int> (0, 0, 450, 270));
        EXPECT_EQ (rowNames (window, true), juce::StringArray ("Input"));
        EXPECT_EQ (rowNames (window, false), juce::StringArray ("Output"));

        juce::StringArray labels;

        for (auto* c : window.getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (c))
                labels.add (label->getText());

        EXPECT_EQ (labels, juce::StringArray ("Input Buses:", "Output Buses:", "Bus configuration:",
                                              "Audio processing is disabled while changing I/O-configuration"));

        // The framework's hosts of real plug-ins never add or remove buses.
        for (auto isInput : { true, false })
        {
            EXPECT_FALSE (window.getAddButton (isInput).isEnabled());
            EXPECT_FALSE (window.getRemoveButton (isInput).isEnabled());
        }

        auto& combo = window.getBusRows (true)[0]->getChannelCombo();
        EXPECT_EQ (combo.getName(), "channelCombo");
        const auto entries = topLevelEntries (combo);
        EXPECT_TRUE (entries.contains ("Stereo")) << entries.joinIntoString (", ");
        EXPECT_TRUE (entries.contains ("Mono")) << entries.joinIntoString (", ");
        EXPECT_FALSE (entries.contains ("5.1 Surround")) << entries.joinIntoString (", ");
        velmora::test::deliverPendingMessages();
        EXPECT_EQ (combo.getText(), "Stereo");
    }

    EXPECT_FALSE (gain->isSuspended());
    EXPECT_FALSE (gain->getHostedInstance()->isSuspended());
    EXPECT_GT (outputLevel (*gain), 0.1f) << "processing again once the window is gone";
    processors().removeProcessor (gain);
}

TEST_F (IOConfigurationWindowTest, BusesAreAddedAndRemovedAndTheWindowGrowsWithThem)
{
    auto plugin = makeFlexible();
    IOConfigurationWindow window (plugin);

    EXPECT_EQ (rowNames (window, true), juce::StringArray ("In", "Side"));
    EXPECT_EQ (window.getHeight(), 180 + 2 * 90);

    // Discrete layouts under "Discreet channels", Ambisonics under "Ambisonic", named ones directly.
    auto& combo = window.getBusRows (true)[0]->getChannelCombo();
    const auto entries = topLevelEntries (combo);
    EXPECT_TRUE (entries.contains ("Stereo"));
    EXPECT_TRUE (entries.contains ("5.1 Surround"));
    EXPECT_FALSE (entries.contains ("Mono"));
    EXPECT_EQ (entries[entries.size() - 2], "Ambisonic");
    EXPECT_EQ (entries[entries.size() - 1], "Discreet channels");
    EXPECT_NE (findEntry (combo, "Discrete #3"), nullptr);

    const int heights[] = { 450, 540, 630, 650, 650 };    // 3, 4, 5, 6 and 7 buses

    for (auto expected : heights)
    {
        window.getAddButton (false).triggerClick();
        window.getAddButton (true).triggerClick();
        velmora::test::deliverPendingMessages();
        EXPECT_EQ (window.getBounds().getWidth(), 450);
        EXPECT_EQ (window.getHeight(), expected) << plugin->getBusCount (true) << " input buses";
    }

    EXPECT_EQ (window.getBusRows (true).size(), 7);

    // After a removal every row shows the bus of its place, from bus 0 on.
    window.getRemoveButton (true).triggerClick();
    velmora::test::deliverPendingMessages();
    ASSERT_EQ (window.getBusRows (true).size(), 6);
    EXPECT_EQ (rowNames (window, true)[0], "In");
    EXPECT_EQ (rowNames (window, true)[1], "Side");
}

TEST_F (IOConfigurationWindowTest, ChosenLayoutReachesPluginAndContainerTogetherOrNotAtAll)
{
    auto plugin = makeFlexible();
    IOConfigurationWindow window (plugin);
    auto& hosted = *plugin->getHostedInstance();
    auto& row = *window.getBusRows (true)[1];

    auto* entry = findEntry (row.getChannelCombo(), "Discrete #3");
    ASSERT_NE (entry, nullptr);
    entry->action();
    velmora::test::deliverPendingMessages();

    EXPECT_EQ (hosted.getChannelLayoutOfBus (true, 1), juce::AudioChannelSet::discreteChannels (3));
    EXPECT_EQ (plugin->getChannelLayoutOfBus (true, 1), juce::AudioChannelSet::discreteChannels (3));
    EXPECT_EQ (plugin->getTotalNumInputChannels(), 5);
    EXPECT_EQ (window.getBusRows (true)[1]->getChannelCombo().getText(), "Discrete #3");

    // The plug-in refuses mono: neither side changes.
    window.getBusRows (false)[0]->applyLayout (juce::AudioChannelSet::mono());
    velmora::test::deliverPendingMessages();
    EXPECT_EQ (hosted.getChannelLayoutOfBus (false, 0), juce::AudioChannelSet::stereo());
    EXPECT_EQ (plugin->getChannelLayoutOfBus (false, 0), juce::AudioChannelSet::stereo());
    EXPECT_EQ (plugin->getTotalNumOutputChannels(), hosted.getTotalNumOutputChannels());
}

TEST_F (IOConfigurationWindowTest, CallOutClosesWhenItsPluginIsRemoved)
{
    auto gain = addTestGain();
    ASSERT_NE (gain, nullptr);
    juce::WeakReference<VmProcessorBase> watched (gain.get());

    showIOConfigurationWindow (gain);
    ASSERT_TRUE (velmora::test::dispatchMessagesUntil ([] { return countOpenWindows() == 1; }, 10000));
    EXPECT_TRUE (gain->isSuspended());

    const auto uid = gain->getUid();
    gain.reset();
    processors().removePluginById (uid);

    ASSERT_TRUE (velmora::test::dispatchMessagesUntil ([] { return countOpenWindows() == 0; }, 10000));
    EXPECT_TRUE (velmora::test::dispatchMessagesUntil ([&] { return watched == nullptr; }, 10000))
        << "the window let the plug-in go when it closed";
}

// The call-out box closes the bus window on Escape once it takes the key (it ignores one in its first
// 200 ms while the mouse is still where it opened), and the plug-in plays again.
TEST_F (IOConfigurationWindowTest, EscapeClosesTheCallOutOnceTheBoxTakesItAndThePluginPlaysAgain)
{
    auto gain = addTestGain();
    ASSERT_NE (gain, nullptr);

    showIOConfigurationWindow (gain);
    ASSERT_TRUE (velmora::test::dispatchMessagesUntil ([] { return countOpenWindows() == 1; }, 10000));
    EXPECT_TRUE (gain->isSuspended());

    const auto shown = juce::Time::getMillisecondCounter();
    velmora::test::dispatchMessagesUntil ([&] { return juce::Time::getMillisecondCounter() - shown > 300; }, 2000);

    // As a key press of the user reaches the program: through the window's peer, to the modal box.
    auto* peer = findOpenCallOuts().getFirst()->getPeer();
    ASSERT_NE (peer, nullptr);
    peer->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey));

    ASSERT_TRUE (velmora::test::dispatchMessagesUntil ([] { return countOpenWindows() == 0; }, 10000));
    EXPECT_FALSE (gain->isSuspended());
    EXPECT_NEAR (outputLevel (*gain), 0.5f, 1.0e-6f);
}

// A device change prepares the plug-in again while its bus window is open. A layout the gain plug-in
// refuses (5.1 out of stereo in) is then still refused: plug-in and container keep stereo, and the
// plug-in plays on it when the window closes.
TEST_F (IOConfigurationWindowTest, ALayoutThePluginRefusesStaysRefusedAfterItWasPreparedAgain)
{
    auto gain = addTestGain();
    ASSERT_NE (gain, nullptr);
    auto& hosted = *gain->getHostedInstance();

    {
        IOConfigurationWindow window (gain);
        gain->prepareToPlay (48000.0, 256);

        window.getBusRows (false)[0]->applyLayout (juce::AudioChannelSet::create5point1());
        velmora::test::deliverPendingMessages();

        EXPECT_EQ (hosted.getChannelLayoutOfBus (false, 0), juce::AudioChannelSet::stereo());
        EXPECT_EQ (gain->getBusesLayout(), hosted.getBusesLayout());
    }

    EXPECT_FALSE (gain->isSuspended());
    EXPECT_EQ (gain->getTotalNumOutputChannels(), 2);
    EXPECT_NEAR (outputLevel (*gain), 0.5f, 1.0e-6f);
}
