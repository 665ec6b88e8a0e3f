/*
 * Checks which entries the router's audio and MIDI connection menus offer, tick and disable, and
 * how it words a node's MIDI connections. The fixture builds a small live graph; a test may extend
 * it before it asks for a menu, because the content depends on the nodes and connections present
 * at that moment. Each menu is filled by the router, copied into plain entries and then searched
 * by text. Where a stored patch is passed, ticks and descriptions come from that patch instead of
 * the live connections, while disabling an entry that would close a loop still depends on the live
 * graph.
 */
#include "engine/RouterFixture.h"
#include "engine/EngineTestProcessor.h"
#include "engine/MidiHandler.h"
#include "engine/PatchContainer.h"
#include "engine/RoutingMenus.h"

using namespace velmora::test;

namespace
{
    using AudioEngine::RoutingMenus;

    // MIDI is connected like one more channel: this index is given on both the source and the
    // destination side of a connection.
    constexpr int routingMenusMidi = AudioEngine::Router::midiChannelIndex;
    // These are node ids, not menu ids. MIDI entries carry them unchanged, but audio entries are
    // numbered by the node's position in the router.
    constexpr int alphaId = 100001, bravoId = 100002, charlieId = 100003, deltaId = 100004;

    /** One entry of a menu as the user sees it. */
    struct Entry
    {
        juce::String text;
        // In audio channel entries this encodes node position and channel, in MIDI entries it is
        // the node id, and in "Not Connected" it is -1.
        int id = 0;
        bool ticked = false, enabled = true, header = false;
        // Holds a processor's channels in the audio menus and stays empty for an entry without a
        // submenu.
        std::vector<Entry> subMenu;
    };

    // Copies the menu recursively, so the result stays usable after the PopupMenu is gone.
    std::vector<Entry> entriesOf (const juce::PopupMenu& menu)
    {
        std::vector<Entry> entries;

        // The iterator starts before the first item, so next() has to run before getItem(). It
        // visits one level; submenus are reached by the recursion below.
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            // The values are matched to the fields of Entry by position. Swapping two of the bools
            // here or there would still compile and mix up ticked, enabled and header.
            Entry entry { item.text, item.itemID, item.isTicked, item.isEnabled, item.isSectionHeader, {} };

            if (item.subMenu != nullptr)
                entry.subMenu = entriesOf (*item.subMenu);

            entries.push_back (std::move (entry));
        }

        return entries;
    }

    // Looks at the given level only and returns the first match, or nullptr. The pointer refers
    // into the vector, so the caller has to keep the menu in a variable for as long as it uses the
    // entry.
    const Entry* find (const std::vector<Entry>& entries, const juce::String& text)
    {
        for (const auto& e : entries)
            if (e.text == text)
                return &e;

        return nullptr;
    }

    // Keeps menu order and includes headers, so comparing the result with a list checks order,
    // missing entries and surplus entries at once.
    juce::StringArray textsOf (const std::vector<Entry>& entries)
    {
        juce::StringArray texts;

        for (const auto& e : entries)
            texts.add (e.text);

        return texts;
    }

    /** alphaId, bravoId, charlieId and deltaId take two channels and MIDI each; stored: alphaId 0 -> bravoId 0, bravoId 0 -> charlieId 0, bravoId 1 -> deltaId 1 and
        alphaId's MIDI -> bravoId. The engine processors 158 to 160 sit in the router before them. */
    struct RoutingMenusTest  : public RouterFixture
    {
        RoutingMenusTest()
        {
            // The first element spells out std::pair so that the type of the list can be deduced;
            // the other braces convert to it. The order matters, because the menus list processors
            // in router order.
            for (auto [id, name] : { std::pair { alphaId, "Alpha" }, { bravoId, "Bravo" }, { charlieId, "Charlie" }, { deltaId, "Delta" } })
                addProcessor (id)->setName (name, false);

            // EXPECT is needed here, since the ASSERT macros return from the function and do not
            // compile in a constructor. After a failed connect the test body still runs.
            EXPECT_TRUE (connect (alphaId, 0, bravoId, 0));
            // The loop checks rely on this shape: alphaId reaches charlieId only through bravoId,
            // and charlieId and deltaId share a source without a path between them.
            EXPECT_TRUE (connect (bravoId, 0, charlieId, 0));
            EXPECT_TRUE (connect (bravoId, 1, deltaId, 1));
            EXPECT_TRUE (connect (alphaId, routingMenusMidi, bravoId, routingMenusMidi));
        }

        // Looked up at each call, so it stays right when a test adds nodes of its own.
        int indexOf (int nodeId) const  { return router.getNodes().indexOf (router.getNodeForId (nodeId)); }

        // With chooseSource the menu lists what can feed the node's input channel, otherwise where
        // its output channel can go. A null stored patch means that the ticks show the live
        // connections.
        std::vector<Entry> audioMenu (int nodeId, int channel, bool chooseSource,
                                      const PatchContainer* stored = nullptr, bool hardwareOnly = false)
        {
            juce::PopupMenu menu;
            router.fillAudioConnectionMenu (menu, nodeId, channel, chooseSource, stored, hardwareOnly);
            return entriesOf (menu);
        }

        // Takes no channel, as a node has a single MIDI connection point per direction.
        std::vector<Entry> midiMenu (int nodeId, bool chooseSource, const PatchContainer* stored = nullptr)
        {
            juce::PopupMenu menu;
            router.fillMidiConnectionMenu (menu, nodeId, chooseSource, stored);
            return entriesOf (menu);
        }

    };
}

