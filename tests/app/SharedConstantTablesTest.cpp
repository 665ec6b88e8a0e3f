/*
 * Pins the texts of the shared constant tables, which serve as XML names and settings keys and so
 * must match what files on disk contain. The tests compare the constants with literals, with one
 * another across tables, with the copies held by a second translation unit, and with identifiers
 * made at run time. Changing a constant's text therefore needs a matching change here, and data
 * stored under the old text would no longer be found.
 */
#include "app/ControllerMapIDs.h"
#include "app/CueIDs.h"
#include "app/DockLayoutIDs.h"
#include "app/ListRowTexts.h"
#include "app/MirroringIDs.h"
#include "app/PluginSnapshotIDs.h"
#include "app/PresetLibraryIDs.h"
#include "app/ProjectIDs.h"
#include "app/RedundancyWords.h"
#include "app/SettingsKeys.h"
#include "app/SnapshotFilterIDs.h"

#include <gtest/gtest.h>
#include <juce_data_structures/juce_data_structures.h>

// Defined in another translation unit. They return references, not values, so that the address of
// that unit's copy can be compared with the address of this one's.
const juce::String& secondUnitWarnOnCloseKey();
const juce::Identifier& secondUnitProjectFileRoot();

namespace
{
    // Files written by earlier versions carry these texts; a "corrected" spelling would lose their data.
    TEST (SharedConstantTables, TextsAreSpelledAsTheFormatsCarryThem)
    {
        // Identifiers and plain strings are both brought to juce::String, so one loop can check
        // them all. The expected texts are written out as literals; taking them from the tables
        // would make the check pass whatever the spelling.
        const std::pair<juce::String, const char*> cases[] = {
            { SnapshotFilterIDs::midiModifers.toString(), "midiModifers" },
            { ProjectIDs::timeSigDenum.toString(),        "TimeSigDenum" },
            { ProjectIDs::isloate.toString(),             "isloate" },
            { ProjectIDs::isolate.toString(),             "isolate" },
            { ProjectIDs::chainIoCount.toString(),        "ChainIOcount" },
            { ProjectIDs::chainAdcGroup.toString(),       "ChainADCgroup" },
            { ProjectIDs::useSipMode.toString(),          "useSIPmode" },
            { ProjectIDs::gsName.toString(),              "GSname" },
            { ProjectIDs::gsId.toString(),                "GSid" },
            { ProjectIDs::gsUpdateTime.toString(),        "GSupdateTime" },
            { ProjectIDs::keyzone.toString(),             "keyzone" },
            { PluginSnapshotIDs::uId.toString(),          "uId" },
            { CueIDs::vmCue.toString(),                   "VMCue" },
            { DockLayoutIDs::dockablePanel.toString(),    "dockablePanel" },
            { ControllerMapIDs::ctrlIsProcessor.toString(), "ctrl_isProcessor" },
            { PresetLibraryIDs::libraryData.toString(),   "LibraryData" },
            { SettingsKeys::createPluginThumnails,        "CreatePluginThumnails" },
            { SettingsKeys::uploadPluginThumnails,        "UploadPluginThumnails" },
            { SettingsKeys::askedAboutPluginThumnails,    "AskedAboutPluginThumnails" },
            { SettingsKeys::restAudioOnProjectLoad,       "RestAudioOnProjectLoad" },
            { SettingsKeys::defaultGsFilterState,         "defaultGsFilterState" },
            { SettingsKeys::minimizeOnStartUp,            "MinimizeOnStartUp" },
            { SettingsKeys::silentProjectLoad,            "silentProjectLoad" },
            { SettingsKeys::renameOSCLearn,               "renameOSCLearn" },
            { SettingsKeys::red_backupdevice,             "red_backupdevice" },
            { RedundancyWords::velmoraRedundancy,         "VelmoraRedundancy" },
            { RedundancyWords::iAmHere,                   "IAmHere" },
            { ListRowTexts::ok,                           "OK" },
            { ListRowTexts::pluginSnapshotListItem,       "PluginSnapshotListItem" },
        };

        // The comparison is exact, capitals included: "uId" and "UId" would differ.
        for (const auto& [constant, text] : cases)
            EXPECT_EQ (constant.toStdString(), text);
    }

    TEST (SharedConstantTables, VersionTextMatchesTheBuiltVersion)
    {
        // The constant is held against a literal and against the build's own macro, so a new
        // version number has to be entered in the table and here as well as in the build.
        EXPECT_EQ (SettingsKeys::applicationVersionText, "2026.3.0");
        EXPECT_EQ (SettingsKeys::applicationVersionText, VELMORA_VERSION_STRING);
    }

    TEST (SharedConstantTables, OneTextFromTwoTablesComparesEqual)
    {
        // The tables define these names separately, yet code may look up a property with either
        // constant. That works because juce::Identifier pools its text, so equal texts compare
        // equal wherever they were made.
        const std::pair<juce::Identifier, juce::Identifier> cases[] = {
            { PluginSnapshotIDs::name,         ProjectIDs::name },
            { PluginSnapshotIDs::pluginTypeId, ProjectIDs::pluginTypeId },
            { SnapshotFilterIDs::midiMute,     ProjectIDs::midiMute },
            { SnapshotFilterIDs::audioMute,    ProjectIDs::audioMute },
            { MirroringIDs::audioPatch,        ProjectIDs::audioPatch },
            { MirroringIDs::midiPatch,         ProjectIDs::midiPatch },
        };

        for (const auto& [a, b] : cases)
            EXPECT_EQ (a, b) << a.toString();

        // Only the capital tells the mirroring type from the filter flag.
        EXPECT_NE (MirroringIDs::audioPatch, SnapshotFilterIDs::audioPatch);
    }

    TEST (SharedConstantTables, EachUnitHoldsAnEqualCopy)
    {
        // The addresses differ because each translation unit has its own copy of the constants, so
        // code must compare them by value and never by address. Turning them into shared inline
        // variables would make this expectation fail.
        EXPECT_NE (&secondUnitWarnOnCloseKey(), &SettingsKeys::warnOnClose);
        EXPECT_EQ (secondUnitWarnOnCloseKey(), SettingsKeys::warnOnClose);

        EXPECT_NE (&secondUnitProjectFileRoot(), &ProjectIDs::velmoraProjectFile);
        EXPECT_EQ (secondUnitProjectFileRoot(), ProjectIDs::velmoraProjectFile);
    }

    TEST (SharedConstantTables, IdentifierBuiltAtRunTimeMatchesTheConstant)
    {
        // Built from a string at run time, the identifier still finds the pooled text of the
        // constant, while the name with two letters swapped stays a different one.
        const juce::String text ("isolate");
        EXPECT_EQ (juce::Identifier (text), ProjectIDs::isolate);
        EXPECT_NE (juce::Identifier (text), ProjectIDs::isloate);

        // A tree read back from XML finds its properties by the constants.
        auto xml = juce::parseXML ("<VelmoraProjectFile GSid=\"7\"/>");
        ASSERT_NE (xml, nullptr);
        const auto tree = juce::ValueTree::fromXml (*xml);
        // The tag name becomes the tree's type, and the comparison respects case.
        EXPECT_TRUE (tree.hasType (ProjectIDs::velmoraProjectFile));
        // Attributes arrive from XML as text, so the property holds "7" and the cast turns it into
        // the number.
        EXPECT_EQ (static_cast<int> (tree[ProjectIDs::gsId]), 7);
    }
}
