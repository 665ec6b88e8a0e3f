// A show that loads its projects all evening: the real program loads the same project of two LV2
// plug-ins again and again, their editors shown after each load as a user opens them, and what the
// last project's plug-ins and editors held must go with them.
#include <gtest/gtest.h>

#include "support/AppDriver.h"
#include "SettingsXml.h"
#include "SystemTestPlugins.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cerrno>

namespace repeatedprojectloadstest
{
    using namespace velmora::test;

    const juce::String pluginPowerButton ("plugin-window-powerbutton");

    /** The editors of both open X connections of their own and close them when they go: an editor left
        behind keeps its connection. */
    const juce::String plateReverbUri ("urn:dragonfly:plate");
    const juce::String sizedEditorUri ("http://velmora.invalid/test-plugins/VelmoraTestSizedEditor");

    juce::File findLv2TestBundle (const juce::String& name)
    {
        return findTestPlugin (name).getParentDirectory().getSiblingFile ("LV2").getChildFile (name + ".lv2");
    }

    /** The sockets the process holds: each X connection is one. */
    int countSockets (int pid)
    {
        int count = 0;

        for (const auto& entry : juce::RangedDirectoryIterator (juce::File ("/proc/" + juce::String (pid) + "/fd"), false, "*",
                                                                juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles))
            if (entry.getFile().getLinkedTarget().getFileName().startsWith ("socket:"))
                ++count;

        return count;
    }

    /** The process's anonymous resident memory (its heap) in kB, -1 when it cannot be read; unlike the
        whole resident size it does not shrink when the system drops pages of mapped files. */
    juce::int64 anonymousKb (int pid)
    {
        juce::StringArray lines;
        lines.addLines (juce::File ("/proc/" + juce::String (pid) + "/status").loadFileAsString());

        for (auto& line : lines)
            if (line.startsWith ("RssAnon:"))
                return line.fromFirstOccurrenceOf (":", false, false).trim().getLargeIntValue();

        return -1;
    }

    /** Whether a file whose path contains the text is mapped into the process. */
    bool isMapped (int pid, const juce::String& pathPart)
    {
        return juce::File ("/proc/" + juce::String (pid) + "/maps").loadFileAsString().contains (pathPart);
    }

    /** One free plug-in of each type, as the program writes them. */
    bool writeProject (const juce::File& file, const juce::OwnedArray<juce::PluginDescription>& types)
    {
        juce::ValueTree root ("VelmoraProjectFile", { { "isTemplate", false } });
        juce::ValueTree plugins ("Plugins");
        juce::int64 uid = 4000001;

        for (auto* type : types)
            plugins.appendChild (juce::ValueTree ("Plugin", { { "pluginTypeId", type->createIdentifierString() },
                                                              { "pluginTypeName", type->descriptiveName },
                                                              { "pluginUid", uid++ } }), nullptr);

        root.appendChild (plugins, nullptr);
        juce::FileOutputStream out (file);
        return out.openedOk() && (root.writeToStream (out), out.getStatus().wasOk());
    }

    /** The program's known plug-in list holding these types. */
    bool writeKnownList (AppDriver& app, const juce::OwnedArray<juce::PluginDescription>& types)
    {
        juce::KnownPluginList known;

        for (auto* type : types)
            known.addType (*type);

        return PluginListFile (app.appSupportFile ("Plugins.xml")).update ([&] (juce::PropertySet& values)
        {
            values.setValue (PluginListFile::knownPluginListKey, known.createXml().get());
        });
    }

