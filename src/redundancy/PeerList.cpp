/*
 * Keeps the known peers in an array and, beside it, a map of claims: records that name a listed
 * peer's id but come from another address. update() either stores such a claim or writes the
 * record over the peer, and sweep(), given the time, ages the list and settles claims once the
 * peer itself has gone silent.
 */
#include "redundancy/PeerList.h"

PeerList::PeerList (int maxPeersToKeep)
    : maxPeers (maxPeersToKeep)
{
    jassert (maxPeers > 0);
}

const NetworkDevice* PeerList::find (const juce::String& id) const
{
    for (auto& device : devices)
        if (device.id == id)
            return &device;

    return nullptr;
}

const NetworkDevice* PeerList::findClaimed (const NetworkDevice& record) const
{
    const auto* known = find (record.id);

    // The gap is measured between the two records' times: a peer last heard at 10000 ms still
    // holds its id against another address at 12999 ms, but not at 13000 ms. A peer already
    // offline holds it against nobody.
    if (known == nullptr || known->address == record.address || ! known->online
         || record.lastSeen - known->lastSeen >= offlineAfterMs)
        return nullptr;

    return known;
}

PeerList::Update PeerList::update (const NetworkDevice& record, bool signedBySender, const juce::String& partnerId)
{
    if (! signedBySender && findClaimed (record) != nullptr)
    {
        claims[record.id] = record;
        return Update::claimed;
    }

    for (auto& device : devices)
    {
        if (device.id != record.id)
            continue;

        // Compared before the record overwrites the device, whose old online flag tells whether
        // the peer is coming back.
        const auto changed = device.status != record.status || device.message != record.message
                          || device.statusCode != record.statusCode || device.address != record.address
                          || ! device.online;
        device = record;
        device.online = true;
        claims.erase (record.id);
        return changed ? Update::changed : Update::refreshed;
    }

    if (devices.size() >= maxPeers)
    {
        // Only the partner may push out a peer that is online; any other new id needs an offline
        // one.
        const auto place = findPlaceToFree (partnerId.isNotEmpty() && record.id == partnerId, partnerId);

        if (place < 0)
            return Update::refused;

        remove (place);
    }

    devices.add (record);
    devices.getReference (devices.size() - 1).online = true;
    return Update::added;
}

int PeerList::findPlaceToFree (bool evenOnline, const juce::String& partnerId) const
{
    int oldest = -1;

    for (int i = 0; i < devices.size(); ++i)
    {
        const auto& device = devices.getReference (i);

        if ((device.online && ! evenOnline) || (partnerId.isNotEmpty() && device.id == partnerId))
            continue;

        if (oldest < 0 || device.lastSeen < devices.getReference (oldest).lastSeen)
            oldest = i;
    }

    return oldest;
}

void PeerList::remove (int index)
{
    // The claim goes first, since its id is read from the element about to be removed.
    claims.erase (devices.getReference (index).id);
    devices.remove (index);
}

bool PeerList::sweep (juce::int64 nowMs, const juce::String& partnerId)
{
    bool anyChanged = false;

    // The partner that fell silent is the machine the user needs to see as offline.
    for (int i = devices.size(); --i >= 0;)
    {
        // Walking backwards keeps the indices still to visit valid after a removal.
        const auto& device = devices.getReference (i);

        if (nowMs - device.lastSeen >= forgetAfterMs && (partnerId.isEmpty() || device.id != partnerId))
        {
            remove (i);
            anyChanged = true;
        }
    }

    for (auto& device : devices)
    {
        if (! device.online || nowMs - device.lastSeen < offlineAfterMs)
            continue;

        anyChanged = true;
        const auto claim = claims.find (device.id);

        // A claim must itself be recent: with the peer last heard at 0 ms and the claim at 2500
        // ms, a sweep at 3000 ms takes the claim's record over.
        if (claim != claims.end() && nowMs - claim->second.lastSeen < offlineAfterMs)
        {
            device = claim->second;
            device.online = true;
        }
        else
        {
            device.online = false;
        }

        if (claim != claims.end())
            claims.erase (claim);
    }

    return anyChanged;
}
