#pragma once

#include "engine/MidiDeviceListModel.h"

/**
    The devices of one direction in order of creation (a table row is an index), held by shared
    pointers as the router's nodes hold them too. The MIDI handler adds and removes them.
*/
template <typename Device>
class MidiDeviceList  : public MidiDeviceListModel
{
public:
    const juce::Array<std::shared_ptr<Device>>& getDevices() const noexcept  { return devices; }

    std::shared_ptr<Device> getDeviceById (int id) const
    {
        for (auto& device : devices)
            if (device->getId() == id)
                return device;

        return {};
    }

    void add (std::shared_ptr<Device> device)                   { devices.add (std::move (device)); }
    void remove (const std::shared_ptr<Device>& device)         { devices.removeAllInstancesOf (device); }
    void releaseStorage()                                       { devices.clearQuick(); devices.minimiseStorageOverheads(); }

    int getNumDevices() const override                          { return devices.size(); }
    MidiDeviceProcessor* getDeviceProcessor (int row) const override  { return devices[row].get(); }

protected:
    juce::Array<std::shared_ptr<Device>> devices;
};