    /** Five loads of the project, its plug-ins' editors shown after each when asked: the program holds as
        many sockets as after the first (an editor, an instance or a library's connection left behind by a
        load adds one) and its heap stays within 6 MB of what it was after the second (a plug-in or an
        editor left behind costs megabytes at every load). */
    void expectLoadsLeaveNothing (AppDriver& app, const juce::File& project, int pluginCount, bool showEditors)
    {
        const auto pid = app.getProcessId();
        int socketsAfterFirst = 0;
        juce::int64 heapAfterSecond = 0;

        for (int load = 1; load <= 5; ++load)
        {
            SCOPED_TRACE ("load " + juce::String (load));
            const auto loaded = app.send ("LoadProject", args ({ { "projectPath", project.getFullPathName() } }), 60000);
            ASSERT_TRUE (loaded.ok()) << loaded.error << app.getProgramOutput();
            ASSERT_EQ ((int) app.send ("PluginCount").data["plugincount"], pluginCount) << app.getProgramOutput();

            // "Select Next Plugin", then "Show/Hide selected plugin", for each plug-in in turn.
            for (int shown = 1; showEditors && shown <= pluginCount; ++shown)
            {
                for (const char* command : { "0x100805", "0x100600" })
                {
                    const auto sent = app.send ("ApplicationCommand", args ({ { "cmd", command } }));
                    ASSERT_TRUE (sent.ok()) << command << ": " << sent.error << "\n" << app.getProgramOutput();
                }
                // Up to 20 s: while the suite's other programs start beside it, this one may not run for seconds.
                ASSERT_TRUE (app.waitUntil ([&] { return app.countComponents (pluginPowerButton) == shown; }, 20000))
                    << app.countComponents (pluginPowerButton) << " windows\n" << app.getProgramOutput();
            }

            // The editors' own start-up is delivered behind their windows: a round trip after it.
            ASSERT_TRUE (app.send ("ProjectName").ok());
            const auto sockets = countSockets (pid);
            const auto heap = anonymousKb (pid);
            ASSERT_GT (heap, 0);

            if (load == 1)
                socketsAfterFirst = sockets;
            else
                EXPECT_EQ (sockets, socketsAfterFirst);

            // The first load fills caches that stay: the heap is compared from the second load on.
            if (load == 2)
                heapAfterSecond = heap;
            else if (load > 2)
                EXPECT_NEAR ((double) heap, (double) heapAfterSecond, 6.0 * 1024.0) << "kB of heap";
        }
    }
}

using namespace repeatedprojectloadstest;

// The framework runs a child process (gsettings) as its first window opens, in the program and in each
// in-tree plug-in's copy, and the program builds it from a copy in which the child's pipe is closed
// once: the second close of the installed framework took whatever another thread had just opened under
// that number, an X connection among them, and failed the loads below now and then. Whether the output
// was read (a stream then owns the descriptor) or not, the pipe is closed, and closed once.
TEST (RepeatedProjectLoads, TheFrameworksChildProcessClosesItsPipeOnce)
{
    const auto openDescriptors = []
    {
        return juce::File ("/proc/self/fd").getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles);
    };

    for (const bool readOutput : { true, false })
    {
        const auto before = openDescriptors();
        auto child = std::make_unique<juce::ChildProcess>();
        ASSERT_TRUE (child->start ("/bin/echo velmora", juce::ChildProcess::wantStdOut));

        if (readOutput)
            EXPECT_EQ (child->readAllProcessOutput().trim(), "velmora");
        else
            EXPECT_TRUE (child->waitForProcessToFinish (20000));

        // A close of a descriptor that is already closed fails with EBADF; nothing else here sets errno.
        errno = 0;
        child.reset();
        EXPECT_NE (errno, EBADF) << "the pipe was closed twice; output read: " << (int) readOutput;
        EXPECT_EQ (openDescriptors(), before) << "output read: " << (int) readOutput;
    }
}

