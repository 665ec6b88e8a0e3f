#pragma once

#include <juce_core/juce_core.h>

/**
    Told by the project manager about the model changes that a mirror of the project follows. Message
    thread only; called last added first, and a listener may remove itself during a call.
*/
class ProjectDataListener
{
public:
    virtual void processorAddedToProject (juce::uint32 /*uid*/) {}
    virtual void processorRemovedFromProject (juce::uint32 /*uid*/) {}
    virtual void projectRoutingChanged() {}
    virtual void projectGlobalSnapshotsChanged() {}
    virtual void projectGlobalSnapshotRecalled (int /*snapshotId*/) {}

    virtual ~ProjectDataListener() = default;
};
