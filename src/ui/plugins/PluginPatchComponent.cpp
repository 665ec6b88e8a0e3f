/*
 * Shows which peers each channel of one side of a processor is connected to, and edits those
 * connections. setProcessor rebuilds rows and bus labels from the processor's channel counts;
 * change messages from the router, its two hardware processors and the stored patch then refresh
 * only the texts. A click travels from mouseDown through showMenu to chooseConnection, which turns
 * the menu result into a peer and passes it to the router or the patch methods. Whether
 * storedPatch is null decides that branch, both for reading peers and for changing them. Edits do
 * not touch the rows directly: the texts follow when the change message arrives.
 */
#include "ui/plugins/PluginPatchComponent.h"
#include "app/DataModule.h"
#include "engine/AudioCore.h"
#include "engine/AudioHardwareProcessor.h"
#include "engine/PatchContainer.h"
#include "engine/Router.h"
#include "engine/RoutingMenus.h"
#include "processors/VmProcessorBase.h"

namespace
{
    // A row holds its 15-point text whole: in a row of 12 pixels the names were cut, and the
    // underscores of channel names did not show.
    constexpr int patchRowHeight = 16;
    constexpr int busLabelHeight = 12;
    // The gap between two buses holds the lower bus's label: 12 of its 14 pixels, with 2 left free
    // above.
    constexpr int busGap = 14;
    constexpr int minimumHeight = 10;

    using AudioEngine::Router;
    using AudioEngine::RoutingMenus;

    /** Channel numbers count from 1, two digits at least. */
    juce::String twoDigits (int channel)
    {
        // Channel 0 gives "01" and channel 9 gives "10"; channel 99 gives "100", since padding
        // never shortens.
        return juce::String (channel + 1).paddedLeft ('0', 2);
    }
}

PluginPatchComponent::PluginPatchComponent (bool isInputSide, DataModule& dm)
    : inputSide (isInputSide),
      dataModule (dm)
{
    auto& router = dataModule.getAudioCore().getRouter();
    router.addChangeListener (this);

    // A new device renames the hardware channels that the rows name, often without a routing change.
    for (auto* hardware : { router.getHardwareInput().get(), router.getHardwareOutput().get() })
        hardware->addChangeListener (this);
}

PluginPatchComponent::~PluginPatchComponent()
{
    // Undoes the constructor's registrations one for one; a broadcaster that kept the pointer
    // would call a deleted listener.
    auto& router = dataModule.getAudioCore().getRouter();
    router.removeChangeListener (this);

    for (auto* hardware : { router.getHardwareInput().get(), router.getHardwareOutput().get() })
        hardware->removeChangeListener (this);

    // The weak reference is null when the patch was deleted first, and then there is nothing left
    // to unregister from.
    if (storedPatch != nullptr)
        storedPatch->removeChangeListener (this);
}

//==============================================================================
void PluginPatchComponent::setProcessor (VmProcessorBase* newProcessor, PatchContainer* newPatch)
{
    // Set before the rows are rebuilt, because updateRowTexts, reached through rebuildRows, reads
    // the member for its node id and not the parameter.
    processor = newProcessor;

    // Edits of a stored patch reach the router's listeners never: the rows follow the patch itself.
    if (newPatch != storedPatch)
    {
        // Leaving the old patch comes before the member is overwritten, or this component would
        // stay registered with a patch it no longer knows.
        if (storedPatch != nullptr)
            storedPatch->removeChangeListener (this);

        storedPatch = newPatch;

        if (storedPatch != nullptr)
            storedPatch->addChangeListener (this);
    }

    // Runs even when processor and patch are the same as before: showing a processor again is how
    // changed channel counts reach the rows.
    rebuildRows (newProcessor);
}

void PluginPatchComponent::rebuildRows (VmProcessorBase* shown)
{
    // OwnedArray deletes the labels, and a deleted component leaves its parent by itself. Pointers
    // from getRow or getBusLabel are invalid from here on.
    rows.clear();
    busLabels.clear();
    // For null the layout is emptied too, so getLayoutHeight falls back to its minimum: max (10, 0
    // + 0 - 14) = 10.
    cachedLayout = shown != nullptr ? shown->getBusesLayout() : juce::AudioProcessor::BusesLayout();

    const auto numRows = shown == nullptr ? 0
                                          : (inputSide ? shown->getTotalNumInputChannels() : shown->getTotalNumOutputChannels());

    for (int i = 0; i < numRows; ++i)
    {
        auto* row = rows.add (new juce::Label ("input" + juce::String (i)));
        // The id carries the zero-based channel number; showMenu reads it back to know which
        // channel was clicked.
        row->setComponentID (juce::String (i));
        // Both sides name their rows "input"; tests tell the outputs apart as "output" + channel.
        row->getProperties().set ("test-id", (inputSide ? "input" : "output") + juce::String (i));
        row->setFont (juce::Font (15.0f, juce::Font::plain));
        row->setBorderSize ({ 0, 5, 0, 5 });
        row->setColour (juce::Label::textColourId, juce::Colours::white);
        // The label receives the click, not this component. Listening to it brings the event to
        // mouseDown here, with eventComponent still naming the label.
        row->addMouseListener (this, false);
        addAndMakeVisible (row);
    }

    if (shown != nullptr && inputSide)
        rebuildBusLabels (*shown);

    layOutAndTell();
}

