#include "ProgramWithTestGain.h"

#include "processors/PluginListFile.h"
#include "PopupChoices.h"

#include <sys/stat.h>

using velmora::test::ProgramWithTestGain;
using velmora::test::args;
using velmora::test::AppDriver;
using velmora::test::SettingsXml;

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
    ASSERT_TRUE (chooseFromMenu (app, "Scan for new or updated VST3 plug-ins"));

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
    ASSERT_TRUE (chooseFromMenu (app, "Clear list"));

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

TEST_F (PluginManagerSystem, OneReplaceInTheMissingPluginsListFillsEveryPlaceholderOfThatPlugin)
{
    // Two free plug-ins of a type that is not installed here.
    juce::ValueTree root ("VelmoraProjectFile");
    root.setProperty ("isTemplate", false, nullptr);
    juce::ValueTree plugins ("Plugins");

    // Each with its stored settings, which carry its id as well.
    for (auto uid : { (juce::int64) 4000001, (juce::int64) 4000002 })
        plugins.appendChild (juce::ValueTree ("Plugin", { { "pluginTypeId", "VST3-Long Gone Reverb-1234abcd-5eed" },
                                                          { "pluginTypeName", "Long Gone Reverb" },
                                                          { "pluginUid", uid } },
                                              { juce::ValueTree ("ProcessorSettingsContainer", { { "name", "Reverb" }, { "id", uid } }) }),
                             nullptr);

    root.appendChild (plugins, nullptr);
    const auto project = app.getHome().getChildFile ("Tour.rack2");
    {
        juce::FileOutputStream out (project);
        root.writeToStream (out);
    }

    const juce::String missingWindow ("Missing Plugins"), menuWindow ("PluginMenu");
    ASSERT_EQ (app.runSecondInstance ({ project.getFullPathName() }), std::optional<int> (0));
    ASSERT_TRUE (app.waitForComponent ("replace-1", 20000, missingWindow)) << app.getProgramOutput();
    ASSERT_TRUE (app.staysVisible ("replace-1", missingWindow)) << missingWindow << " closed again by itself";
    EXPECT_EQ ((int) app.send ("PluginCount").data["plugincount"], 2);

    ASSERT_TRUE (app.click ("replace-0", missingWindow).ok());
    ASSERT_TRUE (app.waitForComponent ("pluginList", 20000, menuWindow));
    ASSERT_TRUE (app.staysVisible ("pluginList", menuWindow)) << menuWindow << " closed again by itself";

    // The list as text, narrowed to the one plug-in: its row comes first.
    ASSERT_TRUE (app.click ("viewCombo", menuWindow).ok());
    ASSERT_TRUE (chooseFromMenu (app, "Text"));
    ASSERT_TRUE (app.setText ("searchField", "Velmora Test Gain", menuWindow).ok());

    AppDriver::Gesture click;
    click.point = juce::Point<float> (60.0f, 10.0f);
    ASSERT_TRUE (app.mouseGesture ("pluginList", click, menuWindow).ok());

    // Both rows leave the list at once; the plug-ins stay two, now of the chosen type.
    EXPECT_TRUE (app.waitUntil ([&] { return app.countComponents ("replace-0", missingWindow) == 0; })) << app.getProgramOutput();
    EXPECT_EQ (app.countComponents ("replace-1", missingWindow), 0);
    EXPECT_EQ ((int) app.send ("PluginCount").data["plugincount"], 2);
}

namespace
{
    /** The manager with the user's consent to the image service, whose host is a listener of the test
        on loopback: the program's request shows as a connection there. */
    struct PluginManagerImages  : public ProgramWithTestGain
    {
        PluginManagerImages()
        {
            service.createListener (0, "127.0.0.1");
            settings["CreatePluginThumnails"] = "1";
            settings["PluginImageServiceHost"] = "127.0.0.1:" + juce::String (service.getBoundPort());
        }

        juce::StreamingSocket service;
    };
}

