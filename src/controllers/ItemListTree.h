#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** A tree of the given type holding one child of itemType per item, each filled by the item's own
    writeToTree, in the items' order: the form controllers, controls, maps and assignments are stored in.
*/
template <typename Item>
juce::ValueTree createItemListTree (const juce::Identifier& type, const juce::Identifier& itemType,
                                    const juce::OwnedArray<Item>& items)
{
    juce::ValueTree list (type);

    for (auto* item : items)
    {
        juce::ValueTree itemTree (itemType);
        item->writeToTree (itemTree);
        list.appendChild (itemTree, nullptr);
    }

    return list;
}