void PluginPatchComponent::rebuildBusLabels (VmProcessorBase& shown)
{
    // The first bus has no label. A processor without input buses would give -1, which jmax turns
    // into 0.
    const auto numLabels = juce::jmax (0, shown.getBusCount (true) - 1);

    while (busLabels.size() < numLabels)
    {
        auto* label = busLabels.add (new juce::Label());
        label->setFont (label->getFont().withHeight (11.0f));
        addAndMakeVisible (label);
    }

    busLabels.removeRange (numLabels, busLabels.size());

    // Label i belongs to bus i + 1, the same offset that resized uses when it places the labels.
    for (int i = 0; i < busLabels.size(); ++i)
        if (auto* bus = shown.getBus (true, i + 1))
            busLabels.getUnchecked (i)->setText (bus->getName(), juce::dontSendNotification);
}

void PluginPatchComponent::layOutAndTell()
{
    // setSize calls resized only when the size really changes. A new processor with as many rows
    // as the last would leave its new labels without bounds, hence the explicit call after it.
    setSize (getWidth(), rows.isEmpty() ? minimumHeight : rows.size() * patchRowHeight);
    resized();
    updateRowTexts();

    // A child's new size does not make its parent lay out again, so the parent is asked to, after
    // the rows are complete.
    if (auto* parent = getParentComponent())
        parent->resized();
}

const juce::Array<juce::AudioChannelSet>& PluginPatchComponent::getSideBuses() const noexcept
{
    return inputSide ? cachedLayout.inputBuses : cachedLayout.outputBuses;
}

int PluginPatchComponent::getLayoutHeight() const
{
    // Each bus counts one gap, and the last is taken off because gaps lie only between buses. A
    // stereo and a mono bus give 2 x 14 + 3 x 16 - 14 = 62, which is where the last row ends in
    // resized.
    return juce::jmax (minimumHeight, getSideBuses().size() * busGap + rows.size() * patchRowHeight - busGap);
}

//==============================================================================
void PluginPatchComponent::resized()
{
    // The rows start 3 pixels from the left, so the width is less by as much and they end at the
    // right edge.
    const auto width = getWidth() - 3;
    const auto& buses = getSideBuses();
    int y = 0, row = 0;

    // With a stereo and a mono bus, the first two rows stand at 0 and 16, y goes to 32 and then 46
    // with the gap, the second bus's label takes 34 to 46 and its row 46 to 62.
    for (int bus = 0; bus < buses.size(); ++bus)
    {
        // The output side has no bus labels, so the lookup gives null there; its buses are set
        // apart by the gap alone.
        if (bus > 0)
            if (auto* label = busLabels[bus - 1])
                label->setBounds (3, y - busLabelHeight, width, busLabelHeight);

        // The row check is needed because changeListenerCallback renews the layout without
        // rebuilding rows: the layout may then count more channels than there are rows.
        for (int i = 0; i < buses.getReference (bus).size() && row < rows.size(); ++i, y += patchRowHeight)
            rows.getUnchecked (row++)->setBounds (3, y, width, patchRowHeight);

        y += busGap;
    }
}

void PluginPatchComponent::updateRowTexts()
{
    // The 0 is a placeholder that is never looked up: without a processor the loop below leaves
    // out the peers.
    const auto nodeId = processor != nullptr ? (int) processor->getUid() : 0;

    for (int i = 0; i < rows.size(); ++i)
    {
        auto text = twoDigits (i);

        if (processor != nullptr)
            text << " - " << describe (getPeers (nodeId, i));

        rows.getUnchecked (i)->setText (text, juce::dontSendNotification);
    }
}

