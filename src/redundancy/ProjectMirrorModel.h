#pragma once

#include "redundancy/SessionSyncer.h"

class DataModule;

/**
    The program's project as the mirroring link sees it: the primary writes the project and reads
    the transport here; the backup applies "ProjectData", "Transport", "ProcessorState" and
    "PluginParams" here, every value checked by MirroredStateApplier. Messages of other kinds, and
    messages for processors or plug-ins the backup does not have, change nothing.

    Message thread.
*/
class ProjectMirrorModel : public SessionSyncer::Model
{
public:
    explicit ProjectMirrorModel (DataModule& dataModule);

    bool isLoadingProject() override;
    juce::ValueTree writeProject() override;
    juce::ValueTree readTransport() override;
    void applyMessage (const MirroringEnvelope::Message& message) override;

private:
    void applyProject (const juce::ValueTree& payload);
    std::optional<juce::uint32> readId (const juce::ValueTree& payload) const;

    DataModule& dataModule;
};
