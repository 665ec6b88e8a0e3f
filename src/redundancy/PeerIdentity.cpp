/*
 * Reads an id from a file and falls back to a freshly drawn one, written back in its place, when
 * the file is missing, too large or holds anything but a well-formed id.
 */
#include "redundancy/PeerIdentity.h"
#include "app/AppSupportFolder.h"

namespace
{
    constexpr int idLength = 32;

    juce::String createRandomId()
    {
        juce::String id;
        juce::Random random;
        random.setSeedRandomly();

        // Each of the four rounds adds eight digits; without the padding a small number would
        // shorten the id and fail isWellFormed.
        for (int i = 0; i < idLength / 8; ++i)
            id << juce::String::toHexString ((juce::uint32) random.nextInt()).paddedLeft ('0', 8);

        // isWellFormed takes upper-case digits only.
        return id.toUpperCase();
    }
}

bool PeerIdentity::isWellFormed (const juce::String& id)
{
    return id.length() == idLength && id.containsOnly ("0123456789ABCDEF");
}

juce::String PeerIdentity::loadOrCreate (const juce::File& file)
{
    // A stored file larger than a line is nobody's id; do not read it whole.
    if (file.existsAsFile() && file.getSize() < 256)
    {
        const auto stored = file.loadFileAsString().trim();

        if (isWellFormed (stored))
            return stored;
    }

    const auto id = createRandomId();
    file.replaceWithText (id + "\n");
    return id;
}

juce::String PeerIdentity::loadOrCreate()
{
    return loadOrCreate (getAppSupportFile (fileName));
}