juce::Array<PluginPatchComponent::Peer> PluginPatchComponent::getPeers (int nodeId, int channel) const
{
    juce::Array<Peer> peers;

    if (storedPatch != nullptr)
    {
        for (auto* output : storedPatch->getOutputs())
        {
            // On the input side each point is tested for its own destination. On the output side
            // the test is on the output, so all points of a matching output are peers.
            for (auto* point : output->points)
            {
                if (inputSide && point->goesTo ((juce::uint32) nodeId, channel))
                    peers.add ({ (int) point->outputNodeId, point->outputChannelId });
                else if (! inputSide && output->isFrom ((juce::uint32) nodeId, channel))
                    peers.add ({ (int) point->inputNodeId, point->inputChannelId });
            }
        }

        // Returned even when empty: a channel that is free in the patch must not show its live
        // connections.
        return peers;
    }

    for (const auto& c : dataModule.getAudioCore().getRouter().getConnections())
    {
        // The listen bus is left out of an output's peers. A channel feeding one plug-in and the
        // listen bus reads as connected to that plug-in, not as split to two, and chooseInRouter
        // counts it as one as well.
        if (inputSide && c.destNodeId == nodeId && c.destChannel == channel)
            peers.add ({ c.sourceNodeId, c.sourceChannel });
        else if (! inputSide && c.sourceNodeId == nodeId && c.sourceChannel == channel
                  && c.destNodeId != Router::listenBusNodeId)
            peers.add ({ c.destNodeId, c.destChannel });
    }

    return peers;
}

juce::String PluginPatchComponent::describe (const juce::Array<Peer>& peers) const
{
    if (peers.isEmpty())
        return "Not Connected";

    if (peers.size() > 1)
        return inputSide ? "Summed from " + juce::String (peers.size()) + " sources"
                         : "Split to " + juce::String (peers.size()) + " destinations";

    return describePeer (peers.getReference (0));
}

juce::String PluginPatchComponent::describePeer (const Peer& peer) const
{
    const auto& router = dataModule.getAudioCore().getRouter();
    auto* node = router.getNodeForId (peer.nodeId);

    // A stored patch may name a node that the router does not have; the row then reads "01 - "
    // with nothing after it.
    if (node == nullptr)
        return {};

    // An input's peer is a source, so only the hardware input can be meant, and for outputs only
    // the hardware output.
    const auto& hardware = inputSide ? router.getHardwareInput() : router.getHardwareOutput();

    if (node->processor.get() == hardware.get())
        return inputSide ? hardware->getHardwareInputName (peer.channel) : hardware->getHardwareOutputName (peer.channel);

    // The peer's end is the opposite one: an input row names the other processor's output, such as
    // "Reverb Out 02" for its channel 1.
    if (auto* other = dynamic_cast<VmProcessorBase*> (node->processor.get()))
        return other->getName() + (inputSide ? " Out " : " In ") + twoDigits (peer.channel);

    return {};
}

void PluginPatchComponent::changeListenerCallback (juce::ChangeBroadcaster*)
{
    updateRowTexts();

    // The rows stay: the owner shows the processor again when its channel counts change.
    if (processor != nullptr)
        cachedLayout = processor->getBusesLayout();
}

//==============================================================================
void PluginPatchComponent::mouseDown (const juce::MouseEvent& e)
{
    // showMenu uses the processor without asking again, so the null check here is what it relies
    // on.
    if (e.eventComponent == this || processor == nullptr)
        return;

    for (auto* row : rows)
        if (row == e.eventComponent)
            showMenu (*row);
}

void PluginPatchComponent::showMenu (juce::Label& row)
{
    // The callback takes the channel number and not the row, since the rows may be rebuilt and the
    // label deleted while the menu is open.
    const auto channel = row.getComponentID().getIntValue();
    juce::PopupMenu menu;
    dataModule.getAudioCore().getRouter().fillAudioConnectionMenu (menu, (int) processor->getUid(), channel,
                                                                   inputSide, storedPatch, false);

    // Shift or Ctrl counts when held as the entry is chosen.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&row),
                        [safeThis = juce::WeakReference<PluginPatchComponent> (this), channel] (int result)
                        {
                            // The component may be gone when the menu closes, and result 0 means
                            // that it was dismissed without a choice.
                            if (safeThis == nullptr || result == 0)
                                return;

                            // isCommandDown is the Command key on macOS and Ctrl on other
                            // platforms.
                            const auto held = juce::ModifierKeys::getCurrentModifiers();
                            safeThis->chooseConnection (channel, result, held.isShiftDown() || held.isCommandDown());
                        });
}

void PluginPatchComponent::chooseConnection (int channel, int itemId, bool addOrToggle)
{
    // Asked again because the processor may have been deleted while the menu was open.
    if (processor == nullptr)
        return;

    const auto nodeId = (int) processor->getUid();

    if (itemId == RoutingMenus::notConnectedItemId)
    {
        if (storedPatch != nullptr)
            disconnectInPatch (nodeId, channel);
        else
            disconnectInRouter (nodeId, channel);

        return;
    }

    // An item id holds an index into the router's node list and a channel. An index without a node
    // gives peer id 0, which both choose methods treat as no peer.
    const auto& nodes = dataModule.getAudioCore().getRouter().getNodes();
    auto* peerNode = nodes[RoutingMenus::getNodeIndexOfAudioItem (itemId)].get();
    const Peer chosen { peerNode != nullptr ? peerNode->nodeId : 0, RoutingMenus::getChannelOfAudioItem (itemId) };

    if (storedPatch != nullptr)
        chooseInPatch (nodeId, channel, chosen, addOrToggle);
    else
        chooseInRouter (nodeId, channel, chosen, addOrToggle);
}

