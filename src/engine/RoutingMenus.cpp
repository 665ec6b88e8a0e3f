/*
 * Builds the routing editors' pop-up menus and the text that sums up a node's MIDI connections.
 * Menu building walks the router's node list, forms for each possible peer the link that choosing
 * it would make, and looks that link up to set the tick. Links are looked up in the stored patch
 * when the caller passes one and in the router's connections otherwise, while node names, channel
 * counts and the loop test come from the live engine in both cases. Nothing is cached between
 * calls, so a menu shows the state at the moment it is filled.
 */
#include "engine/RoutingMenus.h"
#include "engine/AudioCore.h"
#include "engine/MidiInputDevice.h"
#include "engine/MidiOutputDevice.h"
#include "engine/PatchContainer.h"
#include "engine/Router.h"
#include "processors/VmProcessorBase.h"

namespace AudioEngine
{

namespace
{
    // Below these ids sit the hardware nodes and the MIDI devices, which the processor menus leave out;
    // the MIDI menu also leaves out the listen bus, the audio-cue engine and the timecode reader.
    constexpr int firstAudioPeerId = 65;
    constexpr int firstMidiPeerId = 162;

    constexpr int midi = Router::midiChannelIndex;

    /** Channel numbers count from 1, two digits at least: "01" to "09", then "10", "11" and so on. */
    juce::String getChannelNumberText (int channel)
    {
        return juce::String (channel + 1).paddedLeft ('0', 2);
    }

