#pragma once

#include <gtest/gtest.h>

#include "app/AppGlobals.h"
#include "app/DataModule.h"
#include "app/DispatchMessages.h"
#include "app/Project.h"
#include "app/ProjectManager.h"
#include "processors/ChainManager.h"
#include "processors/PluginContainer.h"
#include "processors/ProcessorManager.h"
#include "processors/TestPluginTypes.h"
#include "ui/plugins/PluginWindowManager.h"
#include "app/SettingsKeys.h"
#include "ui/shell/UiComponent.h"
#include "ui/views/ChainViewComp.h"

namespace chainviewtest
{
    /** The main component with its chain view, application settings of its own (so that the view's
        settings are seen), and chains of placeholder or test plug-ins. */
    struct ChainViewFixture  : public ::testing::Test
    {
        ChainViewFixture()
        {
            jassert (appSettings == nullptr);
            appSettings = settingsFile.get();

            // A window opening half a second after a plug-in is added would select that plug-in in the
            // middle of a test on a busy machine.
            appSettings->setValue (SettingsKeys::openPluginWindowWhenAddingPlugin, false);
            main = std::make_unique<UiComponent> (dataModule);
            view().setSize (600, 400);
            velmora::test::dispatchMessages();
        }

        ~ChainViewFixture() override
        {
            chainManager().removeAllChains();
            main.reset();
            appSettings = nullptr;
        }

        std::shared_ptr<ProcessorChain> addChain (const juce::String& name, int numPlugins = 0)
        {
            auto chain = chainManager().addChain (name, false, {}, false, nullptr);

            for (int i = 0; i < numPlugins; ++i)
                addPlaceholder (*chain, name + " " + juce::String (i));

            settle();
            return chain;
        }

        /** A plug-in whose file is missing: it is created as a placeholder, which needs no plug-in. */
        std::shared_ptr<PluginContainer> addPlaceholder (ProcessorChain& chain, const juce::String& name)
        {
            juce::PluginDescription type;
            type.pluginFormatName = "VST3";
            type.name = type.descriptiveName = name;
            type.fileOrIdentifier = "/nowhere/" + name + ".vst3";

            auto plugin = processors().createPlugin (type, 0, &chain, true);
            chain.addProcessor (plugin, -1);
            return plugin;
        }

        /** The in-tree gain plug-in (latency 100 samples); null when the test plug-ins were not built. */
        std::shared_ptr<PluginContainer> addGain (ProcessorChain& chain)
        {
            if (gainType == nullptr)
                gainType = processortest::addKnownTestPlugin (*dataModule, "VelmoraTestGain");

            if (gainType == nullptr)
                return {};

            auto plugin = processors().createPlugin (*gainType, 0, &chain, false);
            chain.addProcessor (plugin, -1);
            return plugin;
        }

        /** Delivers the chain manager's and the selection's change messages. */
        void settle()                               { ASSERT_TRUE (velmora::test::deliverPendingMessages()); }

        ProcessorManager& processors()              { return dataModule->getProcessorManager(); }
        ChainManager& chainManager()                { return processors().getChainManager(); }
        PluginWindowManager& windows()              { return main->getPluginWindowManager(); }
        ChainViewComp& view()                       { return *dynamic_cast<ChainViewComp*> (main->getViewForMode (UiComponent::chainViewMode)); }
        ChainsContainer& container()                { return view().getChainsContainer(); }
        ChainUiComp& row (int index)                { return *container().getRow (index); }
        ChainAreaComp& strip (int index)            { return row (index).getArea(); }

        /** A component's bounds in the view's coordinates. */
        juce::Rectangle<int> inView (juce::Component& c)    { return view().getLocalArea (c.getParentComponent(), c.getBounds()); }

        juce::Colour pixel (juce::Component& c, int x, int y)
        {
            return c.createComponentSnapshot (c.getLocalBounds()).getPixelAt (x, y);
        }

        std::unique_ptr<SettingsFile> settingsFile { std::make_unique<SettingsFile> (
            juce::File::createTempFile (".xml")) };
        DataModule::Ptr dataModule { new DataModule() };
        std::unique_ptr<UiComponent> main;
        std::unique_ptr<juce::PluginDescription> gainType;
    };
}
