#pragma once

#include <juce_core/juce_core.h>

#include <filesystem>
#include <set>

namespace osctest
{
    /** The local ports of this process's UDP sockets that are bound to every interface. */
    inline std::multiset<int> portsOpenOnEveryInterface()
    {
        // Each descriptor of a socket is a link named "socket:[inode]"; the framework's iterator does
        // not list these links, whose targets are no files.
        std::set<juce::String> ownInodes;
        std::error_code error;

        for (const auto& entry : std::filesystem::directory_iterator ("/proc/self/fd", error))
        {
            const juce::String link (std::filesystem::read_symlink (entry.path(), error).string());

            if (! error && link.startsWith ("socket:["))
                ownInodes.insert (link.fromFirstOccurrenceOf ("[", false, false).upToFirstOccurrenceOf ("]", false, false));
        }

        std::multiset<int> ports;
        juce::StringArray lines;
        lines.addLines (juce::File ("/proc/net/udp").loadFileAsString());

        for (const auto& line : lines)
        {
            auto fields = juce::StringArray::fromTokens (line.trim(), " ", {});
            fields.removeEmptyStrings();   // the columns are padded with runs of blanks

            if (fields.size() > 9 && fields[1].startsWith ("00000000:") && ownInodes.count (fields[9]) != 0)
                ports.insert (fields[1].fromFirstOccurrenceOf (":", false, false).getHexValue32());
        }

        return ports;
    }
}
