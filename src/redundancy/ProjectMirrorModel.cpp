#include "redundancy/ProjectMirrorModel.h"
#include "redundancy/MirroredStateApplier.h"
#include "redundancy/MirroredValue.h"
#include "app/AppGlobals.h"
#include "app/DataModule.h"
#include "app/MirroringIDs.h"
#include "app/Project.h"
#include "app/ProjectManager.h"
#include "app/SettingsKeys.h"
#include "engine/AudioCore.h"
#include "engine/GraphProcessor.h"
#include "processors/PluginContainer.h"
#include "processors/ProcessorManager.h"

ProjectMirrorModel::ProjectMirrorModel (DataModule& dm)
    : dataModule (dm)
{
}

bool ProjectMirrorModel::isLoadingProject()
{
    return appSettings != nullptr && appSettings->getBoolValue (SettingsKeys::projectLoading, false);
}

juce::ValueTree ProjectMirrorModel::writeProject()
{
    juce::ValueTree project (MirroringIDs::projectData);
    dataModule.getProjectManager().getProject().writeToValueTree (project);
    return project;
}

juce::ValueTree ProjectMirrorModel::readTransport()
{
    auto& transport = dataModule.getAudioCore().getGraphProcessor();
    juce::ValueTree tree (MirroringIDs::transport);
    tree.setProperty ("tempo", transport.tempoBpm.load(), nullptr);
    tree.setProperty ("playing", transport.playing.load(), nullptr);
    tree.setProperty ("tsNum", transport.timeSigNumerator.load(), nullptr);
    tree.setProperty ("tsDen", transport.timeSigDenominator.load(), nullptr);
    return tree;
}

std::optional<juce::uint32> ProjectMirrorModel::readId (const juce::ValueTree& payload) const
{
    if (const auto id = MirroredValue::integer (payload, "id", 0, 0xffffffff))
        return (juce::uint32) *id;

    return std::nullopt;
}

void ProjectMirrorModel::applyMessage (const MirroringEnvelope::Message& message)
{
    const auto& payload = message.payload;

    if (message.kind == MirroringIDs::projectData)
    {
        applyProject (payload);
    }
    else if (message.kind == MirroringIDs::transport)
    {
        MirroredStateApplier::applyTransport (payload, dataModule.getAudioCore().getGraphProcessor());
    }
    else if (message.kind == MirroringIDs::processorState)
    {
        if (const auto id = readId (payload))
            if (auto processor = dataModule.getProcessorManager().getProcessorById (*id))
                MirroredStateApplier::applyProcessorState (payload, *processor);
    }
    else if (message.kind == MirroringIDs::pluginParams)
    {
        if (const auto id = readId (payload))
            if (auto plugin = dataModule.getProcessorManager().getPluginById (*id))
                if (auto* instance = plugin->getHostedInstance())
                    MirroredStateApplier::applyPluginParams (payload, *instance);
    }
}

void ProjectMirrorModel::applyProject (const juce::ValueTree& payload)
{
    if (appSettings != nullptr)
    {
        appSettings->setValue (SettingsKeys::silentProjectLoad, true);
        appSettings->saveIfNeeded();
    }

    auto& projects = dataModule.getProjectManager();
    projects.closeProject (false);
    projects.getProject().readFromValueTree (payload, true);
}
