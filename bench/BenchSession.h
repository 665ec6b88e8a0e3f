#pragma once

#include "BenchPlugins.h"

#include "app/AppGlobals.h"
#include "app/AppSupportFolder.h"
#include "app/SettingsFile.h"
#include "engine/JackDeviceSetup.h"
#include "support/JackTestServer.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstdlib>
#include <string>

/** What a benchmark runs in: a fresh HOME of its own (so everything the program writes per user lands
    there, removed afterwards), the framework's GUI initialised and the settings file open; engine
    benchmarks add a private JACK dummy server made the process's default and stored as the device. */
class BenchSession
{
public:
    BenchSession()
    {
        char pattern[] = "/tmp/velmora-bench-home-XXXXXX";

        if (const auto* path = mkdtemp (pattern))
        {
            home = juce::File (path);
            setenv ("HOME", path, 1);
            setenv ("XDG_CONFIG_HOME", (std::string (path) + "/.config").c_str(), 1);
        }
    }

    ~BenchSession()
    {
        gainType = nullptr;
        dataModule = nullptr;
        appSettings = nullptr;
        settings = nullptr;
        server = nullptr;
        juce = nullptr;
        home.deleteRecursively();
    }

    /** False, after printing why, when the private HOME could not be made or, with a JACK server asked
        for, the server does not start. */
    bool start (bool withJackServer, velmora::test::JackTestServer::Device device = {})
    {
        if (home == juce::File())
        {
            std::printf ("could not make a private HOME\n");
            return false;
        }

        juce = std::make_unique<juce::ScopedJuceInitialiser_GUI>();

        if (withJackServer && ! startJackServer (device))
            return false;

        settings = openSettingsFile();
        appSettings = settings.get();
        return true;
    }

    /** start, then a data module made in the session and the in-tree gain plug-in made a known type
        of it (gainType): the opening of the plug-in benchmarks. False, after printing why, when any of
        them fails. */
    bool startWithGainPlugin (bool withJackServer)
    {
        if (! start (withJackServer))
            return false;

        dataModule = new DataModule();
        gainType = findGainPlugin (*dataModule);
        return gainType != nullptr;
    }

    /** Replaces the JACK server (if any) by one of that device and stores it as the device; false,
        after printing why, when it does not start. */
    bool startJackServer (velmora::test::JackTestServer::Device device)
    {
        server = nullptr;
        server = std::make_unique<velmora::test::JackTestServer> (device);

        if (! server->start())
        {
            std::printf ("%s\n", server->getError().toRawUTF8());
            return false;
        }

        server->makeDefaultForThisProcess();
        velmora::test::storeJackDeviceSetup (getAppSupportFile ("AudioMidiSettings.xml"));
        return true;
    }

    const juce::String& getServerName() const    { return server->getName(); }

    /** Made by startWithGainPlugin; gone before the framework shuts down. */
    DataModule::Ptr dataModule;
    std::unique_ptr<juce::PluginDescription> gainType;

private:
    juce::File home;
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juce;
    std::unique_ptr<velmora::test::JackTestServer> server;
    std::unique_ptr<SettingsFile> settings;
};