TEST_F (PluginManagerImages, DownloadPluginImagesAsksTheServiceForTheMissingPictures)
{
    ASSERT_TRUE (service.isConnected()) << "no listener on loopback";

    ASSERT_TRUE (app.send ("ApplicationCommand", args ({ { "cmd", juce::String::toHexString (0x100500) } })).ok());
    ASSERT_TRUE (app.waitForText ("optionsButton", "Options", 20000, managerWindow)) << app.getProgramOutput();

    // Nothing asks the service before the menu item does.
    EXPECT_EQ (service.waitUntilReady (true, 0), 0);

    ASSERT_TRUE (app.click ("optionsButton", managerWindow).ok());
    ASSERT_TRUE (chooseFromMenu (app, "Download Plugin Images"));

    // The test plug-in has no picture: the request for it comes, over TLS (a handshake record first).
    ASSERT_EQ (service.waitUntilReady (true, 20000), 1) << "the service was not asked\n" << app.getProgramOutput();
    std::unique_ptr<juce::StreamingSocket> request (service.waitForNextConnection());
    ASSERT_NE (request, nullptr);

    juce::uint8 first[2] {};
    ASSERT_EQ (request->read (first, 2, true), 2);
    EXPECT_EQ (first[0], 0x16) << "not a TLS handshake";
    EXPECT_EQ (first[1], 0x03);

    ASSERT_TRUE (app.click ("okbutton", managerWindow).ok());
}

namespace
{
    const juce::String lv2Prefixes ("@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
                                 "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n");

    /** A Turtle file whose one statement nests blank nodes 20,000 deep: the LV2 library's reader
        overflows the stack on it. */
    juce::String turtleNested20000Deep()
    {
        return "<urn:velmora:test:deep> <urn:p> " + juce::String::repeatedString ("[ <urn:p> ", 20000) + "1"
             + juce::String::repeatedString (" ]", 20000) + " .\n";
    }

    juce::File installLv2TestGain (const juce::File& lv2Folder)
    {
        const auto built = juce::File (VELMORA_EXECUTABLE).getSiblingFile ("test-plugins/LV2/VelmoraTestGain.lv2");
        const auto copy = lv2Folder.getChildFile (built.getFileName());
        return built.isDirectory() && built.copyDirectoryTo (copy) ? copy : juce::File();
    }
}

