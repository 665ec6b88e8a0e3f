#include "engine/MidiOutputDeviceList.h"

MidiOutputDeviceList::MidiOutputDeviceList() = default;
MidiOutputDeviceList::~MidiOutputDeviceList() = default;
