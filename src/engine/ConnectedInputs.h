#pragma once

#include "engine/graph/ConnectedNode.h"

namespace AudioEngine
{

/** Audio or worker thread: sums the processed outputs of a connected node's inputs into its (cleared)
    output, in the order the connections were made: the MIDI of inputs connected for MIDI, and each
    channel pair whose channels both exist (an input that shrank since the graph was built adds
    nothing on the channels it lost). No locks, no allocation.
*/
void addConnectedInputs (const graph::ConnectedNode&, graph::ProcessContext&) noexcept;

} // namespace AudioEngine
