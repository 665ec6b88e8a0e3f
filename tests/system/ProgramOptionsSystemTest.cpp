// "Program Options" and "Edit Keyboard Shortcuts" in the real program: every tab driven through its
// widgets, "settings.xml" read back after the clicks (at once for the "General" toggles, after the
// file's delayed save for the rest), "KeyCommands.xml" after OK, and a start with stored key commands.

#include "support/AppDriver.h"
#include "SettingsXml.h"
#include "SystemTestPlugins.h"

#include <gtest/gtest.h>

using velmora::test::AppDriver;
using velmora::test::args;
using velmora::test::SettingsXml;

namespace
{
    const juce::String optionsWindow ("Program Options");
    const juce::String keysWindow ("Edit Keyboard Shortcuts");

    struct ProgramOptionsSystem  : public ::testing::Test
    {
        AppDriver app;

        /** A start without the splash screen (which would take the keys) that asks nothing about plug-in
            images, up to the main window's panels. */
        bool start()
        {
            SettingsXml::write (app.appSupportFile ("settings.xml"), { { "CreatePluginThumnails", "0" } });
            return app.start ({ "splash" }) && app.waitForComponent ("Navigator");
        }

        std::optional<juce::String> setting (const juce::String& key)
        {
            return SettingsXml::get (app.appSupportFile ("settings.xml"), key);
        }

        bool waitForSetting (const juce::String& key, const juce::String& value)
        {
            return app.waitUntil ([&] { return setting (key) == value; });
        }

        bool isOpen (const juce::String& windowId)
        {
            return app.send ("get-component-count", args ({ { "window-id", windowId } })).ok();
        }

        bool invokeCommand (const char* hexId)
        {
            return app.send ("ApplicationCommand", args ({ { "cmd", hexId } })).ok();
        }

        void TearDown() override
        {
            app.end();
        }
    };
}

TEST_F (ProgramOptionsSystem, EveryTabStoresItsChangesAndOkWritesTheKeyCommands)
{
    ASSERT_TRUE (start()) << app.getError() << app.getProgramOutput();

    ASSERT_TRUE (invokeCommand ("100530"));
    ASSERT_TRUE (app.waitForComponent ("openLastProject", 20000, optionsWindow)) << app.getProgramOutput();
    ASSERT_TRUE (app.staysVisible ("openLastProject", optionsWindow)) << optionsWindow << " closed again by itself";
    EXPECT_EQ (app.getText ("openLastProject", optionsWindow), "Open last project on startup");

    // The "Messages" page stores the keys that are on when it is built, and the "General" page the
    // audio-device reset, shown ticked although the key was missing.
    ASSERT_TRUE (waitForSetting ("EnableToolTips", "1"));
    EXPECT_TRUE (waitForSetting ("RestAudioOnProjectLoad", "1"));
    EXPECT_EQ (setting ("ShowSaveDialogOnClose"), juce::String ("1"));
    EXPECT_EQ (setting ("PluginSnapshotConfirm"), std::nullopt) << "shown off, so not stored";
    EXPECT_EQ (setting ("OpenProjectOnStartup"), std::nullopt);

    // "General": toggles are saved at once, the tap count by the delayed save; the dependent toggles
    // are enabled only while their masters are on.
    EXPECT_FALSE (app.isEnabled ("shareThumbnails", optionsWindow));
    EXPECT_FALSE (app.isEnabled ("abortLastProject", optionsWindow));
    ASSERT_TRUE (app.click ("openLastProject", optionsWindow).ok());
    EXPECT_TRUE (waitForSetting ("OpenProjectOnStartup", "1"));
    EXPECT_TRUE (app.isEnabled ("abortLastProject", optionsWindow));
    ASSERT_TRUE (app.click ("createThumbnails", optionsWindow).ok());
    EXPECT_TRUE (waitForSetting ("CreatePluginThumnails", "1"));
    EXPECT_TRUE (app.isEnabled ("shareThumbnails", optionsWindow));
    ASSERT_TRUE (app.click ("minimizeOnStartUp", optionsWindow).ok());
    EXPECT_TRUE (waitForSetting ("MinimizeOnStartUp", "1"));
    ASSERT_TRUE (app.click ("resetAudioDevice", optionsWindow).ok());
    EXPECT_TRUE (waitForSetting ("RestAudioOnProjectLoad", "0"));
    ASSERT_TRUE (app.setSliderValue ("tapCountSlider", 7, optionsWindow).ok());
    EXPECT_TRUE (waitForSetting ("MaxTapCount", "7.0"));

    ASSERT_TRUE (app.click ("Messages", optionsWindow).ok());
    ASSERT_TRUE (app.waitUntil ([&] { return app.isVisible ("warnOnExit", optionsWindow); }));
    ASSERT_TRUE (app.click ("warnOnExit", optionsWindow).ok());
    ASSERT_TRUE (app.click ("promtSaveCheck", optionsWindow).ok());
    EXPECT_TRUE (waitForSetting ("WarnOnClose", "1"));
    EXPECT_TRUE (waitForSetting ("ShowSaveDialogOnClose", "0"));

    ASSERT_TRUE (app.click ("Global Snapshots", optionsWindow).ok());
    ASSERT_TRUE (app.waitUntil ([&] { return app.isVisible ("filterChain", optionsWindow); }));
    ASSERT_TRUE (app.click ("filterChain", optionsWindow).ok());
    ASSERT_TRUE (app.click ("bypassButton", optionsWindow).ok());
    EXPECT_TRUE (waitForSetting ("defaultGsFilterState", "Chain"));
    EXPECT_TRUE (waitForSetting ("gsDoBypassWhenNoData", "1"));

    ASSERT_TRUE (app.click ("Auto Save", optionsWindow).ok());
    ASSERT_TRUE (app.waitUntil ([&] { return app.isVisible ("autoSaveButton", optionsWindow); }));
    ASSERT_TRUE (app.click ("autoSaveButton", optionsWindow).ok());
    ASSERT_TRUE (app.setSliderValue ("sliderInterval", 5, optionsWindow).ok());
    ASSERT_TRUE (app.setSliderValue ("sliderCopyCount", 4, optionsWindow).ok());
    EXPECT_TRUE (waitForSetting ("autoSaveEnable", "1"));
    EXPECT_TRUE (waitForSetting ("autoSaveInterval", "5.0"));
    EXPECT_TRUE (waitForSetting ("autoSaveCount", "4.0"));

    // Escape closes the window and keeps every change.
    ASSERT_TRUE (app.send ("key-press", args ({ { "key", "escape" }, { "window-id", optionsWindow } })).ok());
    ASSERT_TRUE (app.waitUntil ([&] { return ! isOpen (optionsWindow); }));
    EXPECT_EQ (setting ("WarnOnClose"), juce::String ("1"));
    EXPECT_EQ (setting ("MinimizeOnStartUp"), juce::String ("1"));

    // The key-command editor: OK without changes writes the empty document of differences.
    const auto keyFile = app.appSupportFile ("KeyCommands.xml");
    ASSERT_FALSE (keyFile.exists());
    ASSERT_TRUE (invokeCommand ("100540"));
    ASSERT_TRUE (app.waitForComponent ("btnOk", 20000, keysWindow)) << app.getProgramOutput();
    ASSERT_TRUE (app.staysVisible ("btnOk", keysWindow)) << keysWindow << " closed again by itself";
    EXPECT_TRUE (app.isVisible ("mapEditor", keysWindow));
    ASSERT_TRUE (app.click ("btnOk", keysWindow).ok());
    ASSERT_TRUE (app.waitUntil ([&] { return ! isOpen (keysWindow); }));

    auto xml = juce::parseXML (keyFile);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "KEYMAPPINGS");
    EXPECT_EQ (xml->getStringAttribute ("basedOnDefaults"), "1");
    EXPECT_EQ (xml->getNumChildElements(), 0);

    // The quit warning just switched on asks first; killing the program ends the test instead.
}

