#pragma once

#include <juce_core/juce_core.h>

/** The OSC addresses shared by the global OSC remote and the OSC controllers.

    Unlike the other shared name tables, each address is one object for the whole program: it is built
    once, during start-up, before any code can send or receive OSC. Some addresses begin with another
    ("/Chains/Select" and "/Chains/Select/Next"; "/GlobalSnapshots/Recall" and "/GlobalSnapshots/Recalled"):
    whoever tests incoming addresses must mind that.
*/
struct VmOSCcommand final
{
    VmOSCcommand() = delete;

    inline static const juce::String OSC_GlobalSnapshotRecall { "/GlobalSnapshots/Recall" };
    inline static const juce::String OSC_GlobalSnapshotAdd { "/GlobalSnapshots/Add" };
    inline static const juce::String OSC_GlobalSnapshotUpdate { "/GlobalSnapshots/Update" };
    inline static const juce::String OSC_GlobalSnapshotRefresh { "/GlobalSnapshots/Refresh" };
    inline static const juce::String OSC_GlobalSnapshotName { "/GlobalSnapshots/Name" };
    inline static const juce::String OSC_CueRecall { "/Cue/Recall" };
    inline static const juce::String OSC_CueNextChange { "/CueLists/NextCue" };
    inline static const juce::String OSC_CueActiveChange { "/CueLists/ActiveCue" };
    inline static const juce::String OSC_ViewSetRecall { "/ViewSets/Recall" };
    inline static const juce::String OSC_ViewSetRefresh { "/ViewSets/Refresh" };
    inline static const juce::String OSC_ViewSetUpdate { "/ViewSets/Update" };
    inline static const juce::String OSC_Init { "/Init" };

    // Command addresses are this prefix, the command's category and its short name.
    inline static const juce::String OSC_CommandPrefix { "/Command/" };

    inline static const juce::String OSC_StatusPoll { "/StatusPoll" };
    inline static const juce::String OSC_SnapshotAdded { "/GlobalSnapshots/Added" };
    inline static const juce::String OSC_SnapshotDeleted { "/GlobalSnapshots/Removed" };
    inline static const juce::String OSC_SnapshotChanged { "/GlobalSnapshots/Changed" };
    inline static const juce::String OSC_SnapshotsCleared { "/GlobalSnapshots/Cleared" };
    inline static const juce::String OSC_SnapshotRecalled { "/GlobalSnapshots/Recalled" };
    inline static const juce::String OSC_ChainSelect { "/Chains/Select" };
    inline static const juce::String OSC_ChainSelectNext { "/Chains/Select/Next" };
    inline static const juce::String OSC_ChainSelectPrevious { "/Chains/Select/Previous" };
    inline static const juce::String OSC_Tempo { "/Transport/Tempo" };
};
