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

PeerList::Update PeerList::update (const NetworkDevice& record)
{
    for (auto& device : devices)
    {
        if (device.id != record.id)
            continue;

        const auto changed = device.status != record.status || device.message != record.message
                          || device.statusCode != record.statusCode || device.address != record.address
                          || ! device.online;
        device = record;
        device.online = true;
        return changed ? Update::changed : Update::refreshed;
    }

    if (devices.size() >= maxPeers)
        return Update::refused;

    devices.add (record);
    devices.getReference (devices.size() - 1).online = true;
    return Update::added;
}

bool PeerList::sweep (juce::int64 nowMs)
{
    bool anyChanged = false;

    for (auto& device : devices)
    {
        if (device.online && nowMs - device.lastSeen >= offlineAfterMs)
        {
            device.online = false;
            anyChanged = true;
        }
    }

    return anyChanged;
}
