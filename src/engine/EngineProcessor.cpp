/*
 * Hands its constructor arguments to the base and adds no state.
 */
#include "engine/EngineProcessor.h"

EngineProcessor::EngineProcessor (DataModule& dm, const BusesProperties& buses)
    : ProcessorWithoutExtras (dm, buses)
{
}

EngineProcessor::~EngineProcessor() = default;
