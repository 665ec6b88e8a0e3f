#include "engine/AudioHardwareProcessor.h"

namespace AudioEngine
{

AudioHardwareProcessor::AudioHardwareProcessor (AudioCore& core, int type)
    : AudioGraphIOProcessor (type),
      audioCore (core),
      hardwareType (type)
{
    jassert (type == hardwareInput || type == hardwareOutput);
}

AudioHardwareProcessor::~AudioHardwareProcessor() = default;

void AudioHardwareProcessor::numChannelsChanged()
{
    sendChangeMessage();
}

} // namespace AudioEngine
