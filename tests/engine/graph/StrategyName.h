/*
 * Maps each listed thread pool strategy to a readable text.
 */
#pragma once

#include "engine/graph/ThreadPoolStrategy.h"

#include <string>

namespace graph::test
{

/** For the names of parameterised tests. */
inline std::string strategyName (ThreadPoolStrategy strategy)
{
    switch (strategy)
    {
        case ThreadPoolStrategy::realTime:  return "realTime";
        case ThreadPoolStrategy::hybrid:    return "hybrid";
        case ThreadPoolStrategy::semaphore: return "semaphore";
    }

    // Reached only by a value outside the cases, which yields an empty string.
    return {};
}

} // namespace graph::test
