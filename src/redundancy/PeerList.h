#pragma once

#include "redundancy/NetworkDevice.h"

#include <map>

/**
    The peers heard on the discovery port, in order of first appearance, with their online state.

    Anyone on the network can announce ids, made-up ones too, so the list has a cap and forgets: a peer
    goes offline when nothing has been heard from it for offlineAfterMs, comes back with its next
    identity message, and leaves the list once nothing has been heard from it for forgetAfterMs, all but
    the partner, which stays listed, offline, for as long as it is the partner. A new
    id that finds the list full takes the place of the offline peer heard longest ago, and is refused
    while every peer listed is online; known peers are always refreshed. The partner this machine pairs
    with always finds a place, that of the peer heard longest ago: a burst of made-up ids sent before
    the partner starts must not keep the pair apart.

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

    /** Long enough that the options show a peer that went away as offline for a while, short enough
        that the places a burst of made-up ids took are free again within half a minute. */
    static constexpr juce::int64 forgetAfterMs = 30000;
    static constexpr int defaultMaxPeers = 64;

    explicit PeerList (int maxPeers = defaultMaxPeers);

    enum class Update
    {
        added,      ///< a new peer, perhaps in the place of one heard long ago
        changed,    ///< status, status code, message or address changed, or back from offline
        refreshed,  ///< only the name, port, protocol or time changed: no one needs telling
        refused,    ///< a new id while the list is full of peers online
        claimed     ///< a known peer's id from another address while that peer is heard: nothing changed
    };

    /** Takes an identity message; the record's lastSeen is the time it was read. signedBySender: the
        message proves who sent it, from whatever address. partnerId: the peer whose place is kept
        (empty for none). */
    Update update (const NetworkDevice& record, bool signedBySender = false, const juce::String& partnerId = {});

    /** The peer whose id record names when record comes from another address than the one that peer is
        heard at now; nullptr when record may speak for its id. */
    const NetworkDevice* findClaimed (const NetworkDevice& record) const;

    /** Marks every online peer not heard for offlineAfterMs as offline, or moves it to the address that
        claimed its id since, and forgets every peer but the partner (partnerId, empty for none) not heard
        for forgetAfterMs; true when any changed. */
    bool sweep (juce::int64 nowMs, const juce::String& partnerId = {});

    /** The peer with this id, or nullptr. */
    const NetworkDevice* find (const juce::String& id) const;

    const juce::Array<NetworkDevice>& getDevices() const noexcept   { return devices; }

private:
    /** The index of the peer heard longest ago, offline ones only unless evenOnline; -1 for none. */
    int findPlaceToFree (bool evenOnline, const juce::String& partnerId) const;
    void remove (int index);

    int maxPeers;
    juce::Array<NetworkDevice> devices;
    std::map<juce::String, NetworkDevice> claims;   // the newest claim of each known id
};
