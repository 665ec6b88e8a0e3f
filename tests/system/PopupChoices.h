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

    /** Waits until a pop-up menu is open and checks that it stays open while a user moves to an item: a
        menu that closes again by itself a moment after it opened fails here, where a pick made at once
        could still slip in. */
    inline ::testing::AssertionResult menuOpensAndStays (AppDriver& app, int timeoutMs = AppDriver::defaultTimeoutMs)
    {
        const auto isOpen = [&] { return ! popupItems (app).isEmpty(); };

        if (! app.waitUntil (isOpen, timeoutMs))
            return ::testing::AssertionFailure() << "no menu opened";

        if (! app.holdsFor (isOpen))
            return ::testing::AssertionFailure() << "the menu closed again by itself";

        return ::testing::AssertionSuccess();
    }

    /** Picks the item once the open menu has stayed (see menuOpensAndStays). */
    inline ::testing::AssertionResult chooseFromMenu (AppDriver& app, const juce::String& item,
                                                      int timeoutMs = AppDriver::defaultTimeoutMs)
    {
        if (auto stays = menuOpensAndStays (app, timeoutMs); ! stays)
            return stays << " (to pick " << item << ")";

        const auto chosen = app.choosePopupItem (item);

        if (! chosen.ok())
            return ::testing::AssertionFailure() << item << ": " << chosen.error;

        return ::testing::AssertionSuccess();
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
        EXPECT_TRUE (chooseFromMenu (app, item)) << componentId;
        EXPECT_TRUE (app.waitForText (componentId, text)) << app.getText (componentId);
        desktop.holdKeys (keys, false);
    }

    /** Opens the chooser of the window and picks its first item that contains the text. */
    inline void chooseItemContaining (AppDriver& app, const juce::String& chooser, const juce::String& text,
                                      const juce::String& window)
    {
        ASSERT_TRUE (app.mouseGesture (chooser, {}, window).ok()) << chooser;
        ASSERT_TRUE (menuOpensAndStays (app)) << chooser;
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
