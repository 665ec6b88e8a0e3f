#include "engine/EngineProcessor.h"

EngineProcessor::EngineProcessor (DataModule& dm, const BusesProperties& buses)
    : VmProcessorBase (dm, buses)
{
}

EngineProcessor::~EngineProcessor() = default;
