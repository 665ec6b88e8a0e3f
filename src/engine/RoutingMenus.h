#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class AudioCore;
class PatchContainer;

namespace AudioEngine
{

class Router;

/**
    The router's services for the routing editors, which it offers as its own operations: pop-up menus of the possible sources or destinations
    of one audio channel or of a node's MIDI stream, and a short text describing a node's MIDI
    connections. Each works on the live routing or, when one is given, on a stored patch that an editor
    changes in its place (routing cues, snapshots): the patch then decides the ticks and descriptions,
    while the loop test always asks the live router.

    The menus only offer; the caller shows them, decodes the chosen id and makes the connection.
    Message thread only; nothing here changes the routing.
*/
class RoutingMenus
{
public:
    /** Made by the router itself, which reaches these through its own operations. */
    RoutingMenus (AudioCore&, const Router&);

    /** Item id of "Not Connected" in the audio menus. */
    static constexpr int notConnectedItemId = -1;

    /** Audio menu items name their peer by its place in the router's node list and its channel. */
    static int getAudioItemId (int nodeIndex, int channel) noexcept     { return (nodeIndex + 1) * 65536 + channel; }
    static int getNodeIndexOfAudioItem (int itemId) noexcept            { return itemId / 65536 - 1; }
    static int getChannelOfAudioItem (int itemId) noexcept              { return itemId % 65536; }

    /** Fills the menu with the sources (chooseSource) of input channel, or the destinations of output
        channel, of the node: "Not Connected", the hardware channels and, unless hardwareOnly, one
        sub-menu per other processor. Present connections are ticked; peers that would close a loop
        are disabled. */
    void fillAudioConnectionMenu (juce::PopupMenu&, int nodeId, int channel, bool chooseSource,
                                  const PatchContainer* stored, bool hardwareOnly) const;

    /** Fills the menu with the processors that can send MIDI to the node (chooseSource) or receive it
        from the node; the item id is the peer's node id. */
    void fillMidiConnectionMenu (juce::PopupMenu&, int nodeId, bool chooseSource, const PatchContainer* stored) const;

    /** "Not Connected", "Summed from 2 sources", "Split to 3 targets", or the one peer's name. */
    juce::String getConnectionDescription (int nodeId, bool inputSide, const PatchContainer* stored) const;

private:
    struct Link { int sourceNodeId, sourceChannel, destNodeId, destChannel; };

    /** The connection between the node and a peer on its source or destination side. */
    static Link makeLink (int peerId, int peerChannel, int nodeId, int channel, bool peerIsSource) noexcept;

    bool isConnected (const Link&, const PatchContainer* stored) const;
    bool isUpstream (int candidateId, int nodeId) const;
    juce::Array<Link> getMidiLinks (int nodeId, bool inputSide, const PatchContainer* stored) const;
    juce::String getMidiPeerName (int peerNodeId, bool peerIsSource) const;

    void addHardwareItems (juce::PopupMenu&, int nodeId, int channel, bool chooseSource, const PatchContainer*) const;
    void addProcessorSubMenus (juce::PopupMenu&, int nodeId, int channel, bool chooseSource, const PatchContainer*) const;

    AudioCore& audioCore;
    const Router& router;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RoutingMenus)
};

} // namespace AudioEngine