//==============================================================================
TEST (RoutingMenuItemIds, EncodeNodeIndexAndChannel)
{
    struct Case { int nodeIndex, channel, itemId; };

    // An id is (nodeIndex + 1) * 65536 + channel: node 1, channel 7 gives 2 * 65536 + 7 = 131079.
    // The added one keeps the first node's first channel away from 0, which JUCE returns for a
    // dismissed menu.
    for (const auto& c : { Case { 0, 0, 65536 }, Case { 0, 1, 65537 }, Case { 1, 7, 131079 },
                           Case { 5, 11, 6 * 65536 + 11 }, Case { 99, 63, 100 * 65536 + 63 } })
    {
        EXPECT_EQ (RoutingMenus::getAudioItemId (c.nodeIndex, c.channel), c.itemId);
        // Going back, 393227 holds 65536 six times with 11 left over, which is node index 5 and
        // channel 11. This works as long as a channel stays below 65536.
        EXPECT_EQ (RoutingMenus::getNodeIndexOfAudioItem (c.itemId), c.nodeIndex);
        EXPECT_EQ (RoutingMenus::getChannelOfAudioItem (c.itemId), c.channel);
    }

    // Cannot clash with a channel, since the smallest id of a channel is 65536.
    EXPECT_EQ (RoutingMenus::notConnectedItemId, -1);
}

