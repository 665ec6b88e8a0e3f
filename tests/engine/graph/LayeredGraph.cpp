/*
 * Builds the whole graph from the seed and works out, while connecting, what each node should
 * deliver on channel 0, so the expected output is known without playing a block.
 */
#include "LayeredGraph.h"

#include <random>

namespace graph::test
{

LayeredGraph::LayeredGraph (unsigned seed, int numLayers, int width, float rootValue, ProbeNode::Log& log)
{
    struct Built
    {
        std::shared_ptr<ProbeNode> node;
        float value;
        bool read;
    };

    std::mt19937 random (seed);
    std::vector<Built> built;
    std::size_t previousLayer = 0;

    for (int layer = 0; layer < numLayers; ++layer)
    {
        const auto thisLayer = built.size();

        for (int i = 0; i < width; ++i)
        {
            const auto value = (float) (random() % 5 + 1);
            auto node = std::make_shared<ProbeNode> (built.size() + 1, 2, value, log);
            auto total = value;
            const auto numInputs = layer == 0 ? 0 : (int) (random() % 3 + 1);

            for (int input = 0; input < numInputs; ++input)
            {
                // With width 4, layer 2 picks from built[4] to built[7]. The reference stays valid
                // because built grows only after this loop.
                auto& source = built[previousLayer + random() % (std::size_t) width];

                // The same source may be drawn twice; the repeat is refused, so its value must
                // count only once.
                if (node->addAudioConnection (source.node, { 0, 0 }))
                {
                    total += source.value;
                    source.read = true;
                }
            }

            nodes.push_back (node.get());
            built.push_back ({ std::move (node), total, false });
        }

        previousLayer = thisLayer;
    }

    root = std::make_unique<ProbeNode> (0, 2, rootValue, log);
    expectedChannel0 = rootValue;

    for (auto& entry : built)
    {
        if (! entry.read)
        {
            root->addAudioConnection (entry.node, { 0, 0 });
            expectedChannel0 += entry.value;
        }
    }

    nodes.push_back (root.get());
}

} // namespace graph::test
