#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/**
    A new id for a processor, chain, plug-in snapshot, view set or project: at least 100000 (the fixed
    router node ids lie below) and below 2^31, so it also fits a signed 32-bit integer. Ids that the
    facade knows to be in use (processors, chains, router nodes) are never returned; that test reads
    the managers' lists, so call it on the message thread once the facade exists.
*/
juce::uint32 createUniqueId();

/** The same with the clock reading, the random generator and the in-use test given, for tests. The
    first draw is the clock plus a random part below 100000 plus 100000; when that falls below 100000
    (the 32-bit sum wrapped) or is in use, ids are drawn again from the generator alone. */
juce::uint32 createUniqueId (juce::uint32 milliseconds, juce::Random& random,
                             const std::function<bool (juce::uint32)>& isInUse);