//==============================================================================
TEST_F (RoutingMenusTest, SourceMenuOffersOtherProcessorsAndDisablesThoseFedByTheNode)
{
    const auto entries = audioMenu (bravoId, 0, true);

    // Stops the test here if the menu is empty, because entries[0] would then be undefined
    // behaviour.
    ASSERT_FALSE (entries.empty());
    EXPECT_EQ (entries[0].text, "Not Connected");
    EXPECT_EQ (entries[0].id, -1);
    EXPECT_TRUE (entries[0].enabled);
    // This entry is not ticked for an unconnected channel either: the loop at the end of the test
    // expects no tick at all for input 1.
    EXPECT_FALSE (entries[0].ticked);

    // Without a device there are no hardware channels.
    EXPECT_EQ (find (entries, "Hardware Inputs"), nullptr);

    auto* header = find (entries, "Other Plugins");
    ASSERT_NE (header, nullptr);
    EXPECT_TRUE (header->header);

    // Every node but the hardware and the node itself, in router order: the engine processors
    // (listen bus, audio cues, timecode reader) are sources too.
    juce::StringArray expected { "Not Connected", "Other Plugins" };

    // The expected list is built from the live nodes, so the names of the engine processors need
    // not be repeated here.
    for (auto* node : router.getNodes())
        if (node->nodeId != AudioEngine::Router::hardwareInputNodeId
             && node->nodeId != AudioEngine::Router::hardwareOutputNodeId && node->nodeId != bravoId)
            expected.add (node->processor->getName());

    // Guards the loop above: two fixed texts, three engine processors, and Alpha, Charlie and
    // Delta.
    ASSERT_EQ (expected.size(), 2 + 3 + 3);
    // Alpha and Charlie become neighbours because Bravo, which sits between them in the router, is
    // left out.
    EXPECT_EQ (expected.indexOf ("Alpha") + 1, expected.indexOf ("Charlie"));

    EXPECT_EQ (textsOf (entries), expected);
    EXPECT_EQ (find (entries, "Bravo"), nullptr);

    auto* alpha = find (entries, "Alpha");
    ASSERT_NE (alpha, nullptr);
    EXPECT_TRUE (alpha->enabled);
    // The processor's own entry is ticked as soon as one of its channels is, so the connection
    // shows without opening the submenu.
    EXPECT_TRUE (alpha->ticked) << "A 0 feeds B 0";
    ASSERT_EQ (alpha->subMenu.size(), 2u);
    EXPECT_EQ (alpha->subMenu[0].text, "Alpha Output 01");
    EXPECT_EQ (alpha->subMenu[0].id, RoutingMenus::getAudioItemId (indexOf (alphaId), 0));
    EXPECT_TRUE (alpha->subMenu[0].ticked);
    EXPECT_EQ (alpha->subMenu[1].text, "Alpha Output 02");
    EXPECT_EQ (alpha->subMenu[1].id, RoutingMenus::getAudioItemId (indexOf (alphaId), 1));
    EXPECT_FALSE (alpha->subMenu[1].ticked);

    for (const auto* fed : { "Charlie", "Delta" })
    {
        // Such processors stay in the list but disabled. deltaId is fed by output 1 and charlieId
        // by output 0, so the check covers the node as a whole and not the channel asked about.
        auto* entry = find (entries, fed);
        ASSERT_NE (entry, nullptr) << fed;
        EXPECT_FALSE (entry->enabled) << fed << " is fed by B: taking its output would close a loop";
        EXPECT_FALSE (entry->ticked) << fed;
    }

    // Ticks follow the channel asked about: bravoId's input 1 is fed by nothing.
    for (const auto& e : audioMenu (bravoId, 1, true))
        EXPECT_FALSE (e.ticked) << e.text;
}

TEST_F (RoutingMenusTest, DestinationMenuLeavesOutTheListenBusAndDisablesThoseFeedingTheNode)
{
    // alphaId 0 -> bravoId 0 -> charlieId 0; asking for the destinations of charlieId's output 0.
    const auto entries = audioMenu (charlieId, 0, false);

    ASSERT_FALSE (entries.empty());
    EXPECT_EQ (entries[0].text, "Not Connected");
    EXPECT_EQ (entries[0].id, -1);
    EXPECT_EQ (find (entries, "Hardware Outputs"), nullptr);

    const auto* listenBus = router.getNodeForId (AudioEngine::Router::listenBusNodeId);
    ASSERT_NE (listenBus, nullptr);
    EXPECT_EQ (find (entries, listenBus->processor->getName()), nullptr);
    EXPECT_EQ (find (entries, "Charlie"), nullptr);

    // alphaId has no direct connection to charlieId, so its entry is disabled only if the check
    // follows the chain through bravoId.
    for (const auto* feeding : { "Alpha", "Bravo" })
    {
        auto* entry = find (entries, feeding);
        ASSERT_NE (entry, nullptr) << feeding;
        EXPECT_FALSE (entry->enabled) << feeding;
    }

    // deltaId is fed by bravoId like charlieId, but nothing leads from it to charlieId, so
    // connecting the two closes no loop.
    auto* delta = find (entries, "Delta");
    ASSERT_NE (delta, nullptr);
    EXPECT_TRUE (delta->enabled);
    EXPECT_FALSE (delta->ticked);
    ASSERT_EQ (delta->subMenu.size(), 2u);
    // Channel texts count from 1 and ids from 0: "Input 02" has channel 1 in its id.
    EXPECT_EQ (delta->subMenu[1].text, "Delta Input 02");
    EXPECT_EQ (delta->subMenu[1].id, RoutingMenus::getAudioItemId (indexOf (deltaId), 1));

    // bravoId's output 1 goes to deltaId's input 1.
    auto fromB = audioMenu (bravoId, 1, false);
    auto* deltaFromB = find (fromB, "Delta");
    ASSERT_NE (deltaFromB, nullptr);
    EXPECT_TRUE (deltaFromB->ticked);
    EXPECT_FALSE (deltaFromB->subMenu[0].ticked);
    EXPECT_TRUE (deltaFromB->subMenu[1].ticked);
}

