/*
 * Takes a share of the port layer, which must not be null.
 */
#include "engine/MidiDeviceProcessor.h"

MidiDeviceProcessor::MidiDeviceProcessor (std::shared_ptr<MidiPortLayer> portLayer)
    : ports (std::move (portLayer))
{
    jassert (ports != nullptr);
}

MidiDeviceProcessor::~MidiDeviceProcessor() = default;
