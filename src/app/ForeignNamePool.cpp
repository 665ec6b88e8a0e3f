#include "app/ForeignNamePool.h"

#include <map>
#include <string>

namespace
{
    /** Each name from outside that was pooled, with a copy of the pool's own text: its count of
        references tells whether anyone else holds the name. */
    struct Ledger
    {
        juce::CriticalSection lock;
        std::map<std::string, juce::String, std::less<>> names;

        /** Forgets the names that only the pool and this ledger hold, and has the pool drop them now. */
        void forgetUnheld()
        {
            const auto before = names.size();

            for (auto i = names.begin(); i != names.end();)
                i = i->second.getReferenceCount() <= 2 ? names.erase (i) : std::next (i);

            if (names.size() != before)
                juce::StringPool::getGlobalPool().garbageCollect();
        }

        /** How many of the names are not held yet, and how many held names entering them in their
            order would move: for each new name, those that sort after it. Both lists are sorted by
            their bytes, which is the pool's order for well-formed UTF-8. */
        std::pair<juce::int64, juce::int64> countNewNamesAndMoves (const std::vector<std::string_view>& sortedNames) const
        {
            juce::int64 numNew = 0, numMoves = 0, numBefore = 0;
            auto held = names.begin();

            for (auto name : sortedNames)
            {
                while (held != names.end() && held->first < name)
                {
                    ++held;
                    ++numBefore;
                }

                if (held != names.end() && held->first == name)
                    continue;

                ++numNew;
                numMoves += (juce::int64) names.size() - numBefore;
            }

            return { numNew, numMoves };
        }
    };

    Ledger& getLedger()
    {
        static Ledger ledger;
        return ledger;
    }
}

std::optional<std::vector<juce::Identifier>> ForeignNamePool::enter (const std::vector<std::string_view>& sortedNames)
{
    auto& ledger = getLedger();
    const juce::ScopedLock sl (ledger.lock);
    ledger.forgetUnheld();

    const auto [numNew, numMoves] = ledger.countNewNamesAndMoves (sortedNames);

    if ((juce::int64) ledger.names.size() + numNew > maxHeldNames || numMoves > maxMoves)
        return std::nullopt;

    std::vector<juce::Identifier> pooled;
    pooled.reserve (sortedNames.size());

    // Made as the framework's readers make them, so that theirs find these in the pool.
    for (auto name : sortedNames)
    {
        pooled.emplace_back (juce::String::fromUTF8 (name.data(), (int) name.size()));
        ledger.names.try_emplace (std::string (name), pooled.back().toString());
    }

    return pooled;
}

int ForeignNamePool::getNumHeldNames()
{
    auto& ledger = getLedger();
    const juce::ScopedLock sl (ledger.lock);
    ledger.forgetUnheld();
    return (int) ledger.names.size();
}
