#pragma once

#include "redundancy/NetworkDevice.h"

#include <map>

/**
    The peers heard on the discovery port, in order of first appearance, with their online state.

    Anyone on the network can announce ids, so the list has a cap: once full, identity messages of new
    ids are refused while every known peer is still refreshed. Entries are never removed; a peer goes
    offline when nothing has been heard from it for offlineAfterMs and comes back with its next identity
    message.

    An id is anyone's to send, so a peer is heard at the address it was first heard from for as long
    as it speaks from there. Its id from another address is a claim, which changes nothing while the
    peer is heard; once the peer has been silent for offlineAfterMs (it moved to a new lease, or came
    back at another address after a restart), the address that claims it now is taken, without the peer
    going offline in between. A signed identity proves its sender and is taken from any address.

    Not thread-safe: its owner uses it on the message thread.
*/
class PeerList
{
public:
    static constexpr juce::int64 offlineAfterMs = 3000;
    static constexpr int defaultMaxPeers = 64;

    explicit PeerList (int maxPeers = defaultMaxPeers);

    enum class Update
    {
        added,      ///< a new peer
        changed,    ///< status, status code, message or address changed, or back from offline
        refreshed,  ///< only the name, port, protocol or time changed: no one needs telling
        refused,    ///< a new id while the list is full
        claimed     ///< a known peer's id from another address while that peer is heard: nothing changed
    };

    /** Takes an identity message; the record's lastSeen is the time it was read. signedBySender: the
        message proves who sent it, from whatever address. */
    Update update (const NetworkDevice& record, bool signedBySender = false);

    /** The peer whose id record names when record comes from another address than the one that peer is
        heard at now; nullptr when record may speak for its id. */
    const NetworkDevice* findClaimed (const NetworkDevice& record) const;

    /** Marks every online peer not heard for offlineAfterMs as offline, or moves it to the address that
        claimed its id since; true when any changed. */
    bool sweep (juce::int64 nowMs);

    /** The peer with this id, or nullptr. */
    const NetworkDevice* find (const juce::String& id) const;

    const juce::Array<NetworkDevice>& getDevices() const noexcept   { return devices; }

private:
    int maxPeers;
    juce::Array<NetworkDevice> devices;
    std::map<juce::String, NetworkDevice> claims;   // the newest claim of each known id
};
