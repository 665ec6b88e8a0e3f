/*
 * Builds a router node; its id must not be 0 nor its processor null.
 */
#include "engine/Node.h"

namespace AudioEngine
{

Node::Node (int id, std::shared_ptr<juce::AudioProcessor> p)
    : nodeId (id), processor (std::move (p))
{
    jassert (nodeId != 0 && processor != nullptr);
}

Node::~Node() = default;

} // namespace AudioEngine
