/*
 * Recalls a view set through the workspace host, using the id kept by the base class, and does
 * nothing when there is no host.
 */
#include "cues/ViewSetCue.h"
#include "app/CueIDs.h"
#include "processors/WorkspaceHost.h"

ViewSetCue::ViewSetCue()
    : RecallByIdCue (viewSetCueTypeId, CueIDs::viewSetId, "Recall View Set")
{
}

void ViewSetCue::setViewSet (int viewSetId, const juce::String& viewSetName)
{
    // Named first, so the new name is in place when setTargetId() calls settingChanged().
    if (viewSetId != 0)
        setDefaultName ("Recall View Set: " + viewSetName);

    setTargetId ((juce::uint32) viewSetId);
}

Cue* ViewSetCue::clone() const
{
    return cloneAs<ViewSetCue> (*this);
}

void ViewSetCue::recall (DataModule& dataModule)
{
    if (auto* host = getWorkspaceHost (dataModule))
        host->recallViewSetById ((int) getTargetId());
}
