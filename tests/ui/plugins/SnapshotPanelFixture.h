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
#include "processors/TestPluginTypes.h"
#include "ui/plugins/PluginWindowManager.h"
#include "ui/shell/UiComponent.h"

namespace snapshotpaneltest
{
    /** The main component with settings of its own (so that the panels see them), placeholder plug-ins,
        the in-tree test gain plug-in and chains. */
    struct SnapshotPanelFixture  : public ::testing::Test
    {
        SnapshotPanelFixture()
        {
            jassert (appSettings == nullptr);
            appSettings = settingsFile.get();

            // A window opening half a second after a plug-in is added would select that plug-in in the
            // middle of a test on a busy machine.
            appSettings->setValue (SettingsKeys::openPluginWindowWhenAddingPlugin, false);
            main = std::make_unique<UiComponent> (dataModule);
            velmora::test::dispatchMessages();
        }

        ~SnapshotPanelFixture() override
        {
            processors().getChainManager().removeAllChains();
            main.reset();
            appSettings = nullptr;
            settingsFile->getFile().deleteFile();
        }

        /** A placeholder plug-in of its own type (named after it). */
        std::shared_ptr<PluginContainer> addPlaceholder (const juce::String& name)
        {
            juce::PluginDescription type;
            type.pluginFormatName = "VST3";
            type.name = type.descriptiveName = name;
            type.fileOrIdentifier = "/nowhere/" + name + ".vst3";
            return processors().createPlugin (type, 0, nullptr, true);
        }

        /** The in-tree VST3 gain plug-in; null when it was not built. */
        std::shared_ptr<PluginContainer> addGain()
        {
            if (gainType == nullptr)
                gainType = processortest::addKnownTestPlugin (*dataModule, "VelmoraTestGain");

            return gainType != nullptr ? processors().createPlugin (*gainType, 0, nullptr, false) : nullptr;
        }

        std::shared_ptr<ProcessorChain> addChain (const juce::String& name)
        {
            return processors().getChainManager().addChain (name, false, {}, false, nullptr);
        }

        static juce::AudioProcessorParameter& gainOf (PluginContainer& plugin)
        {
            return *plugin.getHostedInstance()->getParameters()[0];
        }

        void select (VmProcessorBase* processor)
        {
            windows().selectProcessor (processor != nullptr ? processor->getUid() : 0);
            velmora::test::deliverPendingMessages();
        }

        ProcessorManager& processors()          { return dataModule->getProcessorManager(); }
        PluginWindowManager& windows()          { return main->getPluginWindowManager(); }

        std::unique_ptr<SettingsFile> settingsFile { std::make_unique<SettingsFile> (juce::File::createTempFile (".xml")) };
        DataModule::Ptr dataModule { new DataModule() };
        std::unique_ptr<UiComponent> main;
        std::unique_ptr<juce::PluginDescription> gainType;
    };
}
