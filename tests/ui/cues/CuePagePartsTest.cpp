/*
 * Compares the live components on the cue inspector's pages with tables of expected parts. A test
 * adds a default-made cue to the fixture's list, opens a page by its tab title and hands that page
 * to expectParts, one row per part. The list and the inspector area belong to the fixture, so cues
 * added within one test gather in the same list and are shown by the same area. Sizes that follow
 * the page are written in terms of its own width and height, read once it is open. A change to
 * layout, wording or component names must be carried into the tables.
 */
#include "CueEditorTestKit.h"
#include "PartsTable.h"

#include "app/ProjectFixture.h"
#include "cues/AudioCue.h"
#include "cues/AudioFadeCue.h"
#include "cues/AudioRouteCue.h"
#include "cues/AudioStopCue.h"
#include "cues/CommentCue.h"
#include "cues/ControllerMapCue.h"
#include "cues/CueControlCue.h"
#include "cues/CueGroup.h"
#include "cues/CueList.h"
#include "cues/CueListManager.h"
#include "cues/GainChangeCue.h"
#include "cues/GlobalSnapshotCue.h"
#include "cues/MidiMuteCue.h"
#include "cues/MidiRouteCue.h"
#include "cues/MidiSendCue.h"
#include "cues/OSCsendCue.h"
#include "cues/PluginSnapshotCue.h"
#include "cues/PluginStateCue.h"
#include "cues/TempoChangeCue.h"
#include "cues/ViewSetCue.h"
#include "cues/WorkspaceCue.h"
#include "ui/cues/CueEditorArea.h"
#include "ui/cues/CueEditorBase.h"

using cueeditortest::expectParts;

namespace
{
    using R = juce::Rectangle<int>;
    using T = juce::String;

    /** Each page of a new cue of each type as the inspector shows it when the cue is selected, read part
        by part: its name, text, bounds and tooltip. */
    struct CuePagePartsTest  : public velmora::test::ProjectFixture
    {
        // Runs before each test body. GoogleTest builds a new fixture object per test, so no cue
        // or selection carries over from one test to the next.
        void SetUp() override
        {
            list = dataModule->getCueListManager().addCueList();
            // The area needs its size before a page is opened, because the expected bounds are
            // those of a laid-out page. Tests that depend on the page size ask the page for it and
            // do not assume 800 by 560, as the page is only a part of this area.
            area.setSize (800, 560);
        }

        // CueType must be default constructible and derive from Cue, since the result is passed to
        // page(). The cue is handed to the list as a raw pointer and is not deleted here; the
        // returned reference is good for as long as the list keeps the cue.
        template <typename CueType>
        CueType& add()
        {
            auto* cue = new CueType();
            // The child count taken before the insertion is the index just past the last cue, so
            // new cues are appended: the first goes in at 0, the next at 1.
            list->insertCue (cue, list->getNumChildren(), false);
            return *cue;
        }

        /** The page under the tab of the inspector that selecting the cue brings up. */
        juce::Component& page (Cue& cue, const juce::String& tab)
        {
            // The editor is fetched after the selection and not kept between calls, so each call
            // works on the editor that belongs to the cue just selected. Callers finish with one
            // page before they ask for the next.
            area.cueSelectionChanged ({ &cue });
            auto& editor = *area.getEditor();
            // Tabs are looked up by title, so reordering them does not disturb the tests, while
            // renaming one does. indexOf gives -1 for an unknown title, which the check reports
            // together with the title. ASSERT_GE would not compile here, because it returns
            // without a value and this function returns a reference.
            const auto index = editor.getTabNames().indexOf (tab);
            EXPECT_GE (index, 0) << tab;
            editor.setCurrentTabIndex (index);
            // Pending messages are handled after the tab change and before the page is returned,
            // so the tests read its parts in their settled state.
            velmora::test::dispatchMessages();
            return *editor.getTabContentComponent (index);
        }

        // Filled in by SetUp and not owned by the fixture. It is null while the members are being
        // constructed, so no member initialiser may use it.
        CueList* list = nullptr;
        // Built while the fixture is constructed, which is before SetUp runs, so the base class
        // must already have dataModule in place by the end of its own constructor. As a member of
        // the derived class it is also destroyed before the base class's members.
        CueEditorArea area { *dataModule };
    };
}

