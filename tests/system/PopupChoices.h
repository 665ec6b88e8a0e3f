#pragma once

#include "support/AppDriver.h"

#include <gtest/gtest.h>

namespace velmora::test
{
    /** The items of the open pop-up menu, read from the refusal of an item that no menu holds. */
    inline juce::StringArray popupItems (AppDriver& app)
    {
        const auto refused = app.choosePopupItem ("\t").error;
        const auto list = refused.fromFirstOccurrenceOf ("(items: ", false, false).upToLastOccurrenceOf (")", false, false);
        return juce::StringArray::fromTokens (list, ",", {});
    }

    /** Opens the chooser of the window and picks its first item that contains the text. */
    inline void chooseItemContaining (AppDriver& app, const juce::String& chooser, const juce::String& text,
                                      const juce::String& window)
    {
        ASSERT_TRUE (app.mouseGesture (chooser, {}, window).ok()) << chooser;
        juce::String picked;

        ASSERT_TRUE (app.waitUntil ([&]
        {
            for (auto item : popupItems (app))
                if (picked.isEmpty() && item.trim().containsIgnoreCase (text))
                    picked = item.trim();

            return picked.isNotEmpty() && app.choosePopupItem (picked).ok();
        })) << chooser << ": nothing like " << text << " in " << popupItems (app).joinIntoString (" | ");
    }
}
