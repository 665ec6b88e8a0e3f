#pragma once

#include <gtest/gtest.h>

#include "app/AppGlobals.h"
#include "app/DataModule.h"
#include "app/DispatchMessages.h"
#include "app/SettingsFile.h"
#include "app/SettingsKeys.h"
#include "processors/ChainManager.h"
#include "processors/PluginContainer.h"
#include "processors/ProcessorChain.h"
#include "processors/ProcessorManager.h"
#include "ui/plugins/PluginHeaderComponent.h"
#include "ui/plugins/PluginUIWindow.h"
#include "ui/plugins/PluginWindowManager.h"
#include "ui/shell/UiComponent.h"

namespace viewsettest
{
    /** Collects the action messages a broadcaster sends. */
    struct ActionRecorder  : public juce::ActionListener
    {
        explicit ActionRecorder (juce::ActionBroadcaster& b) : broadcaster (b)  { broadcaster.addActionListener (this); }
        ~ActionRecorder() override                                                { broadcaster.removeActionListener (this); }

        void actionListenerCallback (const juce::String& message) override      { messages.add (message); }

        /** Delivers what is pending and returns the messages since the last call. */
        juce::StringArray take()
        {
            velmora::test::dispatchMessages();
            return std::exchange (messages, {});
        }

        juce::ActionBroadcaster& broadcaster;
        juce::StringArray messages;
    };

    /** A data module with its main component, and placeholder plug-ins (which need no plug-in files and
        bring an editor of their own). */
    struct PluginWindowFixture  : public ::testing::Test
    {
        PluginWindowFixture()
        {
            // Settings of its own, unless the test brings them: a window opening half a second after a
            // plug-in is added would select that plug-in in the middle of a test on a busy machine.
            if (appSettings == nullptr)
            {
                appSettings = settingsFile.get();
                appSettings->setValue (SettingsKeys::openPluginWindowWhenAddingPlugin, false);
            }

            // Start-up messages of the audio core and the window manager's first set.
            velmora::test::dispatchMessages();
        }

        ~PluginWindowFixture() override
        {
            if (appSettings == settingsFile.get())
                appSettings = nullptr;
        }

        std::shared_ptr<PluginContainer> addPlugin (const juce::String& name)
        {
            auto plugin = processors().createPlugin (placeholderType (name), 0, nullptr, true);
            EXPECT_NE (plugin, nullptr);
            return plugin;
        }

        /** A stereo chain. */
        std::shared_ptr<ProcessorChain> addChain()
        {
            auto chain = processors().getChainManager().addChain ("Chain", false, {}, false, nullptr);

            ProcessorChain::ChainSettings settings;
            settings.name = "Chain";
            settings.busLayout.inputBuses.add (juce::AudioChannelSet::stereo());
            settings.busLayout.outputBuses.add (juce::AudioChannelSet::stereo());
            chain->applyChainSettings (settings, false, false);
            return chain;
        }

        /** A placeholder plug-in inside the chain. */
        std::shared_ptr<PluginContainer> addPluginTo (ProcessorChain& chain, const juce::String& name)
        {
            auto plugin = processors().createPlugin (placeholderType (name), 0, &chain, true);
            chain.addProcessor (plugin, -1);
            return plugin;
        }

        static juce::PluginDescription placeholderType (const juce::String& name)
        {
            juce::PluginDescription type;
            type.pluginFormatName = "VST3";
            type.name = type.descriptiveName = name;
            type.fileOrIdentifier = "/nowhere/" + name + ".vst3";
            return type;
        }

        ProcessorManager& processors()          { return dataModule->getProcessorManager(); }
        PluginWindowManager& windows()          { return main->getPluginWindowManager(); }
        ViewSet& current()                      { return *windows().getCurrentViewSet(); }

        juce::TemporaryFile settingsTemp { ".xml" };
        std::unique_ptr<SettingsFile> settingsFile { std::make_unique<SettingsFile> (settingsTemp.getFile()) };
        DataModule::Ptr dataModule { new DataModule() };
        std::unique_ptr<UiComponent> main { std::make_unique<UiComponent> (dataModule) };
    };
}