//==============================================================================
TEST_F (CuePagePartsTest, TheCuePageOfAGroup)
{
    auto& group = add<CueGroup>();
    auto& p = page (group, "Cue");

    // R takes x, y, width and height. On this page the caption of an edit field starts 8 to the
    // left of the field and 24 above it: editPreWait at (142, 133) has its caption at (134, 109).
    // Move the two together to keep that offset.
    expectParts (p, {
        { "editName",         {},                            R (10, 80, 242, 24),   T ("Name of the cue") },
        { "nameLabel",        T ("Name:"),                   R (2, 56, 150, 24),    {} },
        { "editCueNumber",    {},                            R (10, 25, 85, 24),    T ("A cue number. This is also used for show control etc. Can be number or text") },
        { "cueNrLabel",       T ("Cue Number:"),             R (2, 1, 150, 24),     {} },
        { "editPreWait",      T ("00:00:00"),                R (142, 133, 115, 24), {} },
        { "labelPreWait",     T ("Pre Wait:"),               R (134, 109, 150, 24), {} },
        { "editPostWait",     T ("00:00:00"),                R (270, 133, 115, 24), {} },
        { "labelPostWait",    T ("Post Wait:"),              R (262, 109, 150, 24), {} },
        { "editFadeTime",     T ("00:00:00"),                R (11, 133, 115, 24),  {} },
        { "labelFadeTime",    T ("Fade Time:"),              R (3, 109, 150, 24),   {} },
        { "groupModeStepIn",  T ("Step in to group"),        R (132, 45, 150, 24),  T ("Enter in to this group and fire next cue inside it (Like a sub list)") },
        { "groupModeFireAll", T ("Fire all cues in the group"), R (132, 21, 184, 24), T ("Fire all cues inside this group and continue to the next cue") },
        { "labelGroupMode",   T ("Group Mode:"),             R (131, 1, 150, 24),   {} },
    });
}

TEST_F (CuePagePartsTest, TheTriggersPageOfAGroup)
{
    auto& group = add<CueGroup>();
    auto& p = page (group, "Triggers");

    // The bounds are left empty throughout, so this table is about names, texts and tooltips. The
    // last four parts carry no component name, and only their text tells them apart; "Learn"
    // occurs both there and on the named learnButton.
    expectParts (p, {
        { "midiTriggerEnable", T ("Trigger By Midi Message"), {}, {} },
        { "learnButton",       T ("Learn"),                   {}, {} },
        { "messageLabel",      T ("No Message Set"),          {}, {} },
        { "editButton",        T ("Edit"),                    {}, {} },
        { "cmbDevice",         T ("No Device Selected"),      {}, T ("The input device is common to all cues in the list") },
        { "deviceLabel",       T ("Midi Input Device"),       {}, {} },
        { "oscTriggerEnable",  T ("Trigger By OSC"),          {}, {} },
        { "addressEditor",     {},                            {}, T ("This is the custom address that is used to trigger this cue") },
        { "lblAddress",        T ("OSC Trigger Address:"),    {}, {} },
        { "",                  T ("Trigger by LTC Timecode"), {}, {} },
        { "",                  T ("Trigger Time:"),           {}, {} },
        { "",                  T ("Current: no input signal"), {}, {} },
        { "",                  T ("Learn"),                   {}, {} },
    });
}

