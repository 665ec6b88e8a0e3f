#pragma once

#include "FakePlugin.h"

#include "app/DataModule.h"
#include "processors/PluginTypeManager.h"

#include <functional>

namespace containertest
{
    /**
        A plug-in format of the test process itself: its one type is a FakePlugin that a test makes,
        so that a plug-in with the parts a test needs (dozens of buses, thousands of parameters) is
        created, saved and loaded again through the processor manager as a plug-in file's would be.
    */
    class FakePluginFormat  : public juce::AudioPluginFormat
    {
    public:
        static constexpr const char* formatName = "FakeFormat";

        using Factory = std::function<std::unique_ptr<FakePlugin>()>;

        explicit FakePluginFormat (Factory f) : factory (std::move (f)) {}

        /** Adds a format whose instances the factory makes to the data module's plug-in types, once per
            data module, and returns the description of its type. */
        static juce::PluginDescription addTo (DataModule& dataModule, Factory factory)
        {
            auto& formats = dataModule.getPluginTypeManager().getFormatManager();

            for (auto* format : formats.getFormats())
            {
                if (auto* fake = dynamic_cast<FakePluginFormat*> (format))
                {
                    fake->factory = std::move (factory);
                    return describe();
                }
            }

            formats.addFormat (new FakePluginFormat (std::move (factory)));
            return describe();
        }

        static juce::PluginDescription describe()
        {
            juce::PluginDescription type;
            type.name = type.descriptiveName = "Fake";
            type.pluginFormatName = formatName;
            type.manufacturerName = "Maker";
            type.fileOrIdentifier = "fake";
            type.uniqueId = type.deprecatedUid = 0xfa4e;
            return type;
        }

        juce::String getName() const override                                           { return formatName; }
        void findAllTypesForFile (juce::OwnedArray<juce::PluginDescription>&, const juce::String&) override {}
        bool fileMightContainThisPluginType (const juce::String&) override               { return true; }
        juce::String getNameOfPluginFromIdentifier (const juce::String&) override        { return "Fake"; }
        bool pluginNeedsRescanning (const juce::PluginDescription&) override             { return false; }
        bool doesPluginStillExist (const juce::PluginDescription&) override              { return true; }
        bool canScanForPlugins() const override                                          { return false; }
        bool isTrivialToScan() const override                                            { return true; }
        juce::StringArray searchPathsForPlugins (const juce::FileSearchPath&, bool, bool) override { return {}; }
        juce::FileSearchPath getDefaultLocationsToSearch() override                       { return {}; }
        bool requiresUnblockedMessageThreadDuringCreation (const juce::PluginDescription&) const override { return false; }

    protected:
        void createPluginInstance (const juce::PluginDescription&, double sampleRate, int blockSize,
                                   PluginCreationCallback callback) override
        {
            auto instance = factory();
            instance->description = describe();
            instance->setRateAndBufferSizeDetails (sampleRate, blockSize);
            callback (std::move (instance), {});
        }

    private:
        Factory factory;
    };
}