TEST_F (RoutingMenusTest, HardwareChannelsAreListedByTheirDisplayNames)
{
    // Without a device, virtual channels are the only hardware channels.
    auto& core = dataModule->getAudioCore();
    core.addVirtualInput();
    core.addVirtualInput();
    core.addVirtualOutput();
    dispatchMessages();
    // Labels are indexed from 0, so this names the second virtual input; the first keeps "Virtual
    // 1". The label is set before updateChannelNames() so that the new name is picked up.
    core.inputLabels.set (1, "Vox");
    core.updateChannelNames();

    ASSERT_TRUE (connect (AudioEngine::Router::hardwareInputNodeId, 1, bravoId, 0));
    ASSERT_TRUE (connect (bravoId, 1, AudioEngine::Router::hardwareOutputNodeId, 0));
    // The literal ids below depend on these positions: input channel 0 is (0 + 1) * 65536 = 65536,
    // and output channel 0 is (1 + 1) * 65536 = 131072.
    ASSERT_EQ (indexOf (AudioEngine::Router::hardwareInputNodeId), 0);
    ASSERT_EQ (indexOf (AudioEngine::Router::hardwareOutputNodeId), 1);

    const auto sources = audioMenu (bravoId, 0, true, nullptr, true);
    EXPECT_EQ (textsOf (sources), juce::StringArray ({ "Not Connected", "Hardware Inputs", "Virtual 1", "Vox" }));
    // Hardware channels stand in the top level, not in a submenu, so index 2 is the first channel
    // after "Not Connected" and the header.
    EXPECT_TRUE (sources[1].header);
    EXPECT_EQ (sources[2].id, 65536);
    EXPECT_FALSE (sources[2].ticked);
    EXPECT_EQ (sources[3].id, 65537);
    EXPECT_TRUE (sources[3].ticked);

    // The hardware comes before the processors.
    const auto all = audioMenu (bravoId, 0, true);
    EXPECT_EQ (textsOf (all).indexOf ("Vox") + 1, textsOf (all).indexOf ("Other Plugins"));

    const auto destinations = audioMenu (bravoId, 1, false, nullptr, true);
    EXPECT_EQ (textsOf (destinations), juce::StringArray ({ "Not Connected", "Hardware Outputs", "Virtual 1" }));
    EXPECT_EQ (destinations[2].id, 131072);
    EXPECT_TRUE (destinations[2].ticked);
    // bravoId's output 0 goes to charlieId, so the tick belongs to output 1 alone.
    EXPECT_FALSE (audioMenu (bravoId, 0, false, nullptr, true)[2].ticked);

    // alphaId stored patch decides the hardware ticks too.
    PatchContainer patch;
    // The patch uses hardware channel 0 where the live routing uses channel 1, so the tick has to
    // move from "Vox" to "Virtual 1".
    patch.addConnection (AudioEngine::Router::hardwareInputNodeId, 0, bravoId, 0);
    const auto fromPatch = audioMenu (bravoId, 0, true, &patch, true);
    EXPECT_TRUE (fromPatch[2].ticked);
    EXPECT_FALSE (fromPatch[3].ticked);
}