TEST_F (ProgramOptionsSystem, StoredKeyCommandsApplyAtTheNextStart)
{
    // As the editor writes them after F5 moved from "Chains" to "Audio & Midi Options" and Ctrl+M was removed.
    const auto keyFile = app.appSupportFile ("KeyCommands.xml");
    ASSERT_TRUE (keyFile.getParentDirectory().createDirectory());
    ASSERT_TRUE (keyFile.replaceWithText (R"(<?xml version="1.0" encoding="UTF-8"?>
<KEYMAPPINGS basedOnDefaults="1">
  <MAPPING commandId="100510" description="Change the audio or MIDI settings" key="F5"/>
  <UNMAPPING commandId="100510" description="Change the audio or MIDI settings" key="ctrl + M"/>
  <UNMAPPING commandId="101001" description="Chain View" key="F5"/>
</KEYMAPPINGS>
)"));
    ASSERT_TRUE (start()) << app.getError() << app.getProgramOutput();

    ASSERT_TRUE (app.pressKey ("F5").ok());
    ASSERT_TRUE (app.waitUntil ([&] { return isOpen ("Audio & Midi Options"); })) << "F5 does not open the window";
    ASSERT_TRUE (app.send ("key-press", args ({ { "key", "escape" }, { "window-id", "Audio & Midi Options" } })).ok());
    ASSERT_TRUE (app.waitUntil ([&] { return ! isOpen ("Audio & Midi Options"); }));

    // Keys are handled in order: once the later Ctrl+P has opened its window, Ctrl+M has had its turn.
    ASSERT_TRUE (app.pressKey ("ctrl + m").ok());
    ASSERT_TRUE (app.pressKey ("ctrl + p").ok());
    ASSERT_TRUE (app.waitUntil ([&] { return isOpen ("Performance Monitor"); }));
    EXPECT_FALSE (isOpen ("Audio & Midi Options")) << "the removed Ctrl+M still opens the window";

    ASSERT_TRUE (app.send ("key-press", args ({ { "key", "escape" }, { "window-id", "Performance Monitor" } })).ok());
    ASSERT_TRUE (app.waitUntil ([&] { return ! isOpen ("Performance Monitor"); }));
    ASSERT_TRUE (app.quit().ok());
    EXPECT_TRUE (app.waitForExit (AppDriver::exitTimeoutMs).has_value());
}
