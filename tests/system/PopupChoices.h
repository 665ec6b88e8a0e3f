#pragma once

#include "support/AppDriver.h"
#include "support/XDesktop.h"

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

    /** Opens the component's menu with the X server's pointer while the keys, named as X names them
        ("Shift_L"), are held, picks the item and waits until the component reads the text; then lets the
        keys go. The keys go down before the server's click that opens the menu, so the program has them
        by the time the menu is there to choose from, as a user holds a key while choosing. */
    inline void chooseHoldingKeys (AppDriver& app, XDesktop& desktop, const juce::String& componentId,
                                   const juce::StringArray& keys, const juce::String& item, const juce::String& text)
    {
        desktop.holdKeys (keys, true);
        desktop.click (app.getScreenBounds (componentId).getCentre());
        EXPECT_TRUE (app.waitUntil ([&] { return app.choosePopupItem (item).ok(); })) << componentId << ": " << item;
        EXPECT_TRUE (app.waitForText (componentId, text)) << app.getText (componentId);
        desktop.holdKeys (keys, false);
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