TEST_F (CuePagePartsTest, ThePluginSnapshotPages)
{
    auto& cue = add<PluginSnapshotCue>();
    auto& settings = page (cue, "Plugin Snapshot Settings");

    // Component names are not unique on this page: three labels are called labelFadeTime and
    // differ in text and position only. Renaming one of them in the editor means changing the
    // matching row, not all three.
    expectParts (settings, {
        { "comboPlugin",      {},                       R (2, 25, 238, 24),  T ("Select Plugin To Recall") },
        { "chunkLabel",       T ("Recall options:"),    R (248, 2, 150, 22), {} },
        { "chunkModeNoChunk", T ("Don't Load Chunks"),  R (248, 26, 150, 24),
          T ("\"Chunks\" Are plugin data that can not be faded. With this button you can choose to not recall this data") },
        { "editFadeTime",     T ("00:00:00"),           R (255, 74, 115, 24), {} },
        { "labelFadeTime",    T ("Fade Time:"),         R (247, 50, 150, 24), {} },
        { "comboSnapshot",    {},                       R (2, 74, 238, 24),  T ("Select Snapshot To Recall") },
        { "labelFadeTime",    T ("Plugin:"),            R (0, 0, 150, 24),   {} },
        { "labelFadeTime",    T ("Snapshot"),           R (0, 49, 150, 24),  {} },
    });

    auto& filter = page (cue, "Snapshot Filter");
    // The list and the two buttons follow the page size, the labels do not. The list starts at 24
    // and is h - 25 high, so it ends 1 above the bottom. The buttons hang from the right edge:
    // Clear ends at w - 96, Filter All starts 7 further on at w - 89 and ends at w - 3.
    const auto w = filter.getWidth(), h = filter.getHeight();

    expectParts (filter, {
        { "filterList",  {},                   R (0, 24, w, h - 25),   {} },
        { "filterLabel", T ("Snapshot Filter"), R (0, 0, 112, 24),     {} },
        { "btnClear",    T ("Clear"),          R (w - 182, 0, 86, 24), T ("Clear the filter") },
        { "btnAll",      T ("Filter All"),     R (w - 89, 0, 86, 24),  T ("Filter All Parameters") },
        { "filterLabel", T ("Don't Recall"),   R (128, 0, 112, 24),    {} },
        { "filterLabel", T ("Recall"),         R (240, 0, 112, 24),    {} },
    });
}

TEST_F (CuePagePartsTest, TheGlobalSnapshotPage)
{
    auto& p = page (add<GlobalSnapshotCue>(), "Global Snapshot");

    // The list keeps a margin of 2 on the left and right, hence the width less 4, and runs from
    // just under the 17 high label to the bottom of the page.
    expectParts (p, {
        { "listBox",   {},                                R (2, 17, p.getWidth() - 4, p.getHeight() - 17), {} },
        { "new label", T ("Select Snapshot To Recall:"),  R (0, 0, 230, 17), {} },
    });
}

TEST_F (CuePagePartsTest, TheAudioRoutingPage)
{
    auto& p = page (add<AudioRouteCue>(), "Change Routing");

    expectParts (p, {
        { "comboPlugin", {},               R (5, 19, 267, 24), T ("Plugin to change MIDI routing on") },
        { "new label",   T ("Processor:"), R (2, 2, 150, 15),  {} },
    });
}

TEST_F (CuePagePartsTest, TheGainPage)
{
    auto& p = page (add<GainChangeCue>(), "Change Gain");

    // The output column is not the input column shifted by a fixed amount: the sliders are 122
    // apart (12 and 134) but their labels 119 (64 and 183). Neither column's numbers can be worked
    // out from the other's.
    expectParts (p, {
        { "comboPlugin",          {},                 R (6, 19, 306, 24),  T ("Plugin to change MIDI routing on") },
        { "new label",            T ("Processor:"),   R (3, 2, 150, 15),   {} },
        { "inputGainSlider",      {},                 R (12, 66, 52, 52),  {} },
        { "outputGainSlider",     {},                 R (134, 66, 52, 52), {} },
        { "labelInputGain",       T ("Input Gain"),   R (64, 64, 70, 15),  {} },
        { "labelOutputGain",      T ("Output Gain"),  R (183, 64, 70, 15), {} },
        { "labelInputGainValue",  T ("-oodB") ,       R (64, 81, 70, 15),  {} },
        { "labelOutputGainValue", T ("-oodB") ,       R (183, 81, 70, 15), {} },
        { "audioMuteButton",      {},                 R (257, 70, 40, 40), {} },
    });
}