TEST_F (RoutingMenusTest, HardwareOnlyLeavesOutTheProcessors)
{
    for (auto chooseSource : { true, false })
    {
        // No virtual channels are added here, so there is no hardware to list, and the section
        // headers disappear along with their entries.
        const auto entries = audioMenu (bravoId, 0, chooseSource, nullptr, true);
        EXPECT_EQ (textsOf (entries), juce::StringArray ("Not Connected")) << chooseSource;
    }
}

TEST_F (RoutingMenusTest, ChannelNumbersHaveTwoDigitsAtLeast)
{
    // Twelve channels reach past the change from a padded to an unpadded number.
    constexpr int wide = 100010;
    addProcessor (wide, 12, 12)->setName ("Wide", false);

    const auto sourceMenu = audioMenu (bravoId, 0, true);
    auto* sources = find (sourceMenu, "Wide");
    ASSERT_NE (sources, nullptr);
    ASSERT_EQ (sources->subMenu.size(), 12u);

    for (int j = 0; j < 12; ++j)
    {
        // The padding ends at j = 9: j = 8 gives "09" and j = 9 gives "10".
        const auto number = j < 9 ? "0" + juce::String (j + 1) : juce::String (j + 1);
        EXPECT_EQ (sources->subMenu[(size_t) j].text, "Wide Output " + number);
        EXPECT_EQ (sources->subMenu[(size_t) j].id, (indexOf (wide) + 1) * 65536 + j);
    }

    const auto destinationMenu = audioMenu (bravoId, 0, false);
    auto* destinations = find (destinationMenu, "Wide");
    ASSERT_NE (destinations, nullptr);
    ASSERT_EQ (destinations->subMenu.size(), 12u);
    EXPECT_EQ (destinations->subMenu[8].text, "Wide Input 09");
    EXPECT_EQ (destinations->subMenu[9].text, "Wide Input 10");
}

TEST_F (RoutingMenusTest, StoredPatchDecidesTheTicks)
{
    // The patch feeds bravoId 0 from charlieId 1 only, where the live routing feeds it from alphaId 0.
    PatchContainer patch;
    // Uses another source and another channel than the live connection, so a tick taken from the
    // wrong place would show.
    patch.addConnection (charlieId, 1, bravoId, 0);

    const auto entries = audioMenu (bravoId, 0, true, &patch);

    auto* alpha = find (entries, "Alpha");
    auto* charlie = find (entries, "Charlie");
    ASSERT_NE (alpha, nullptr);
    ASSERT_NE (charlie, nullptr);
    // The patch replaces the live connections for the ticks and is not merged with them; otherwise
    // Alpha would still be ticked.
    EXPECT_FALSE (alpha->ticked);
    EXPECT_FALSE (alpha->subMenu[0].ticked);
    // Charlie ends up both ticked and disabled, because the tick comes from the patch and the
    // enabled state from the live graph.
    EXPECT_TRUE (charlie->ticked);
    EXPECT_TRUE (charlie->subMenu[1].ticked);

    // The loop test still asks the live router.
    EXPECT_FALSE (charlie->enabled);
}

