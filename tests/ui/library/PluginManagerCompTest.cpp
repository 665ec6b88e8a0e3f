#include "LibraryFixture.h"

#include "ui/library/PluginManagerComp.h"
#include "ui/shell/NamedParts.h"

using librarytest::makeType;

namespace
{
    struct PluginManagerCompTest  : public librarytest::LibraryFixture
    {
        /** The items of a menu as "id text" lines. */
        static juce::StringArray itemsOf (const juce::PopupMenu& menu)
        {
            juce::StringArray items;

            for (juce::PopupMenu::MenuItemIterator i (menu); i.next();)
                items.add (juce::String (i.getItem().itemID) + " " + i.getItem().text);

            return items;
        }
    };
}

// Every named part of the manager at its 900 x 800: the buttons of the strip at the top, the tabs with
// their counts below it, and the items of its two menus.
TEST_F (PluginManagerCompTest, ThePartsOfTheManagerCarryTheirNamesTextsAndPlaces)
{
    addTypes ({ makeType ("VST3", "Shown"), makeType ("VST", "Also Shown") });
    known().addToBlacklist ("/crashed/Crasher.so");
    velmora::test::deliverPendingMessages();

    PluginManagerComp manager (types(), juce::File ("/nonexistent/scanner"));
    ASSERT_EQ (manager.getBounds(), juce::Rectangle<int> (0, 0, 900, 800));

    // The strip is 48 high (a tenth of the height, at most 48), the tabs fill the rest with a margin of 8.
    widgettest::expectNamedParts (manager, {
        { "scanButton",       juce::String ("Look for new Plugins"), juce::Rectangle<int> (4, 4, 200, 40) },
        { "optionsButton",    juce::String ("Options"),              juce::Rectangle<int> (212, 4, 150, 40) },
        { "okbutton",         juce::String ("Close"),                juce::Rectangle<int> (776, 4, 120, 40) },
        { "pluginManagerTabs", std::nullopt,                         juce::Rectangle<int> (8, 56, 884, 736) },
        { "Active Plugins",   juce::String ("Active Plugins (2)"),   std::nullopt },
        { "Disabled Plugins", juce::String ("Disabled Plugins (0)"), std::nullopt },
        { "Failed Plugins",   juce::String ("Failed Plugins (1)"),   std::nullopt },
    });

    // In a narrow window Close keeps clear of the two buttons the strip lays out.
    manager.setSize (420, 800);
    EXPECT_GE (manager.getCloseButton().getX(), manager.getOptionsButton().getRight());
    manager.setSize (900, 800);

    for (int tab = 0; tab < 3; ++tab)
        EXPECT_EQ (manager.getTabs().getTabBackgroundColour (tab), juce::Colour (0xff212125)) << tab;

    EXPECT_EQ (itemsOf (manager.createOptionsMenu()),
               juce::StringArray ("1 Clear list", "7 Remove Missing Plugins", "8 Clear Plugin Images (Menu Thumbnails)",
                                  "9 Download Plugin Images"));

    juce::StringArray scanItems;
    const auto& formats = types().getFormatManager().getFormats();

    for (int i = 0; i < formats.size(); ++i)
        if (formats[i]->canScanForPlugins())
            scanItems.add (juce::String (10 + i) + " Scan for new or updated " + formats[i]->getName() + " plug-ins");

    ASSERT_FALSE (scanItems.isEmpty());
    EXPECT_EQ (itemsOf (manager.createScanMenu()), scanItems);
}

// A drop that holds no plug-in (a text file, or a folder of text files) changes nothing: no scan, and
// the list is not read again (which would drop the types whose files are not here).
TEST_F (PluginManagerCompTest, DroppingFilesThatHoldNoPluginChangesNothing)
{
    addTypes ({ makeType ("VST3", "Shown"), makeType ("VST", "Also Shown") });

    const juce::TemporaryFile folder;
    ASSERT_TRUE (folder.getFile().createDirectory());
    const auto notes = folder.getFile().getChildFile ("notes.txt");
    ASSERT_TRUE (notes.replaceWithText ("not a plug-in"));

    PluginManagerComp manager (types(), juce::File ("/nonexistent/scanner"));

    for (const auto& dropped : { notes, folder.getFile() })
    {
        SCOPED_TRACE (dropped.getFullPathName());
        manager.filesDropped ({ dropped.getFullPathName() }, 10, 10);
        velmora::test::deliverPendingMessages();

        EXPECT_EQ (known().getNumTypes(), 2);
        EXPECT_EQ (manager.getTabs().getTabbedButtonBar().getTabButton (0)->getButtonText(), "Active Plugins (2)");
        EXPECT_EQ (manager.getScanButton().getButtonText(), "Look for new Plugins");
    }

    folder.getFile().deleteRecursively();
}