TEST_F (CuePagePartsTest, TheProcessingStatesPage)
{
    auto& p = page (add<PluginStateCue>(), "Processing States");

    // The four buttons are 42 wide and 44 apart (19, 63, 107, 151), which leaves a gap of 2
    // between neighbours. The line breaks inside the tooltips are part of the expected text.
    expectParts (p, {
        { "comboPlugin",     {},               R (6, 21, 210, 24),  T ("Plugin to change MIDI routing on") },
        { "new label",       T ("Processor:"), R (3, 4, 150, 15),   {} },
        { "powerButton",     {},               R (19, 53, 42, 42),
          T ("Toggle processing of this plugin.\nWhen processing is turned off, the plugin's DSP code is not executed, saving CPU") },
        { "bypassButton",    {},               R (63, 53, 42, 42),
          T ("Toggle audio bypass.\nWhen bypass is on the audio inputs are routed directly to the outputs") },
        { "audioMuteButton", {},               R (107, 53, 42, 42), T ("Mute the audio output of this plugin") },
        { "midiMuteButton",  {},               R (151, 53, 42, 42),
          T ("Toggle Midi Mute for this plugin.\nWhen MIDI Mute is on no new notes or controllers are sent to the plugin") },
    });
}

TEST_F (CuePagePartsTest, TheTempoPage)
{
    auto& p = page (add<TempoChangeCue>(), "Tempo Settings");

    // The captions sit 24 above their fields, and the top row of fields is at 21, which is why two
    // captions have a y of -3. The name labelTempo is shared by the tempo and the signature
    // caption.
    expectParts (p, {
        { "editFadeTime",         T ("00:00:00"),   R (11, 69, 115, 24),  {} },
        { "labelFadeTime",        T ("Fade Time:"), R (3, 45, 150, 24),   {} },
        { "editTempo",            T ("120.0"),      R (11, 21, 115, 24),  {} },
        { "labelTempo",           T ("New Tempo:"), R (3, -3, 150, 24),   {} },
        { "editTimeSignUpper",    T ("4"),          R (141, 21, 53, 24),  {} },
        { "labelTempo",           T ("Signature:"), R (133, -3, 150, 24), {} },
        { "editTimeSignLower",    T ("4"),          R (210, 21, 53, 24),  {} },
        { "labelTimesignDevider", T ("/"),          R (192, 21, 23, 24),  {} },
    });
}

TEST_F (CuePagePartsTest, TheMidiSendPage)
{
    auto& p = page (add<MidiSendCue>(), "Send Midi Message");

    // The data editor starts at 215 and is 225 narrower than the page, so it ends 10 short of the
    // right edge whatever the width.
    expectParts (p, {
        { "new label",        T ("Raw MIDI data: Enter as hexadecimals"), R (208, 0, 272, 24), {} },
        { "midiDataEditor",   {},                                  R (215, 24, p.getWidth() - 225, 88),
          T ("Enter raw midi data in hexadecimals (ex. F7 02 08 7F) This way you can send any type of data you want") },
        { "new label",        T ("Output Device:"),                R (0, 57, 176, 24),  {} },
        { "labelMidiOutput",  T ("No Device Selected"),            R (0, 78, 152, 24),  {} },
        { "learnButton",      T ("Learn"),                         R (4, 112, 77, 24),  {} },
        { "comboCommandType", T ("Standard Midi Message"),         R (5, 24, 171, 24),  {} },
        { "new label",        T ("Message Format:"),               R (0, 0, 160, 24),   {} },
        // The message editor and the patch editor share the place right of the shaded column.
        { "msgTypeNoteOn",    T ("Note On"),                       R (1, 27, 150, 20),  {} },
        { "sliderPRG",        {},                                  R (6, 24, 150, 24),  {} },
    });

    // A component's bounds are relative to its parent, so the small coordinates of msgTypeNoteOn
    // and sliderPRG do not tell where their editors lie on the page. The parents are therefore
    // checked on their own: both start at x = 208, but they differ in top edge and size.
    auto* messageEditor = cueeditortest::find (p, "msgTypeNoteOn")->getParentComponent();
    auto* patchEditor = cueeditortest::find (p, "sliderPRG")->getParentComponent();
    EXPECT_EQ (messageEditor->getBounds(), R (208, 0, 274, 144));
    EXPECT_EQ (patchEditor->getBounds(), R (208, 5, 300, 150));
}

