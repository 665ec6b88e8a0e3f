/*
 * Compares the address constants with literal text, and their identity across two translation
 * units. The literals are written out a second time on purpose: a changed constant then fails here
 * before a configured client stops matching.
 */
#include "app/VmOSCcommand.h"

#include <gtest/gtest.h>

// Defined in the second unit, which returns its own view of the constant by reference.
const juce::String& secondUnitOscTempo();

namespace
{
    // Clients are configured with these exact addresses; several names do not repeat their text.
    TEST (VmOSCcommand, AddressesAreExact)
    {
        // The pairs hold references, so the table reads the constants themselves without copying
        // them.
        const std::pair<const juce::String&, const char*> cases[] = {
            { VmOSCcommand::OSC_SnapshotDeleted,     "/GlobalSnapshots/Removed" },
            { VmOSCcommand::OSC_CueNextChange,       "/CueLists/NextCue" },
            { VmOSCcommand::OSC_CueActiveChange,     "/CueLists/ActiveCue" },
            { VmOSCcommand::OSC_Tempo,               "/Transport/Tempo" },
            { VmOSCcommand::OSC_CueRecall,           "/Cue/Recall" },
            { VmOSCcommand::OSC_GlobalSnapshotName,  "/GlobalSnapshots/Name" },
            { VmOSCcommand::OSC_ViewSetUpdate,       "/ViewSets/Update" },
            { VmOSCcommand::OSC_CommandPrefix,       "/Command/" },
            { VmOSCcommand::OSC_StatusPoll,          "/StatusPoll" },
            { VmOSCcommand::OSC_Init,                "/Init" },
            { VmOSCcommand::OSC_GlobalSnapshotRecall, "/GlobalSnapshots/Recall" },
            { VmOSCcommand::OSC_SnapshotRecalled,    "/GlobalSnapshots/Recalled" },
            { VmOSCcommand::OSC_ChainSelect,         "/Chains/Select" },
            { VmOSCcommand::OSC_ChainSelectNext,     "/Chains/Select/Next" },
            { VmOSCcommand::OSC_ChainSelectPrevious, "/Chains/Select/Previous" },
        };

        for (const auto& [constant, text] : cases)
            EXPECT_EQ (constant.toStdString(), text);
    }

    TEST (VmOSCcommand, EveryUnitSharesOneObject)
    {
        // Comparing addresses matters here: with one copy per unit the texts would still be equal,
        // but the pointers would differ.
        EXPECT_EQ (&secondUnitOscTempo(), &VmOSCcommand::OSC_Tempo);
    }
}
