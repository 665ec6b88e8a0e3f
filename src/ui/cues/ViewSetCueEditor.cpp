/*
 * Supplies the view set page with its choices, read from the plug-in window manager, and writes
 * the picked one into the cue.
 */
#include "ui/cues/ViewSetCueEditor.h"
#include "cues/ViewSetCue.h"
#include "ui/plugins/PluginWindowManager.h"
#include "ui/shell/UiComponent.h"

ViewSetCueEditor::ViewSetCueEditor (Cue* c, DataModule& dm)
    : RecallTargetCueEditor (c, dm, ViewSetCue::viewSetCueTypeId, "View Set to recall:", { 2, 31, 283, 24 })
{
    refreshFromCue();
}

juce::Array<RecallTargetCueEditor::Target> ViewSetCueEditor::listTargets (UiComponent& ui) const
{
    juce::Array<Target> targets;
    auto& windows = ui.getPluginWindowManager();

    for (int i = 0; i < windows.getNumViewSets(); ++i)
        targets.add ({ (juce::uint32) windows.getViewSet (i)->getId(), windows.getViewSet (i)->getName() });

    return targets;
}

void ViewSetCueEditor::recallTarget (RecallByIdCue& target, const Target& viewSet) const
{
    // The unchecked cast relies on the cue being a ViewSetCue; the id goes back to int after
    // listTargets cast it to unsigned.
    static_cast<ViewSetCue&> (target).setViewSet ((int) viewSet.id, viewSet.name);
}