TEST_F (CuePagePartsTest, TheMidiRoutePages)
{
    auto& cue = add<MidiRouteCue>();
    auto& routing = page (cue, "Midi Routing");

    expectParts (routing, {
        { "midiInputLabel",  T ("Not Connected"),        {},                   {} },
        { "ChLabelLabel",    T ("Ch:"),                  R (139, 63, 33, 24),  {} },
        { "ChLabel",         {},                         R (163, 63, 48, 24),  T ("Click to select incoming midi channel") },
        { "midiMuteButton",  T ("Mute"),                 R (4, 88, 64, 18),    T ("Mute MIDI input (See manual for details)") },
        { "midiOutputLabel", T ("Not Connected"),        {},                   {} },
        { "midiThruCheck",   T ("Midi thru"),            R (151, 128, 81, 24), {} },
        { "recallPatchBtn",  T ("Routing"),              R (237, 19, 72, 24),  {} },
        { "recallModBtn",    T ("Modifiers"),            R (359, 19, 88, 24),  {} },
        { "recallFilterBtn", T ("Filter"),               R (441, 19, 64, 24),  {} },
        { "recallZonesBtn",  T ("Key-Zones"),            R (494, 19, 96, 24),  {} },
        { "new label",       T ("Cue Should Recall:"),   R (237, 2, 150, 15),  {} },
        { "comboPlugin",     {},                         R (3, 19, 228, 24),   T ("Plugin to change MIDI routing on") },
        { "new label",       T ("Processor:"),           R (0, 2, 150, 15),    {} },
        { "btnGetSettings",  T ("Get Current Settings"), R (240, 48, 152, 24), T ("Get the current settings from the plugin") },
        { "recallMuteBtn",   T ("Mute"),                 R (305, 19, 72, 24),  {} },
    });

    // This is another tab of the same cue, which page() selects again. The names recallFilterBtn
    // and recallZonesBtn occur on both tabs, here with tooltips that they lack on the routing
    // page.
    auto& keys = page (cue, "Key Zones & Filter");

    expectParts (keys, {
        { "recallFilterBtn", T ("Filter"),    {},                  T ("When green, the filter  will be recalled in the cue") },
        { "recallZonesBtn",  T ("Key-Zones"), R (8, 88, 96, 24),   T ("When green, Key-zones will be recalled in the cue") },
    });
    // The row above gives no bounds for the filter button, so its width is pinned here and its
    // position is left open.
    EXPECT_EQ (cueeditortest::find (keys, "recallFilterBtn")->getBounds().getWidth(), 64);
}

TEST_F (CuePagePartsTest, TheMidiMutePage)
{
    auto& p = page (add<MidiMuteCue>(), "Midi Mute");
    const auto w = p.getWidth(), h = p.getHeight();

    // The list fills the page from 30 down. The two buttons have the same right-aligned places as
    // those of the snapshot filter page, w - 182 and w - 89, while the captions on the left stay
    // put when the width changes.
    expectParts (p, {
        { "listBox",   {},                R (0, 30, w, h - 30),   {} },
        { "btnClear",  T ("Clear All"),   R (w - 182, 0, 86, 24), T ("Un-mute All") },
        { "btnAll",    T ("Mute All"),    R (w - 89, 0, 86, 24),  T ("Midi-Mute All Plugins") },
        { "new label", T ("Muted:"),      R (3, -1, 72, 24),      {} },
        { "new label", T ("Not Muted:"),  R (86, -1, 88, 24),     {} },
    });
}

TEST_F (CuePagePartsTest, TheCueControlAndCommentPages)
{
    auto& control = page (add<CueControlCue>(), "Control Cues");

    expectParts (control, {
        { "cmbCommand", T ("Fire Next Cue In List"), R (5, 30, 179, 24),   T ("The action that should be performed on the Cue/Cuelist") },
        { "new label",  T ("Command:"),              R (2, 5, 150, 24),    {} },
        { "cmbList",    {},                          R (195, 30, 179, 24), T ("The target cue list") },
        { "new label",  T ("List:"),                 R (192, 5, 150, 24),  {} },
        { "cmbCue",     {},                          R (387, 30, 179, 24), T ("The target cue") },
        { "new label",  T ("Cue:"),                  R (384, 5, 150, 24),  {} },
    });
    // The prompt of an empty combo box is kept apart from its selected text, which is empty for a
    // cue without a target. It has to be read through its own getter.
    EXPECT_EQ (cueeditortest::find<juce::ComboBox> (control, "cmbList")->getTextWhenNothingSelected(), "Select List");
    EXPECT_EQ (cueeditortest::find<juce::ComboBox> (control, "cmbCue")->getTextWhenNothingSelected(), "Select Cue");

    auto& comment = page (add<CommentCue>(), "Comment");

    expectParts (comment, {
        { "commentEditor", {},              R (5, 24, 267, 24), {} },
        { "new label",     T ("Comment:"),  R (2, 0, 150, 24),  {} },
    });
}