// Bundles in "~/.lv2" whose manifests name files elsewhere (in a subfolder, outside the folder, a FIFO,
// a dynamic manifest's library) crashed the program 0.4 to 2.2 s into every start or blocked it for
// good, and the plug-in scanner crashed on them in every run, so that a scan never ended. Each costs
// only itself now: the program starts, lists them as failed, and a scan of the format ends with the
// good plug-in beside them.
TEST (Lv2UserBundlesSystem, BundlesThatNameFilesElsewhereCostOnlyThemselvesAtTheStartAndInAScan)
{
    AppDriver app;
    SettingsXml::write (app.appSupportFile ("settings.xml"), SettingsXml::withQuietPlugins());

    const auto lv2 = app.getHome().getChildFile (".lv2");
    ASSERT_TRUE (lv2.createDirectory());
    const auto gain = installLv2TestGain (lv2);

    if (gain == juce::File())
        GTEST_SKIP() << "the test plug-ins were not built (target velmora_test_plugins)";

    const auto elsewhere = app.getHome().getChildFile ("Downloads/deep.ttl");
    ASSERT_TRUE (elsewhere.getParentDirectory().createDirectory());
    ASSERT_TRUE (elsewhere.replaceWithText (turtleNested20000Deep()));

    struct Bundle { const char* name; juce::String manifest; const char* file; juce::String text; };
    const Bundle bundles[] = {
        { "spec.lv2",       lv2Prefixes + "<urn:velmora:test:spec> a lv2:Specification ; rdfs:seeAlso <data/deep.ttl> .\n",
                            "data/deep.ttl", turtleNested20000Deep() },
        { "outside.lv2",    lv2Prefixes + "<urn:velmora:test:outside> a lv2:Specification ; rdfs:seeAlso <file://" + elsewhere.getFullPathName() + "> .\n",
                            nullptr, {} },
        { "fifo.lv2",       lv2Prefixes + "<urn:velmora:test:fifo> a lv2:Specification ; rdfs:seeAlso <data/pipe.ttl> .\n",
                            "data/pipe.ttl", {} },
        { "dynamic.lv2",    lv2Prefixes + "<urn:velmora:test:dynamic> a <http://lv2plug.in/ns/ext/dynmanifest#DynManifest> ; lv2:binary <data/dynamic.so> .\n",
                            "data/dynamic.so", {} },
        { "plugin.lv2",     lv2Prefixes + "<urn:velmora:test:plugin> a lv2:Plugin ; lv2:binary <plugin.so> ; rdfs:seeAlso <data/deep.ttl> .\n",
                            "data/deep.ttl", turtleNested20000Deep() },
    };

    for (const auto& b : bundles)
    {
        const auto folder = lv2.getChildFile (b.name);
        ASSERT_TRUE (folder.getChildFile ("data").createDirectory());
        ASSERT_TRUE (folder.getChildFile ("manifest.ttl").replaceWithText (b.manifest));

        if (b.file != nullptr && b.text.isEmpty())
            ASSERT_EQ (::mkfifo (folder.getChildFile (b.file).getFullPathName().toRawUTF8(), 0600), 0);
        else if (b.file != nullptr)
            ASSERT_TRUE (folder.getChildFile (b.file).replaceWithText (b.text));
    }

    const auto started = juce::Time::getMillisecondCounter();
    ASSERT_TRUE (app.start ({ "splash" })) << app.getError() << app.getProgramOutput();
    ASSERT_TRUE (app.send ("get-component-count").ok()) << app.getProgramOutput();
    const auto elapsed = (int) (juce::Time::getMillisecondCounter() - started);
    EXPECT_GT (elapsed, 0);
    EXPECT_LE (elapsed, 8000) << "the start answers within 8 s";

    // Each is named among the failed plug-ins, by its folder.
    const auto failed = PluginListFile (app.appSupportFile ("Plugins.xml")).getProperties().getXmlValue (PluginListFile::failedPluginListKey);
    ASSERT_NE (failed, nullptr);
    juce::StringArray failedFiles;

    for (auto* entry : failed->getChildIterator())
        failedFiles.add (entry->getStringAttribute (PluginListFile::fileAttribute));

    failedFiles.sort (false);
    const juce::StringArray refused { lv2.getChildFile ("dynamic.lv2").getFullPathName(), lv2.getChildFile ("fifo.lv2").getFullPathName(), lv2.getChildFile ("outside.lv2").getFullPathName(),
                                      lv2.getChildFile ("plugin.lv2").getFullPathName(), lv2.getChildFile ("spec.lv2").getFullPathName() };
    EXPECT_EQ (failedFiles, refused);

    // A scan of the format by the real scanner ends, in one run, with the good plug-in known.
    ASSERT_TRUE (app.send ("ApplicationCommand", args ({ { "cmd", juce::String::toHexString (0x100500) } })).ok());
    ASSERT_TRUE (app.waitForText ("scanButton", "Look for new Plugins", 20000, managerWindow)) << app.getProgramOutput();
    ASSERT_TRUE (app.click ("scanButton", managerWindow).ok());
    ASSERT_TRUE (chooseFromMenu (app, "Scan for new or updated LV2 plug-ins"));
    ASSERT_TRUE (app.waitForText ("scanButton", "Scan for plugins", scanTimeoutMs, managerWindow)) << app.getProgramOutput();

    const auto known = PluginListFile (app.appSupportFile ("Plugins.xml")).getProperties().getXmlValue (PluginListFile::knownPluginListKey);
    ASSERT_NE (known, nullptr);
    juce::KnownPluginList list;
    list.recreateFromXml (*known);
    juce::StringArray identifiers;

    for (const auto& type : list.getTypes())
        identifiers.add (type.fileOrIdentifier);

    EXPECT_TRUE (identifiers.contains ("http://velmora.invalid/test-plugins/VelmoraTestGain")) << identifiers.joinIntoString (", ");
    EXPECT_FALSE (identifiers.contains ("urn:velmora:test:plugin"));
    EXPECT_TRUE (list.getBlacklistedFiles().isEmpty()) << "nothing crashed the scanner";
    EXPECT_FALSE (app.getProgramOutput().contains ("without getting further")) << app.getProgramOutput();
    EXPECT_TRUE (app.isRunning());
    app.end();
}