    // Null for a node whose processor is of another class. The menus use that to skip a node, and
    // getMidiPeerName to go on to the MIDI device classes.
    VmProcessorBase* asProcessor (const Node& node)
    {
        return dynamic_cast<VmProcessorBase*> (node.processor.get());
    }
}

// Keeps references only, so both objects must outlive this one.
RoutingMenus::RoutingMenus (AudioCore& core, const Router& owner)
    : audioCore (core),
      router (owner)
{
}

//==============================================================================
void RoutingMenus::fillAudioConnectionMenu (juce::PopupMenu& menu, int nodeId, int channel, bool chooseSource,
                                            const PatchContainer* stored, bool hardwareOnly) const
{
    // The id -1 cannot clash with a channel item: the smallest channel id is 65536, for node index
    // 0 and channel 0.
    menu.addItem (notConnectedItemId, "Not Connected");
    addHardwareItems (menu, nodeId, channel, chooseSource, stored);

    if (! hardwareOnly)
        addProcessorSubMenus (menu, nodeId, channel, chooseSource, stored);
}

void RoutingMenus::addHardwareItems (juce::PopupMenu& menu, int nodeId, int channel, bool chooseSource,
                                     const PatchContainer* stored) const
{
    const auto hardwareId = chooseSource ? Router::hardwareInputNodeId : Router::hardwareOutputNodeId;
    const auto numChannels = chooseSource ? audioCore.getNumInputChannels() : audioCore.getNumOutputChannels();
    const auto& hardware = chooseSource ? router.getHardwareInput() : router.getHardwareOutput();

    // Without device channels the section header is left out too.
    if (numChannels < 1)
        return;

    menu.addSectionHeader (chooseSource ? "Hardware Inputs" : "Hardware Outputs");
    // Item ids hold the place in the node list, not the node id. Index 1 with channel 3 gives 2 *
    // 65536 + 3 = 131075, which decodes to 131075 / 65536 - 1 = 1 and a remainder of 3. An id must
    // therefore be decoded against the same node order it was made from.
    const auto nodeIndex = router.getNodes().indexOf (router.getNodeForId (hardwareId));

    for (int i = 0; i < numChannels; ++i)
    {
        const auto link = makeLink (hardwareId, i, nodeId, channel, chooseSource);

        // The listed channel's display name; a name list that lags behind gives an empty text.
        const auto name = chooseSource ? hardware->getHardwareInputName (i) : hardware->getHardwareOutputName (i);
        menu.addItem (getAudioItemId (nodeIndex, i), name, true, isConnected (link, stored));
    }
}

void RoutingMenus::addProcessorSubMenus (juce::PopupMenu& menu, int nodeId, int channel, bool chooseSource,
                                         const PatchContainer* stored) const
{
    menu.addSectionHeader ("Other Plugins");
    const auto& nodes = router.getNodes();

    for (int nodeIndex = 0; nodeIndex < nodes.size(); ++nodeIndex)
    {
        auto& peer = *nodes.getUnchecked (nodeIndex);
        auto* processor = asProcessor (peer);

        // The listen bus is left out only as a destination; it can still be chosen as a source.
        // The null test has to come before the processor's name and channel counts are read below.
        if (peer.nodeId < firstAudioPeerId || peer.nodeId == nodeId || processor == nullptr
             || (! chooseSource && peer.nodeId == Router::listenBusNodeId))
            continue;

        const auto name = processor->getName();
        const auto numChannels = chooseSource ? processor->getTotalNumOutputChannels()
                                              : processor->getTotalNumInputChannels();
        juce::PopupMenu channels;
        // Ticks the peer's own entry as well, so a connection shows without opening the sub-menu.
        auto anyTicked = false;

        for (int j = 0; j < numChannels; ++j)
        {
            const auto link = makeLink (peer.nodeId, j, nodeId, channel, chooseSource);
            const auto ticked = isConnected (link, stored);
            anyTicked = anyTicked || ticked;

            channels.addItem (getAudioItemId (nodeIndex, j),
                              name + (chooseSource ? " Output " : " Input ") + getChannelNumberText (j),
                              true, ticked);
        }

        // A source that the node already feeds, or a destination that already feeds the node, would
        // close a loop.
        const auto closesLoop = chooseSource ? isUpstream (nodeId, peer.nodeId)
                                             : isUpstream (peer.nodeId, nodeId);

        // With a stored patch an entry can be ticked and disabled at once: the tick comes from the
        // patch, the loop test from the live routing.
        menu.addSubMenu (name, channels, ! closesLoop, nullptr, anyTicked);
    }
}

//==============================================================================
void RoutingMenus::fillMidiConnectionMenu (juce::PopupMenu& menu, int nodeId, bool chooseSource,
                                           const PatchContainer* stored) const
{
    menu.addSectionHeader ("Other Plugins");

    for (auto* peer : router.getNodes())
    {
        auto* processor = asProcessor (*peer);

        // Choosing a source needs a peer that produces MIDI, choosing a destination one that
        // accepts it.
        if (peer->nodeId < firstMidiPeerId || peer->nodeId == nodeId || processor == nullptr
             || ! (chooseSource ? processor->producesMidi() : processor->acceptsMidi()))
            continue;

        const auto link = makeLink (peer->nodeId, midi, nodeId, midi, chooseSource);
        const auto closesLoop = chooseSource ? isUpstream (nodeId, peer->nodeId)
                                             : isUpstream (peer->nodeId, nodeId);

        // The node id serves directly as item id. The filter above lets through only ids from 162,
        // so none is 0, the result a pop-up menu gives when dismissed.
        menu.addItem (peer->nodeId,
                      processor->getName() + (chooseSource ? " MIDI Output " : " MIDI Input "),
                      ! closesLoop, isConnected (link, stored));
    }
}

//==============================================================================
juce::String RoutingMenus::getConnectionDescription (int nodeId, bool inputSide, const PatchContainer* stored) const
{
    const auto links = getMidiLinks (nodeId, inputSide, stored);

    if (links.isEmpty())
        return "Not Connected";

    if (links.size() > 1)
        return (inputSide ? "Summed from " : "Split to ") + juce::String (links.size())
             + (inputSide ? " sources" : " targets");

    // Exactly one link is left here, and the peer sits at its source end for the input side and at
    // its destination end for the output side.
    return inputSide ? getMidiPeerName (links.getReference (0).sourceNodeId, true)
                     : getMidiPeerName (links.getReference (0).destNodeId, false);
}

juce::Array<RoutingMenus::Link> RoutingMenus::getMidiLinks (int nodeId, bool inputSide, const PatchContainer* stored) const
{
    juce::Array<Link> links;

    if (stored == nullptr)
    {
        for (const auto& c : router.getConnections())
        {
            // Links to the listen bus are skipped on the output side, so a node that feeds one
            // synth and the listen bus is described by the synth's name, not as split to 2
            // targets.
            const auto matches = inputSide ? (c.destNodeId == nodeId && c.destChannel == midi)
                                           : (c.sourceNodeId == nodeId && c.sourceChannel == midi
                                               && c.destNodeId != Router::listenBusNodeId);
            if (matches)
                links.add ({ c.sourceNodeId, c.sourceChannel, c.destNodeId, c.destChannel });
        }

        return links;
    }

    // A patch is ordered by output, so finding what feeds an input means searching the points of
    // every output, whereas the output side needs a single lookup. An output the patch doesn't
    // hold gives an empty list, hence "Not Connected".
    if (inputSide)
    {
        for (auto* output : stored->getOutputs())
            for (auto* point : output->points)
                if (point->goesTo ((juce::uint32) nodeId, midi))
                    links.add ({ (int) point->outputNodeId, point->outputChannelId, nodeId, midi });
    }
    else if (auto* output = stored->findOutput ((juce::uint32) nodeId, midi))
    {
        for (auto* point : output->points)
            links.add ({ nodeId, midi, (int) point->inputNodeId, point->inputChannelId });
    }

    return links;
}

juce::String RoutingMenus::getMidiPeerName (int peerNodeId, bool peerIsSource) const
{
    auto* peer = router.getNodeForId (peerNodeId);

    // A stored patch can name a node that the router doesn't have now; the description is then
    // empty.
    if (peer == nullptr)
        return {};

    if (auto* processor = asProcessor (*peer))
        return processor->getName() + (peerIsSource ? " MIDI Out" : " MIDI In");

    auto* device = peer->processor.get();

    // A device is named only when its direction fits its end of the link: an input device as
    // source, an output device as destination.
    if (peerIsSource ? dynamic_cast<MidiInputDevice*> (device) != nullptr
                     : dynamic_cast<MidiOutputDevice*> (device) != nullptr)
        return device->getName();

    return {};
}

//==============================================================================
RoutingMenus::Link RoutingMenus::makeLink (int peerId, int peerChannel, int nodeId, int channel, bool peerIsSource) noexcept
{
    // Puts the peer at the end it would take. Peer 1, channel 0 and node 100001, channel 3 give
    // 1/0 to 100001/3 with the peer as source, and 100001/3 to 1/0 otherwise.
    return peerIsSource ? Link { peerId, peerChannel, nodeId, channel }
                        : Link { nodeId, channel, peerId, peerChannel };
}

bool RoutingMenus::isConnected (const Link& link, const PatchContainer* stored) const
{
    if (stored != nullptr)
        return stored->containsConnection ((juce::uint32) link.sourceNodeId, link.sourceChannel,
                                           (juce::uint32) link.destNodeId, link.destChannel);

    return router.getConnections().contains ({ link.sourceNodeId, link.sourceChannel, link.destNodeId, link.destChannel });
}

bool RoutingMenus::isUpstream (int candidateId, int nodeId) const
{
    // A path that visits no node twice has fewer connections than there are nodes, so the node
    // count as depth reaches even the longest chain.
    return router.isUpstreamOf (candidateId, nodeId, router.getNodes().size());
}

} // namespace AudioEngine