TEST_F (CuePagePartsTest, TheWorkspaceViewSetAndControllerMapPages)
{
    // Each add() puts another cue in the list, and page() moves the selection to it. The workspace
    // and view set pages both name their combo box cmbWorkspace, at slightly different places: (5,
    // 28) and (2, 31).
    expectParts (page (add<WorkspaceCue>(), "Change Workspace"), {
        { "cmbWorkspace", {},                          R (5, 28, 283, 24), {} },
        { "new label",    T ("Workspace to recall:"),  R (2, 5, 150, 24),  {} },
    });

    expectParts (page (add<ViewSetCue>(), "Recall View Set"), {
        { "cmbWorkspace", {},                          R (2, 31, 283, 24), {} },
        { "new label",    T ("View Set to recall:"),   R (2, 5, 150, 24),  {} },
    });

    auto& maps = page (add<ControllerMapCue>(), "Controller Map");
    // Dividing by 2.0 keeps the half of an odd width, so that it is rounded and not cut off: a
    // width of 795 gives 397.5 and then 398, where integer division would give 397.
    expectParts (maps, {
        { "mapList", {}, R (2, 28, juce::roundToInt (maps.getWidth() / 2.0), maps.getHeight() - 30), {} },
    });
}

TEST_F (CuePagePartsTest, TheAudioCueSourcePage)
{
    auto& p = page (add<AudioCue>(), "Source");
    const auto w = p.getWidth(), h = p.getHeight();

    // Loop and Stop Other Cues are tied to the right edge and touch: Loop ends at w - 193 + 62 = w
    // - 131, where the other begins, and that one ends at w - 8. The path label takes up the slack
    // in the top row, and the thumbnail does so in both directions.
    expectParts (p, {
        { "selectFileButton",  T ("Audio File"),             R (41, 4, 107, 24),       T ("Click to select audio file to play") },
        { "filePathLabel",     T ("No Audio File Selected"), R (161, 4, w - 214, 24),  T ("The path to the file to play") },
        { "playStopButton",    {},                           R (7, 3, 26, 26),         T ("Play/Stop") },
        { "audioCueThumbnail", {},                           R (4, 59, w - 8, h - 59), {} },
        { "new label",         T ("Start:"),                 R (0, 32, 48, 24),        {} },
        { "new label",         T ("End:"),                   R (120, 32, 40, 24),      {} },
        { "new label",         T ("00:00:00"),               R (40, 32, 80, 24),       {} },
        { "new label",         T ("00:00:00"),               R (152, 32, 80, 24),      {} },
        { "btnLoop",           T ("Loop"),                   R (w - 193, 32, 62, 24),  {} },
        { "btnStopOther",      T ("Stop Other Cues"),        R (w - 131, 32, 123, 24), T ("Stop all other sounds playing before starting this.") },
    });
}