//==============================================================================
TEST_F (RoutingMenusTest, MidiMenuOffersOnlyProcessorsOfTheRightDirection)
{
    constexpr int noMidiOut = 100005, noMidiIn = 100006;
    // The two flags stand for MIDI input and MIDI output: Listener shows up only as a destination,
    // Talker only as a source.
    addProcessor (noMidiOut, 2, 2, true, false)->setName ("Listener", false);
    addProcessor (noMidiIn, 2, 2, false, true)->setName ("Talker", false);

    // MIDI devices are never offered, also when connected.
    auto& handler = dataModule->getAudioCore().getMidiHandler();
    const auto keys = handler.addInputDevice (-1, -1, "Keys", true)->getId();
    const auto synth = handler.addOutputDevice (-1, -1, "Synth", true)->getId();
    ASSERT_TRUE (connect (keys, routingMenusMidi, bravoId, routingMenusMidi));
    ASSERT_TRUE (connect (alphaId, routingMenusMidi, synth, routingMenusMidi));

    const auto sources = midiMenu (bravoId, true);
    // The full comparison also proves what is absent: Bravo itself, Listener, the connected Keys
    // device, the engine processors and a "Not Connected" entry. The trailing space belongs to the
    // text, and find() needs it too.
    EXPECT_EQ (textsOf (sources),
               juce::StringArray ({ "Other Plugins", "Alpha MIDI Output ", "Charlie MIDI Output ",
                                    "Delta MIDI Output ", "Talker MIDI Output " }));
    EXPECT_TRUE (sources[0].header);

    auto* alpha = find (sources, "Alpha MIDI Output ");
    // Unlike in the audio menu, the id is the node id itself, since there is no channel to encode.
    EXPECT_EQ (alpha->id, alphaId);
    EXPECT_TRUE (alpha->ticked);
    EXPECT_TRUE (alpha->enabled);

    // bravoId feeds charlieId and deltaId (audio), so their MIDI would close a loop.
    EXPECT_FALSE (find (sources, "Charlie MIDI Output ")->enabled);
    // The loop check does not separate audio from MIDI: an audio connection from bravoId is enough
    // to rule out MIDI coming back.
    EXPECT_FALSE (find (sources, "Delta MIDI Output ")->enabled);
    EXPECT_FALSE (find (sources, "Talker MIDI Output ")->ticked);
    EXPECT_EQ (find (sources, "Talker MIDI Output ")->id, noMidiIn);

    const auto destinations = midiMenu (alphaId, false);
    // Synth is missing although alphaId is connected to it, and so is Talker, which takes no MIDI.
    EXPECT_EQ (textsOf (destinations),
               juce::StringArray ({ "Other Plugins", "Bravo MIDI Input ", "Charlie MIDI Input ",
                                    "Delta MIDI Input ", "Listener MIDI Input " }));

    auto* bravo = find (destinations, "Bravo MIDI Input ");
    EXPECT_EQ (bravo->id, bravoId);
    EXPECT_TRUE (bravo->ticked);
    EXPECT_TRUE (bravo->enabled);

    // From charlieId, alphaId and bravoId feed it.
    const auto fromC = midiMenu (charlieId, false);
    EXPECT_FALSE (find (fromC, "Alpha MIDI Input ")->enabled);
    EXPECT_FALSE (find (fromC, "Bravo MIDI Input ")->enabled);
    // deltaId has no path to charlieId, so it remains available.
    EXPECT_TRUE (find (fromC, "Delta MIDI Input ")->enabled);
}

TEST_F (RoutingMenusTest, MidiMenuTicksFollowAStoredPatch)
{
    PatchContainer patch;
    // bravoId's live MIDI source is alphaId, so only a tick read from the patch can land on Delta.
    patch.addConnection (deltaId, routingMenusMidi, bravoId, routingMenusMidi);

    const auto sources = midiMenu (bravoId, true, &patch);
    EXPECT_FALSE (find (sources, "Alpha MIDI Output ")->ticked);
    EXPECT_TRUE (find (sources, "Delta MIDI Output ")->ticked);
}

//==============================================================================
TEST_F (RoutingMenusTest, DescriptionsCountOrNameTheMidiPeers)
{
    // These add to the alphaId to bravoId connection made by the fixture, giving alphaId two
    // targets and deltaId two sources.
    ASSERT_TRUE (connect (charlieId, routingMenusMidi, deltaId, routingMenusMidi));
    ASSERT_TRUE (connect (bravoId, routingMenusMidi, deltaId, routingMenusMidi));
    ASSERT_TRUE (connect (alphaId, routingMenusMidi, charlieId, routingMenusMidi));

    // MIDI: alphaId -> bravoId, alphaId -> charlieId, charlieId -> deltaId, bravoId -> deltaId.
    struct Case { int nodeId; bool inputSide; const char* expected; };

    // No peer reads "Not Connected", one peer is named, and two are counted. A named peer is
    // described by its own side, so bravoId's input shows Alpha's "MIDI Out". bravoId's audio
    // connection to charlieId is not counted, which is why its output names Delta alone.
    for (const auto& c : { Case { alphaId, true,  "Not Connected" },
                           Case { alphaId, false, "Split to 2 targets" },
                           Case { bravoId, true,  "Alpha MIDI Out" },
                           Case { bravoId, false, "Delta MIDI In" },
                           Case { deltaId, true,  "Summed from 2 sources" },
                           Case { deltaId, false, "Not Connected" } })
        EXPECT_EQ (router.getConnectionDescription (c.nodeId, c.inputSide, nullptr), juce::String (c.expected))
            << c.nodeId << (c.inputSide ? " in" : " out");
}

