#pragma once

#include "TreeStreamBytes.h"

#include <string>
#include <vector>

namespace velmora::test
{
    /** Names as a file from outside may hold them, and trees of them written byte for byte: a tree
        made with the framework would pool the names in the test's own process first.

        @code
        const auto bytes = ForeignNames::project (ForeignNames::numbered ("zz", 60000));
        @endcode
    */
    struct ForeignNames
    {
        /** count names: the prefix and a number of six digits, in ascending order. */
        static std::vector<std::string> numbered (const std::string& prefix, int count)
        {
            std::vector<std::string> names;

            for (int i = 0; i < count; ++i)
                names.push_back (prefix + juce::String (i).paddedLeft ('0', 6).toStdString());

            return names;
        }

        /** 4 to the power of digits names, each of digits characters written in forms that are not
            well-formed UTF-8, chosen so that the names rise by their bytes while they fall by the
            characters the framework decodes: each digit is 'z' as one byte, 'y' as two, 'x' as three or
            'w' as four (overlong forms of the same characters). */
        static std::vector<std::string> bytesRiseWhileCharactersFall (int digits)
        {
            const char* const forms[] = { "z", "\xc1\xb9", "\xe0\x81\xb8", "\xf0\x80\x81\xb7" };
            std::vector<std::string> names;

            for (int i = 0; i < (1 << (2 * digits)); ++i)
            {
                std::string name;

                for (int d = digits; --d >= 0;)
                    name += forms[(i >> (2 * d)) & 3];

                names.push_back (name);
            }

            return names;
        }

        /** A tree of the type whose children "T" carry the names as properties, perTree each. */
        static juce::MemoryBlock tree (const juce::String& type, const std::vector<std::string>& names, int perTree = 16000)
        {
            TreeStreamBytes bytes;
            bytes.text (type).number (0);
            appendChildren (bytes, names, perTree);
            return bytes.getBytes();
        }

        static juce::MemoryBlock project (const std::vector<std::string>& names)    { return tree ("VelmoraProjectFile", names); }

        /** Children "T" of a tree whose type and properties are written, with their count first. */
        static void appendChildren (TreeStreamBytes& bytes, const std::vector<std::string>& names, int perTree = 16000)
        {
            const auto numTrees = ((int) names.size() + perTree - 1) / perTree;
            bytes.number (numTrees);

            for (int t = 0; t < numTrees; ++t)
            {
                const auto first = (size_t) (t * perTree);
                const auto last = juce::jmin (names.size(), first + (size_t) perTree);
                bytes.text ("T").number ((int) (last - first));

                for (auto i = first; i < last; ++i)
                    bytes.rawName (names[i]).number (0);

                bytes.number (0);
            }
        }
    };
}