// The levels page of an audio cue and of a fade cue: the target row only in the fade variant, and
// the master and the eight pair faders, each known by its id, below it.
TEST_F (CuePagePartsTest, TheLevelsPages)
{
    for (auto fade : { false, true })
    {
        SCOPED_TRACE (fade ? "fade cue" : "audio cue");
        // Only the chosen branch is evaluated, so each pass adds a single cue. The fade cue of the
        // second pass joins the audio cue of the first in the same list.
        auto& p = fade ? page (add<AudioFadeCue>(), "Levels") : page (add<AudioCue>(), "Levels");

        expectParts (p, {
            { "cmbTarget",        {},                        R (90, 2, 214, 24),  {} },
            { "labelTarget",      T ("Cue to fade:"),        R (0, 2, 88, 24),    {} },
            { "stopAfterFadeBtn", T ("Stop cue after fade"), R (320, 2, 168, 24), T ("After the fade is complete the cue will be stopped") },
        });

        // The target row exists in both variants, which is why the table above holds for both.
        // What sets them apart is visibility: shown for a fade cue, hidden for an audio cue.
        for (auto* name : { "cmbTarget", "labelTarget", "stopAfterFadeBtn" })
            EXPECT_EQ (cueeditortest::find (p, name)->isVisible(), fade) << name;

        // Faders start at 30, below the target row that ends at 26, or at 4 when that row is
        // hidden. The height makes up for it, so they end 4 above the bottom either way: 30 + (h -
        // 34) and 4 + (h - 8) both give h - 4.
        const auto top = fade ? 30 : 4;
        const auto height = p.getHeight() - (fade ? 34 : 8);

        struct Strip { juce::String id, channel, tooltip; juce::Rectangle<int> bounds; };
        juce::Array<Strip> strips { { "GrandMaster", "Master", "Master Volume", R (4, top, 52, height) } };

        for (int i = 0; i < 8; ++i)
        {
            // The id carries the zero-based first channel of the pair, the caption the one-based
            // numbers. For i = 0 that is ChMaster0, "1/2" at x = 85; for i = 7 it is ChMaster14,
            // "15/16" at x = 393. The step of 44 is less than the width of 52, so neighbours
            // overlap by 8.
            const auto pair = juce::String (2 * i + 1) + "/" + juce::String (2 * i + 2);
            strips.add ({ "ChMaster" + juce::String (2 * i), pair, "Output " + pair, R (85 + 44 * i, top, 52, height) });
        }

        for (const auto& strip : strips)
        {
            SCOPED_TRACE (strip.id);
            // The lookup goes by component ID, not by name, and covers direct children of the page
            // only. A missing fader ends the test at the assertion, before the pointer is used.
            auto* fader = p.findChildWithID (strip.id);
            ASSERT_NE (fader, nullptr);
            EXPECT_EQ (fader->getBounds(), strip.bounds);
            // The parts inside have the same names in every fader, so each fader is read by
            // itself. The tooltip and the channel caption show that the id leads to the right
            // pair.
            expectParts (*fader, {
                { "masterFader",  {},                {}, strip.tooltip },
                { "valueLabel",   T ("0.00dB"),      {}, {} },
                { "channelLabel", strip.channel,     {}, T ("Volume") },
            });
        }
    }
}

TEST_F (CuePagePartsTest, TheStopAudioPage)
{
    // The combo box has no text, as a new stop cue has no target chosen yet.
    expectParts (page (add<AudioStopCue>(), "Stop Audio Cue"), {
        { "new label",   T ("Cue Or Group To Stop:"), R (3, 2, 150, 24),  {} },
        { "targetCombo", {},                          R (8, 25, 232, 24), {} },
    });
}

TEST_F (CuePagePartsTest, TheOscSendPage)
{
    auto& p = page (add<OSCsendCue>(), "OSC");
    const auto w = p.getWidth();

    // The address editor and the Test button follow the right edge: the editor ends at w - 112 and
    // the button starts 16 further on at w - 96. The destination row below keeps fixed places. The
    // quotes around the words in the example are part of the label's text.
    expectParts (p, {
        { "addressEditor",  {},                                R (5, 32, w - 117, 24), {} },
        { "new label",      T ("OSC Address and parameters:"), R (5, 8, 235, 24),      {} },
        { "new label",      T ("Example: /Path/Command/Start \"text with Space\" number 1 floats 1.0"), R (5, 57, w - 5, 24), {} },
        { "testButton",     T ("Test"),                        R (w - 96, 32, 79, 24), {} },
        { "cmbDestination", {},                                R (8, 103, 200, 24),    {} },
        { "new label",      T ("Destination"),                 R (4, 82, 235, 24),     {} },
        { "btnDestination", T ("Edit Destinations"),           R (219, 103, 136, 24),  {} },
    });
}
