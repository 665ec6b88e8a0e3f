#pragma once

#include <juce_core/juce_core.h>

#include <utility>

/** Wraps fn so that it runs with the arguments it is called with only while the owner still exists:
    for the answers to questions and the messages of a wait, which may come after the owner is gone.
    The owner declares JUCE_DECLARE_WEAK_REFERENCEABLE. Message thread only. */
template <typename Owner, typename Fn>
auto whileAlive (Owner* owner, Fn fn)
{
    return [owner = juce::WeakReference<Owner> (owner), fn = std::move (fn)] (auto&&... args)
    {
        if (owner != nullptr)
            fn (std::forward<decltype (args)> (args)...);
    };
}