TEST_F (RoutingMenusTest, DescriptionsFollowAStoredPatch)
{
    // The live routing has alphaId's MIDI -> bravoId; the patch has deltaId and charlieId -> bravoId, and bravoId -> alphaId.
    PatchContainer patch;
    patch.addConnection (deltaId, routingMenusMidi, bravoId, routingMenusMidi);
    patch.addConnection (bravoId, routingMenusMidi, alphaId, routingMenusMidi);

    EXPECT_EQ (router.getConnectionDescription (bravoId, true, &patch), "Delta MIDI Out");
    EXPECT_EQ (router.getConnectionDescription (alphaId, true, &patch), "Bravo MIDI Out");
    EXPECT_EQ (router.getConnectionDescription (bravoId, false, &patch), "Alpha MIDI In");
    EXPECT_EQ (router.getConnectionDescription (alphaId, false, &patch), "Not Connected") << "no output of A in the patch";

    // A second peer on each side turns the name into a count, as it does with live connections.
    patch.addConnection (charlieId, routingMenusMidi, bravoId, routingMenusMidi);
    patch.addConnection (bravoId, routingMenusMidi, charlieId, routingMenusMidi);
    EXPECT_EQ (router.getConnectionDescription (bravoId, true, &patch), "Summed from 2 sources");
    EXPECT_EQ (router.getConnectionDescription (bravoId, false, &patch), "Split to 2 targets");

    // alphaId peer that is no node of the router has no name.
    PatchContainer stale;
    // The result is an empty text and not "Not Connected": the connection exists in the patch, but
    // its peer cannot be named.
    stale.addConnection (999999, routingMenusMidi, charlieId, routingMenusMidi);
    stale.addConnection (charlieId, routingMenusMidi, 999998, routingMenusMidi);
    EXPECT_EQ (router.getConnectionDescription (charlieId, true, &stale), "");
    EXPECT_EQ (router.getConnectionDescription (charlieId, false, &stale), "");
}

TEST_F (RoutingMenusTest, MidiDevicesAreNamedByTheirLabels)
{
    auto& handler = dataModule->getAudioCore().getMidiHandler();
    const auto keys = handler.addInputDevice (-1, -1, "Keys", true)->getId();
    const auto synth = handler.addOutputDevice (-1, -1, "Synth", true)->getId();
    ASSERT_TRUE (connect (keys, routingMenusMidi, charlieId, routingMenusMidi));
    ASSERT_TRUE (connect (charlieId, routingMenusMidi, synth, routingMenusMidi));

    // A device is described by its label alone, without the "MIDI Out" or "MIDI In" that follows a
    // processor's name.
    EXPECT_EQ (router.getConnectionDescription (charlieId, true, nullptr), "Keys");
    EXPECT_EQ (router.getConnectionDescription (charlieId, false, nullptr), "Synth");
}

TEST_F (RoutingMenusTest, APeerThatIsNeitherProcessorNorDeviceHasNoName)
{
    // The node carries MIDI but is no processor and no MIDI device.
    auto other = std::make_shared<EngineTestProcessor> (0, 0, true);
    // Unlike the unknown ids in a stored patch, this peer is a real node with a live connection,
    // and the description is still empty.
    router.addNode (other.get(), other, 100020);
    ASSERT_TRUE (connect (100020, routingMenusMidi, charlieId, routingMenusMidi));

    EXPECT_EQ (router.getConnectionDescription (charlieId, true, nullptr), "");
}
