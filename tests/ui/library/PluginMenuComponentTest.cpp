#include <gtest/gtest.h>

#include "PluginMenuDriver.h"

#include "app/DataModule.h"
#include "processors/PluginTypeManager.h"
#include "ui/library/PluginMenuComponent.h"

#include <optional>

using namespace pluginmenutest;

namespace
{
    juce::PluginDescription makeType (const juce::String& format, const juce::String& name, const juce::String& file, int uid)
    {
        juce::PluginDescription type;
        type.pluginFormatName = format;
        type.name = type.descriptiveName = name;
        type.fileOrIdentifier = file;
        type.uniqueId = type.deprecatedUid = uid;
        return type;
    }

    /** A type manager that knows three types, one of them hidden, and has used one of the others. */
    class PluginMenuTest  : public ::testing::Test
    {
    protected:
        PluginMenuTest()
        {
            auto& known = types().getKnownPlugins();
            known.clear();
            known.addType (bravo);
            known.addType (alpha);
            known.addType (hidden);
            types().setPluginHidden (hidden.createIdentifierString(), true);

            types().addRecentPlugin ("VST3-Gone-1-2");
            types().addRecentPlugin (bravo.createIdentifierString());
        }

        ~PluginMenuTest() override
        {
            if (auto* box = findMenuBox())
                box->dismiss();

            waitUntil ([] { return findMenuBox() == nullptr; });

            // The next test starts without this one's lists.
            dataModule = nullptr;

            for (auto file : { PluginListFile::getDefaultFile(), PluginTypeManager::getHiddenPluginsFile() })
                file.deleteFile();
        }

        PluginTypeManager& types()                  { return dataModule->getPluginTypeManager(); }
        PluginMenuComponent& menu()                 { return PluginMenuComponent::getInstance (types()); }

        /** Shows the menu with a callback that records every call. */
        void show (std::vector<juce::PluginDescription>& calls)
        {
            menu().showMenu ({ 200, 200, 30, 20 }, [&calls] (const juce::PluginDescription& type) { calls.push_back (type); });
        }

        const juce::PluginDescription bravo = makeType ("VST3", "Bravo", "/plugins/Bravo.vst3", 0x22);
        const juce::PluginDescription alpha = makeType ("LV2", "Alpha", "urn:velmora:alpha", 0x11);
        const juce::PluginDescription hidden = makeType ("VST", "Hidden", "/plugins/Hidden.so", 0x33);

        DataModule::Ptr dataModule { new DataModule() };
    };
}

// The call-out box lists the recent plug-ins that are still known, then every known one that is not
// hidden, by name; a clicked row closes the box and reaches the callback once, from the message loop.
TEST_F (PluginMenuTest, ListsRecentThenKnownTypesAndCallsBackWithTheClickedOne)
{
    std::vector<juce::PluginDescription> calls;
    show (calls);

    ASSERT_NE (findMenuBox(), nullptr);
    const juce::StringArray expected { "recent:VST3:Bravo", "plugin:LV2:Alpha", "plugin:VST3:Bravo" };
    EXPECT_EQ (getRowIds().joinIntoString (" "), expected.joinIntoString (" "));

    ASSERT_TRUE (clickRow ("plugin:LV2:Alpha"));
    EXPECT_TRUE (calls.empty()) << "the click is handled by the message loop, not inside the call";

    ASSERT_TRUE (waitUntil ([&calls] { return ! calls.empty(); }));
    EXPECT_EQ (findMenuBox(), nullptr);
    EXPECT_TRUE (calls.front().isDuplicateOf (alpha));

    ASSERT_TRUE (waitUntil ([] { return findMenuBox() == nullptr; }));
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (calls.size(), 1u);

    // The kept chooser opens again, and a recent row gives the same type as its known row.
    show (calls);
    ASSERT_TRUE (clickRow ("recent:VST3:Bravo"));
    ASSERT_TRUE (waitUntil ([&calls] { return calls.size() == 2; }));
    EXPECT_TRUE (calls.back().isDuplicateOf (bravo));
}

// Dismissing the box, or opening the menu again while it is open, ends the open one without a call.
TEST_F (PluginMenuTest, AMenuClosedWithoutAChoiceCallsNothing)
{
    std::vector<juce::PluginDescription> dismissedCalls, replacedCalls, lastCalls;

    show (dismissedCalls);
    ASSERT_NE (findMenuBox(), nullptr);
    findMenuBox()->dismiss();
    ASSERT_TRUE (waitUntil ([] { return findMenuBox() == nullptr; }));

    show (replacedCalls);
    show (lastCalls);
    ASSERT_TRUE (clickRow ("plugin:VST3:Bravo"));
    ASSERT_TRUE (waitUntil ([&lastCalls] { return ! lastCalls.empty(); }));
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

    EXPECT_TRUE (dismissedCalls.empty());
    EXPECT_TRUE (replacedCalls.empty());
    EXPECT_EQ (lastCalls.size(), 1u);
    EXPECT_EQ (findMenuBox(), nullptr);
}
