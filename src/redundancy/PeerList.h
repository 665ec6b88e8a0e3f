#pragma once

#include "redundancy/NetworkDevice.h"

/**
    The peers heard on the discovery port, in order of first appearance, with their online state.

    Anyone on the network can announce ids, so the list has a cap: once full, identity messages of new
    ids are refused while every known peer is still refreshed. Entries are never removed; a peer goes
    offline when nothing has been heard from it for offlineAfterMs and comes back with its next identity
    message.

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
        refused     ///< a new id while the list is full
    };

    /** Takes an identity message; the record's lastSeen is the time it was read. */
    Update update (const NetworkDevice& record);

    /** Marks every online peer not heard for offlineAfterMs as offline; true when any changed. */
    bool sweep (juce::int64 nowMs);

    /** The peer with this id, or nullptr. */
    const NetworkDevice* find (const juce::String& id) const;

    const juce::Array<NetworkDevice>& getDevices() const noexcept   { return devices; }

private:
    int maxPeers;
    juce::Array<NetworkDevice> devices;
};
