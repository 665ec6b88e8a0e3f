#include "ProgramWithTestGain.h"

#include "processors/PluginListFile.h"

using velmora::test::ProgramWithTestGain;
using velmora::test::args;

namespace
{
    constexpr int scanTimeoutMs = 120000;
    const juce::String managerWindow ("Plugin Manager");

    struct PluginManagerSystem  : public ProgramWithTestGain
    {
        std::unique_ptr<juce::XmlElement> readListValue (const juce::String& key)
        {
            return PluginListFile (app.appSupportFile ("Plugins.xml")).getProperties().getXmlValue (key);
        }
    };
}

TEST_F (PluginManagerSystem, ScansAFormatFromTheManagerThenClearsTheListAndCloses)
{
    // The scanner looks in the private HOME's plug-in folder.
    const auto installed = app.getHome().getChildFile (".vst3/VelmoraTestGain.vst3");
    ASSERT_TRUE (installed.getParentDirectory().createDirectory());
    ASSERT_TRUE (velmora::test::findTestPlugin ("VelmoraTestGain").copyDirectoryTo (installed));

    ASSERT_TRUE (app.send ("ApplicationCommand", args ({ { "cmd", juce::String::toHexString (0x100500) } })).ok());
    ASSERT_TRUE (app.waitForText ("scanButton", "Look for new Plugins", 20000, managerWindow)) << app.getProgramOutput();
    EXPECT_TRUE (app.waitForText ("optionsButton", "Options", 20000, managerWindow));

    ASSERT_TRUE (app.click ("scanButton", managerWindow).ok());
    ASSERT_TRUE (app.choosePopupItem ("Scan for new or updated VST3 plug-ins").ok());

    // Scanning: Close waits for the scan.
    EXPECT_TRUE (app.waitUntil ([&] { return app.getText ("scanButton", managerWindow) == "Cancel Scanning"
                                             || app.getText ("scanButton", managerWindow) == "Scan for plugins"; }));
    ASSERT_TRUE (app.waitForText ("scanButton", "Scan for plugins", scanTimeoutMs, managerWindow));
    EXPECT_TRUE (app.isEnabled ("okbutton", managerWindow));

    auto known = readListValue (PluginListFile::knownPluginListKey);
    ASSERT_NE (known, nullptr);
    juce::KnownPluginList list;
    list.recreateFromXml (*known);
    auto found = false;

    for (auto& type : list.getTypes())
        found = found || type.fileOrIdentifier == installed.getFullPathName();

    EXPECT_TRUE (found) << known->toString();

    ASSERT_TRUE (app.click ("optionsButton", managerWindow).ok());
    ASSERT_TRUE (app.choosePopupItem ("Clear list").ok());

    EXPECT_TRUE (app.waitUntil ([&]
    {
        auto cleared = readListValue (PluginListFile::knownPluginListKey);
        return cleared != nullptr && cleared->getNumChildElements() == 0;
    }));
    EXPECT_EQ (PluginListFile (app.appSupportFile ("Plugins.xml")).getProperties().getValue (PluginListFile::failedPluginListKey), "");

    ASSERT_TRUE (app.click ("okbutton", managerWindow).ok());
    // The kit refuses to count in a window it cannot find.
    EXPECT_TRUE (app.waitUntil ([&] { return ! app.send ("get-component-count", args ({ { "window-id", managerWindow } })).ok(); }));
}