// Five loads, both editors shown after each, leave nothing behind; a new project then leaves nothing of
// the plug-ins.
TEST (RepeatedProjectLoads, EachLoadLeavesNoConnectionOrMemoryOfThePluginsAndEditorsBeforeIt)
{
    const auto sizedEditorBundle = findLv2TestBundle ("VelmoraTestSizedEditor");

    if (! sizedEditorBundle.isDirectory())
        GTEST_SKIP() << "the test plug-ins were not built (target velmora_test_plugins)";

    juce::LV2PluginFormat lv2;
    lv2.searchPathsForPlugins (juce::FileSearchPath (sizedEditorBundle.getParentDirectory().getFullPathName()), false, false);
    juce::OwnedArray<juce::PluginDescription> types;
    lv2.findAllTypesForFile (types, plateReverbUri);

    if (types.isEmpty())
        GTEST_SKIP() << "Dragonfly Plate Reverb is not installed (Debian's dragonfly-reverb-lv2, which scripts/install-deps.sh installs)";

    lv2.findAllTypesForFile (types, sizedEditorUri);
    ASSERT_EQ (types.size(), 2) << "the in-tree LV2 plug-in " << sizedEditorUri << " was not found";

    AppDriver app;
    SettingsXml::write (app.appSupportFile ("settings.xml"), SettingsXml::withQuietPlugins ({ { "ShowSaveDialogOnClose", "0" } }));

    // The program finds the in-tree bundle where a user installs one.
    const auto userLv2 = app.getHome().getChildFile (".lv2");
    ASSERT_TRUE (userLv2.createDirectory());
    ASSERT_TRUE (sizedEditorBundle.copyDirectoryTo (userLv2.getChildFile (sizedEditorBundle.getFileName())));

    ASSERT_TRUE (writeKnownList (app, types));
    const auto project = app.getHome().getChildFile ("Two Editors.rack2");
    ASSERT_TRUE (writeProject (project, types));
    ASSERT_TRUE (app.start ({ "splash" })) << app.getError();
    ASSERT_TRUE (app.waitForComponent ("Navigator")) << app.getProgramOutput();
    const auto pid = app.getProcessId();
    ASSERT_NO_FATAL_FAILURE (expectLoadsLeaveNothing (app, project, types.size(), true));

    // A new project frees every plug-in, and a library goes once nothing of it is left. (The in-tree
    // plug-in's library stays: the framework's code in it has symbols that the system never unloads.)
    ASSERT_TRUE (app.send ("ApplicationCommand", args ({ { "cmd", "0x100010" } })).ok());
    ASSERT_TRUE (app.waitUntil ([&] { return (int) app.send ("PluginCount").data["plugincount"] == 0; })) << app.getProgramOutput();
    EXPECT_TRUE (app.waitUntil ([&] { return ! isMapped (pid, "/DragonflyPlateReverb.lv2/"); }))
        << "an instance or an editor of Dragonfly Plate Reverb is left";

    EXPECT_TRUE (app.quit().ok());
    EXPECT_EQ (app.waitForExit (AppDriver::exitTimeoutMs), 0) << app.getProgramOutput();
}

// A plug-in whose editor opens an X connection of its own (Debian's LSP compressor), never shown: five
// loads of it leave nothing behind.
TEST (RepeatedProjectLoads, APluginWithAnEditorOfItsOwnConnectionLeavesNothingWhenItsEditorIsNotShown)
{
    juce::LV2PluginFormat lv2;
    juce::OwnedArray<juce::PluginDescription> types;
    lv2.findAllTypesForFile (types, "http://lsp-plug.in/plugins/lv2/compressor_stereo");

    if (types.isEmpty())
        GTEST_SKIP() << "LSP Compressor Stereo is not installed (Debian's lsp-plugins-lv2, which scripts/install-deps.sh installs)";

    AppDriver app;
    SettingsXml::write (app.appSupportFile ("settings.xml"), SettingsXml::withQuietPlugins ({ { "ShowSaveDialogOnClose", "0" } }));
    ASSERT_TRUE (writeKnownList (app, types));
    const auto project = app.getHome().getChildFile ("Compressor.rack2");
    ASSERT_TRUE (writeProject (project, types));
    ASSERT_TRUE (app.start ({ "splash" })) << app.getError();
    ASSERT_TRUE (app.waitForComponent ("Navigator")) << app.getProgramOutput();

    ASSERT_NO_FATAL_FAILURE (expectLoadsLeaveNothing (app, project, types.size(), false));

    EXPECT_TRUE (app.quit().ok());
    EXPECT_EQ (app.waitForExit (AppDriver::exitTimeoutMs), 0) << app.getProgramOutput();
}
