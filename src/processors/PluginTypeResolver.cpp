/*
 * Maps a saved identifier to a plug-in type by trying ever looser matches, and hands back a copy
 * that the caller owns. findType asks the list first, then takes one snapshot of its types and
 * gives that to findByScore and findByPrefix in turn. Both of those return the first type in list
 * order that fits.
 */
#include "processors/PluginTypeResolver.h"

namespace
{
    juce::String withoutLastPart (const juce::String& id)
    {
        return id.contains ("-") ? id.upToLastOccurrenceOf ("-", false, false) : id;
    }

    juce::String lowerHex (int value)
    {
        return juce::String::toHexString (value).toLowerCase();
    }
}

std::unique_ptr<juce::PluginDescription> PluginTypeResolver::findType (const juce::KnownPluginList& knownPlugins,
                                                                       const juce::String& savedId)
{
    if (auto type = knownPlugins.getTypeForIdentifierString (savedId))
        return type;

    const auto types = knownPlugins.getTypes();

    if (auto type = findByScore (types, savedId))
        return type;

    return findByPrefix (types, savedId);
}

std::unique_ptr<juce::PluginDescription> PluginTypeResolver::findByScore (const juce::Array<juce::PluginDescription>& types,
                                                                          const juce::String& savedId)
{
    // Empty parts are kept, so that the positions stay those of "format-name-hash-uid".
    juce::StringArray parts;
    parts.addTokens (savedId, "-", {});

    if (parts.size() < 2)
        return {};

    for (const auto& type : types)
    {
        auto score = 0;

        if (parts[0] == type.pluginFormatName)
            ++score;

        if (parts[1].isNotEmpty() && parts[1] == type.name)
            ++score;

        // A stored 0 earns nothing, since it would equal the hex form of any type whose id field
        // is 0. Otherwise either id field may match, compared as lower-case hex: 255 becomes ff.
        if (parts.size() > 3 && parts[3] != "0"
             && (parts[3] == lowerHex (type.deprecatedUid) || parts[3] == lowerHex (type.uniqueId)))
            ++score;

        // Two of the three points suffice, so a matching format and name win even when the unique
        // id has changed.
        if (score >= 2)
            return std::make_unique<juce::PluginDescription> (type);
    }

    return {};
}

std::unique_ptr<juce::PluginDescription> PluginTypeResolver::findByPrefix (const juce::Array<juce::PluginDescription>& types,
                                                                           const juce::String& savedId)
{
    const auto prefix = withoutLastPart (savedId);

    for (const auto& type : types)
        if (withoutLastPart (type.createIdentifierString()) == prefix)
            return std::make_unique<juce::PluginDescription> (type);

    return {};
}
