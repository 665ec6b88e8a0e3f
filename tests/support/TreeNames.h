#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace velmora::test
{
    /** The types of the tree's children, in order. */
    inline juce::StringArray childTypes (const juce::ValueTree& tree)
    {
        juce::StringArray types;

        for (const auto& child : tree)
            types.add (child.getType().toString());

        return types;
    }

    /** The names of the tree's properties, in order. */
    inline juce::StringArray propertyNames (const juce::ValueTree& tree)
    {
        juce::StringArray names;

        for (int i = 0; i < tree.getNumProperties(); ++i)
            names.add (tree.getPropertyName (i).toString());

        return names;
    }
}
