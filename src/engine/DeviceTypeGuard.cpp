/*
 * Forwards device listing and opening to a wrapped device type, with a descriptor check before
 * each scan and each opening. The first scan let through sets a flag; until then the list queries
 * answer as if there were no devices, and createDevice returns null. A later refused scan leaves
 * the wrapped type's list as it was.
 */
#include "engine/DeviceTypeGuard.h"
#include "engine/FreeDescriptors.h"

// The base class is initialised before the member, so the name is read while guardedType still
// owns the type.
DeviceTypeGuard::DeviceTypeGuard (std::unique_ptr<juce::AudioIODeviceType> guardedType)
    : juce::AudioIODeviceType (guardedType->getTypeName()), type (std::move (guardedType))
{
    type->addListener (this);
}

DeviceTypeGuard::~DeviceTypeGuard()
{
    type->removeListener (this);
}

bool DeviceTypeGuard::canOpenClient (const juce::String& what)
{
    if (FreeDescriptors::atLeast (FreeDescriptors::forJackClient))
    {
        shortageReported = false;
        return true;
    }

    // std::exchange sets the flag and yields its old value, so three refusals in a row log once;
    // the next check that passes rearms it.
    if (! std::exchange (shortageReported, true))
        juce::Logger::writeToLog ("AudioCore: too many open files: " + getTypeName() + " " + what + " until descriptors are free again");

    return false;
}

void DeviceTypeGuard::scanForDevices()
{
    if (! canOpenClient ("devices are not looked for"))
        return;

    type->scanForDevices();
    scanned = true;
}

juce::StringArray DeviceTypeGuard::getDeviceNames (bool wantInputNames) const
{
    return scanned ? type->getDeviceNames (wantInputNames) : juce::StringArray();
}

int DeviceTypeGuard::getDefaultDeviceIndex (bool forInput) const
{
    return scanned ? type->getDefaultDeviceIndex (forInput) : -1;
}

int DeviceTypeGuard::getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const
{
    return scanned ? type->getIndexOfDevice (device, asInput) : -1;
}

bool DeviceTypeGuard::hasSeparateInputsAndOutputs() const
{
    return type->hasSeparateInputsAndOutputs();
}

juce::AudioIODevice* DeviceTypeGuard::createDevice (const juce::String& outputDeviceName, const juce::String& inputDeviceName)
{
    if (! scanned || ! canOpenClient ("devices are not opened"))
        return nullptr;

    return type->createDevice (outputDeviceName, inputDeviceName);
}

void DeviceTypeGuard::audioDeviceListChanged()
{
    callDeviceChangeListeners();
}