void PluginPatchComponent::chooseInRouter (int nodeId, int channel, Peer chosen, bool addOrToggle)
{
    auto& router = dataModule.getAudioCore().getRouter();

    const auto connection = inputSide ? Router::Connection { chosen.nodeId, chosen.channel, nodeId, channel }
                                      : Router::Connection { nodeId, channel, chosen.nodeId, chosen.channel };
    const auto exists = router.getConnections().contains (connection);

    // A peer that is not in the router (source id 0 would disconnect the channel instead) changes nothing.
    if (chosen.nodeId == 0)
    {
        router.sendChangeMessage();
        return;
    }

    // A channel with two or more peers toggles even without a key held, so a plain click never
    // discards a whole sum or split. With two sources, choosing one of them leaves the other, and
    // choosing a third makes three.
    if (addOrToggle || getPeers (nodeId, channel).size() >= 2)
    {
        if (exists)
        {
            router.removeConnection (connection, false);
            router.sendChangeMessage();
        }
        else
        {
            router.addConnection (connection.sourceNodeId, connection.destNodeId,
                                  connection.sourceChannel, connection.destChannel, true);
        }

        return;
    }

    // Replacing: the old connections go only when the new one will be taken, and the rows are told
    // either way.
    if (! exists && ! router.canConnect (router.getNodeForId (connection.sourceNodeId), connection.sourceChannel,
                                         router.getNodeForId (connection.destNodeId), connection.destChannel))
    {
        router.sendChangeMessage();
        return;
    }

    // An input is cleared by the router's source id 0. An output has no such call, so its
    // connections are removed one by one, over a copy because each removal alters the router's own
    // list.
    if (inputSide)
        router.addConnection (0, nodeId, 0, channel, false);
    else
        for (const auto& c : juce::Array<Router::Connection> (router.getConnections()))
            if (c.sourceNodeId == nodeId && c.sourceChannel == channel)
                router.removeConnection (c, false);

    router.addConnection (connection.sourceNodeId, connection.destNodeId, connection.sourceChannel,
                          connection.destChannel, true);
}

void PluginPatchComponent::disconnectInRouter (int nodeId, int channel)
{
    auto& router = dataModule.getAudioCore().getRouter();

    if (inputSide)
    {
        router.addConnection (0, nodeId, 0, channel, true);
        return;
    }

    // The connection to the listen bus goes too.
    for (const auto& c : juce::Array<Router::Connection> (router.getConnections()))
        if (c.sourceNodeId == nodeId && c.sourceChannel == channel)
            router.removeConnection (c, false);

    // One message after the loop covers all removals, and it goes out even when nothing was
    // connected.
    router.sendChangeMessage();
}

void PluginPatchComponent::chooseInPatch (int nodeId, int channel, Peer chosen, bool add)
{
    if (chosen.nodeId == 0)
        return;

    // Unlike on the live router, a plain choice replaces however many points there are: a channel
    // with three sources keeps only the chosen one.
    if (! add)
        disconnectInPatch (nodeId, channel);

    // A stored patch has no toggle: an existing point is left as it is. The patch sends its change.
    if (inputSide)
        storedPatch->addConnection ((juce::uint32) chosen.nodeId, chosen.channel, (juce::uint32) nodeId, channel);
    else
        storedPatch->addConnection ((juce::uint32) nodeId, channel, (juce::uint32) chosen.nodeId, chosen.channel);
}

void PluginPatchComponent::disconnectInPatch (int nodeId, int channel)
{
    const auto node = (juce::uint32) nodeId;

    // Every point into or out of the channel goes, not only the first one found.
    if (inputSide)
    {
        // Repeats until the count is 0, so each pass must remove a point or the loop would not
        // end.
        while (storedPatch->countConnectionsTo (node, channel) > 0)
            storedPatch->removeConnectionTo (node, channel, false);
    }
    else
    {
        // Counts down because a removal moves the later outputs one place forward; counting up
        // would skip the one after each removed output.
        for (int i = storedPatch->getOutputs().size(); --i >= 0;)
            if (storedPatch->getOutputs().getUnchecked (i)->isFrom (node, channel))
                storedPatch->removeOutputAt (i);
    }

    storedPatch->sendChangeMessage();
}
