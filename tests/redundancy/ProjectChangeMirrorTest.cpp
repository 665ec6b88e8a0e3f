/*
 * Runs the fixture's program as the primary end of a mirror link and checks which messages leave
 * when the project changes. The program's model feeds a SessionSyncer serving on the loopback
 * address; a second SessionSyncer connects to it and hands what it gets to a recorder, whose kinds
 * and payloads the tests read by position or by kind. A typical test connects the backup, makes a
 * change, runs the message loop until the expected message is there, then asserts. Some tests next
 * move the same program to another state and apply a message to its model, which checks the
 * receiving side. The last test turns the roles round, with the program as backup of a second
 * primary.
 */
#include "redundancy/ProjectChangeMirror.h"
#include "redundancy/ProjectMirrorModel.h"
#include "app/AlertAnswerer.h"
#include "app/MirroringIDs.h"
#include "app/ProjectFixture.h"
#include "app/ProjectIDs.h"
#include "app/ProjectLoadLogger.h"
#include "app/SettingsFile.h"
#include "app/SettingsKeys.h"
#include "cues/CueList.h"
#include "cues/CueListManager.h"
#include "engine/AudioCore.h"
#include "engine/GraphProcessor.h"
#include "engine/PatchContainer.h"
#include "engine/Router.h"
#include "processors/ChainRig.h"
#include "processors/PluginContainer.h"
#include "processors/TestPluginTypes.h"
#include "processors/ChainManager.h"
#include "processors/ProcessorChain.h"
#include "processors/ProcessorManager.h"

#include <gtest/gtest.h>

#include <optional>

using velmora::test::dispatchMessagesUntil;

namespace
{
    // An upper limit, not a pause: a wait ends as soon as its condition holds, so the 20 seconds
    // are spent in full just when the expected message fails to come.
    constexpr int projectChangeMirrorWaitMs = 20000;

    /** The backup's end: notes every message that arrives. */
    struct ProjectChangeMirrorRecorder : public SessionSyncer::Model
    {
        // This end has nothing of its own to send, so it is never loading and gives out invalid
        // trees.
        bool isLoadingProject() override            { return false; }
        juce::ValueTree writeProject() override     { return {}; }
        juce::ValueTree readTransport() override    { return {}; }

        // Kind and payload are added together, so the same index in both lists belongs to the same
        // message. The open test relies on this when it finds a kind's index and reads the payload
        // there.
        void applyMessage (const MirroringEnvelope::Message& message) override
        {
            kinds.add (message.kind.toString());
            payloads.push_back (message.payload);
        }

        // Searches from the newest message back, by the type of the payload tree and not by the
        // recorded kind. With no match it returns an invalid tree, whose properties read as void,
        // so callers that wait on it test isValid() first. The result shares its data with the
        // recorded payload; copy it before changing it.
        juce::ValueTree last (const juce::Identifier& kind) const
        {
            for (auto it = payloads.rbegin(); it != payloads.rend(); ++it)
                if (it->hasType (kind))
                    return *it;

            return {};
        }

        // Counts from index `from` on, so a test can note kinds.size() before a change and count
        // what came after it. With "ProjectData Transport ProjectData", a count of ProjectData
        // from 1 gives 1, and from 3 gives 0.
        int count (const juce::String& kind, int from = 0) const
        {
            int n = 0;
            for (int i = from; i < kinds.size(); ++i)
                n += kinds[i] == kind ? 1 : 0;
            return n;
        }

        juce::StringArray kinds;
        std::vector<juce::ValueTree> payloads;
    };

    // For a server, port 0 lets the system pick a free port, which is then read back with
    // getListeningPort(). Parallel test runs therefore do not compete for one fixed port.
    SessionSyncer::Config loopback (int port)
    {
        SessionSyncer::Config config;
        config.port = port;
        config.bindAddress = "127.0.0.1";
        return config;
    }

    /** The fixture's program as a primary, mirrored over loopback to a recording backup. */
    struct ProjectChangeMirrorTest : public velmora::test::ProjectFixture
    {
        // The server listens before a test body starts, but no backup is connected yet. What a
        // test sets up before connectBackup() is thus part of the first project and not a recorded
        // change.
        ProjectChangeMirrorTest()
        {
            model.attachToLink (primary);
            primary.setActive (true);
            primary.startServer (juce::IPAddress ("127.0.0.1"));
        }

        // Returns once two messages are in, the project and the transport that a new backup gets
        // at the least. When the program has a next cue a third message comes as well, and the
        // test has to wait for that itself. Meant for one call per test, since the count runs from
        // the start of the recording.
        bool connectBackup()
        {
            backup = std::make_unique<SessionSyncer> (recorder, loopback (primary.getListeningPort()));
            backup->setActive (true);
            backup->connectAsBackup ("127.0.0.1");
            return arrived (2);
        }

        // `count` is the total since the recording began, not the number of new messages, so it is
        // true at once if that many are already there.
        bool arrived (int count)
        {
            return dispatchMessagesUntil ([this, count] { return recorder.kinds.size() >= count; }, projectChangeMirrorWaitMs);
        }

        GraphProcessor& transport()     { return dataModule->getAudioCore().getGraphProcessor(); }

        // The declaration order matters, as members are destroyed in reverse: the backup goes
        // before the recorder it writes to, and the primary before the model it refers to.
        ProjectMirrorModel model { *dataModule };
        SessionSyncer primary { model, loopback (0) };
        ProjectChangeMirrorRecorder recorder;
        std::unique_ptr<SessionSyncer> backup;
    };
}

TEST_F (ProjectChangeMirrorTest, TheTransportFollowsAChangeAfterTheFirstProject)
{
    // Set before the backup connects, so that the first Transport message has to carry it.
    transport().setTempoAndTimeSignature (3, 4, 97.0);
    ASSERT_TRUE (connectBackup());
    EXPECT_EQ (recorder.kinds.joinIntoString (" "), "ProjectData Transport");
    EXPECT_DOUBLE_EQ ((double) recorder.last (MirroringIDs::transport)["tempo"], 97.0);

    // Just the tempo changes here, yet the message holds the whole transport: the numerator 3 from
    // the first call must still be in it.
    transport().setTempo (133.0);
    ASSERT_TRUE (arrived (3));
    EXPECT_EQ (recorder.kinds[2], "Transport");
    const auto sent = recorder.last (MirroringIDs::transport);
    EXPECT_DOUBLE_EQ ((double) sent["tempo"], 133.0);
    EXPECT_EQ ((int) sent["tsNum"], 3);
}

TEST_F (ProjectChangeMirrorTest, ARecallTravelsAsItsIdAloneAndTheBackupRecallsIt)
{
    auto& list = *dataModule->getGlobalSnapshotList();
    juce::String nameA ("A"), nameB ("B");
    auto* a = list.addNewSnapshot (nameA);
    list.addNewSnapshot (nameB);
    // Both snapshots exist before the connection, which leaves index 2 of the recording for the
    // recall.
    ASSERT_TRUE (connectBackup());

    list.recallSnapshot (a);
    ASSERT_TRUE (arrived (3));
    EXPECT_EQ (recorder.kinds[2], "GlobalSnapshotRecall");
    EXPECT_EQ ((juce::int64) recorder.last (MirroringIDs::globalSnapshotRecall)["snapshotId"], (juce::int64) a->getId());

    // Whatever the recall's change notice would have sent is sent before a later change.
    transport().setTempo (transport().tempoBpm.load() + 1.0);
    ASSERT_TRUE (arrived (4));
    EXPECT_EQ (recorder.kinds.joinIntoString (" ", 2), "GlobalSnapshotRecall Transport");

    // Applied on a backup (here the same program), the message recalls the snapshot with that id.
    list.recallSnapshot (list.getSnapshot (1));
    // Makes sure that another snapshot is active; otherwise the last check would pass on the first
    // recall alone, without the message doing anything.
    ASSERT_NE (list.getActiveSnapshot(), a);
    model.applyMessage ({ MirroringIDs::globalSnapshotRecall, 1, recorder.last (MirroringIDs::globalSnapshotRecall) });
    EXPECT_EQ (list.getActiveSnapshot(), a);
}

// Needs no link: the payload is written straight from the list and applied to the model.
TEST_F (ProjectChangeMirrorTest, TheBackupReplacesItsSnapshotListWithTheOneReceived)
{
    auto& list = *dataModule->getGlobalSnapshotList();
    juce::String nameA ("Verse"), nameB ("Chorus");
    list.addNewSnapshot (nameA);
    list.addNewSnapshot (nameB);

    juce::ValueTree sent (MirroringIDs::globalSnapshotChanged);
    list.writeToValueTree (sent);

    // The list now holds one snapshot that the message lacks. Merging would leave three, replacing
    // leaves two, in the order they were written.
    list.clear();
    juce::String other ("Bridge");
    list.addNewSnapshot (other);

    model.applyMessage ({ MirroringIDs::globalSnapshotChanged, 1, sent });
    ASSERT_EQ (list.getNumSnapshots(), 2);
    EXPECT_EQ (list.getSnapshot (0)->getName(), "Verse");
    EXPECT_EQ (list.getSnapshot (1)->getName(), "Chorus");
}

TEST_F (ProjectChangeMirrorTest, TheNextCueOfTheArmedListTravelsAndIsArmedAndMarkedOnTheBackup)
{
    auto& cueLists = dataModule->getCueListManager();
    // Two lists are needed so that the armed mark can be moved away from `show` and has to be
    // brought back by the message.
    auto* other = cueLists.addCueList();
    auto* show = cueLists.addCueList();
    auto* first = new Cue (0);
    auto* second = new Cue (0);
    show->insertCue (first, 0, false);
    show->insertCue (second, 1, false);
    cueLists.setListArmed (show, true);
    ASSERT_TRUE (connectBackup());

    show->setNextCue (second);
    // Waits for the uid of the second cue and not for a number of messages, because a whole
    // project can be followed by a NextCue of its own, sent before this change.
    ASSERT_TRUE (dispatchMessagesUntil ([&] {
        const auto sent = recorder.last (MirroringIDs::nextCue);
        return sent.isValid() && (juce::int64) sent["cueUid"] == (juce::int64) second->getUid();
    }, projectChangeMirrorWaitMs));
    const auto sent = recorder.last (MirroringIDs::nextCue);
    EXPECT_EQ ((juce::int64) sent["listUid"], (juce::int64) show->getUid());

    // On a backup (here the same program) another list is armed with another next cue.
    cueLists.setListArmed (other, true);
    // Both halves of the message now have something to undo: the wrong list is armed and the wrong
    // cue is next.
    show->setNextCue (first);
    model.applyMessage ({ MirroringIDs::nextCue, 1, sent });
    EXPECT_EQ (cueLists.getArmedList(), show);
    EXPECT_EQ (show->getNextCue(), second);

    // One row per payload: the two ids to send, then the armed list and the next cue expected
    // afterwards. `listUid` is a var so that a row can also send text in place of a number.
    struct Case { juce::var listUid, cueUid; CueList* armed; Cue* next; const char* why; };
    const Case cases[] = {
        { (juce::int64) show->getUid(), (juce::int64) 0, show, nullptr, "no next cue" },
        { (juce::int64) show->getUid(), (juce::int64) 0x7fff0000, show, nullptr, "a cue the list lacks: none" },
        { (juce::int64) 0x7fff0001, (juce::int64) second->getUid(), show, first, "an unknown list: nothing changes" },
        { "not a number", (juce::int64) second->getUid(), show, first, "a list id that is no number: nothing changes" },
    };

    for (auto& c : cases)
    {
        // Every row starts from `first`, which tells the outcomes apart: nullptr means the mark
        // was cleared, `first` that the message was ignored, and `second` that the cue was taken
        // although its list was not found.
        show->setNextCue (first);
        juce::ValueTree payload (MirroringIDs::nextCue);
        payload.setProperty ("listUid", c.listUid, nullptr);
        payload.setProperty ("cueUid", c.cueUid, nullptr);
        model.applyMessage ({ MirroringIDs::nextCue, 1, payload });
        EXPECT_EQ (cueLists.getArmedList(), c.armed) << c.why;
        EXPECT_EQ (show->getNextCue(), c.next) << c.why;
    }
}

// A GO moves the next mark on without telling of the move: the GO itself sends where the show stands, the
// fired cue as the current one, and every whole project is followed by it, since a project does not hold
// it. The backup marks both, and a message without the current cue (an older primary's) leaves that mark.
TEST_F (ProjectChangeMirrorTest, AGoAndEveryWholeProjectSendWhereTheShowStandsAndTheBackupMarksIt)
{
    auto& cueLists = dataModule->getCueListManager();
    auto* show = cueLists.addCueList();
    // Three cues keep the marks apart: the first is fired, the second becomes next through the GO,
    // and the third is a place that neither leads to, used below to put the program elsewhere.
    Cue* cues[] = { new Cue (0), new Cue (0), new Cue (0) };

    for (int i = 0; i < 3; ++i)
        show->insertCue (cues[i], i, false);

    show->setNextCue (cues[0]);
    ASSERT_TRUE (connectBackup());
    // connectBackup() returns at two messages, but with a next cue set there are three, and the
    // order is checked: the cue mark comes after the project it refers to.
    ASSERT_TRUE (arrived (3));
    EXPECT_EQ (recorder.kinds.joinIntoString (" "), "ProjectData NextCue Transport");
    EXPECT_EQ ((juce::int64) recorder.last (MirroringIDs::nextCue)["cueUid"], (juce::int64) cues[0]->getUid());

    // The present size is also the index of the next message to arrive, so kinds[before] below is
    // the first one after the GO.
    const auto before = recorder.kinds.size();
    show->fireCue (cues[0], true);
    ASSERT_TRUE (arrived (before + 1));
    ASSERT_EQ (recorder.kinds[before], "NextCue");
    const auto sent = recorder.last (MirroringIDs::nextCue);
    EXPECT_EQ ((juce::int64) sent["listUid"], (juce::int64) show->getUid());
    EXPECT_EQ ((juce::int64) sent["cueUid"], (juce::int64) cues[1]->getUid());
    EXPECT_EQ ((juce::int64) sent["currentUid"], (juce::int64) cues[0]->getUid());

    primary.refreshProject();
    ASSERT_TRUE (dispatchMessagesUntil ([&] { return recorder.count ("ProjectData", before) > 0; }, projectChangeMirrorWaitMs));
    // The project's index plus 2 is the total that includes the message right behind it: with the
    // project at index 4, six messages must be in before index 5 can be read.
    ASSERT_TRUE (arrived (recorder.kinds.indexOf ("ProjectData", false, before) + 2));
    EXPECT_EQ (recorder.kinds[recorder.kinds.indexOf ("ProjectData", false, before) + 1], "NextCue");

    // On a backup (here the same program), which has fired nothing.
    show->setCurrentCue (nullptr);
    // The list's current cue, the manager's active cue and the next mark are all moved away, so
    // each of the checks below depends on the message.
    cueLists.setActiveCue (nullptr);
    show->setNextCue (cues[2]);
    model.applyMessage ({ MirroringIDs::nextCue, 1, sent });
    EXPECT_EQ (show->getCurrentCue(), cues[0]);
    EXPECT_TRUE (cues[0]->isCurrentCue());
    EXPECT_EQ (cueLists.getActiveCue(), cues[0]);
    EXPECT_EQ (show->getNextCue(), cues[1]);

    // A copy, because ValueTree handles share their data: removing a property from `sent` would
    // also change the recorded payload and the message built from it further down.
    auto older = sent.createCopy();
    older.removeProperty ("currentUid", nullptr);
    older.setProperty ("cueUid", (juce::int64) cues[2]->getUid(), nullptr);
    model.applyMessage ({ MirroringIDs::nextCue, 1, older });
    EXPECT_EQ (show->getCurrentCue(), cues[0]);
    EXPECT_EQ (show->getNextCue(), cues[2]);

    // A current uid of 0 is not the same as a missing one: 0 clears the current mark, while the
    // missing property above left it on the first cue.
    auto none = sent.createCopy();
    none.setProperty ("currentUid", (juce::int64) 0, nullptr);
    model.applyMessage ({ MirroringIDs::nextCue, 1, none });
    EXPECT_EQ (show->getCurrentCue(), nullptr);
    EXPECT_FALSE (cues[0]->isCurrentCue());
}

// What the backup applies without a full project, as the primary sends it: a change in the router sends
// the whole routing; the once-a-second collection sends every parameter of a plug-in whose knob moved,
// and nothing for one whose knobs stayed.
TEST_F (ProjectChangeMirrorTest, ARouterChangeSendsTheRoutingAndAMovedKnobThePluginsParameters)
{
    // Null when the test plug-in cannot be found, and nothing below works without it.
    const auto gainType = processortest::addKnownTestPlugin (*dataModule, "VelmoraTestGain");
    ASSERT_NE (gainType, nullptr) << "the in-tree test plug-ins are not built";
    auto& processors = dataModule->getProcessorManager();
    auto moved = processors.createPlugin (*gainType, 0, nullptr, false);
    auto still = processors.createPlugin (*gainType, 0, nullptr, false);
    ASSERT_TRUE (moved != nullptr && still != nullptr);
    // These chains are the two ends of the connection made in the first row.
    auto a = processortest::addStereoChain (processors.getChainManager(), "A");
    auto b = processortest::addStereoChain (processors.getChainManager(), "B");
    ASSERT_TRUE (connectBackup());

    auto& router = dataModule->getAudioCore().getRouter();
    // The index is kept because the message carries bare values by position, with no names to look
    // the knob up by.
    auto* knob = moved->getHostedInstance()->getParameters()[1];
    const auto knobIndex = knob->getParameterIndex();

    // A change to make, the kind of message it should cause, and a check that the payload really
    // holds that change and not just the right type.
    struct Row
    {
        const char* what;
        std::function<void()> change;
        juce::Identifier kind;
        std::function<bool (const juce::ValueTree&)> carriesTheChange;
    };

    // An ASSERT inside a `change` lambda leaves just the lambda, so the row still goes on to its
    // wait and reports there too. Output 1 goes to input 0, not like to like, so that swapped
    // channels would show.
    const Row rows[] = {
        { "a connection made in the router",
          [&] { ASSERT_TRUE (router.addConnection ((int) a->getUid(), (int) b->getUid(), 1, 0, false)); },
          MirroringIDs::routing,
          [&] (const juce::ValueTree& payload) {
              // Reads the patch back through PatchContainer and asks it for the connection. Mind
              // the argument order: addConnection() above takes both ids and then both channels,
              // while containsConnection() takes id and channel in pairs.
              PatchContainer audio;
              audio.readFromValueTree (payload.getChildWithName (MirroringIDs::audioPatch));
              return payload.getChildWithName (MirroringIDs::midiPatch).isValid()
                  && audio.containsConnection (a->getUid(), 1, b->getUid(), 0);
          } },
        { "a knob of a plug-in turned",
          [&] { knob->setValueNotifyingHost (0.75f); },
          MirroringIDs::pluginParams,
          [&] (const juce::ValueTree& payload) {
              // The values are one block of 32-bit floats read until it ends, so three parameters
              // would take 12 bytes. The stream does not copy the block (`false`), which is fine
              // while the payload lives.
              const auto* values = payload["values"].getBinaryData();
              const auto count = (int) payload["count"];
              juce::MemoryInputStream in (*values, false);
              std::vector<float> floats;

              while (! in.isExhausted())
                  floats.push_back (in.readFloat());

              // The id must be that of the turned plug-in, and both the stated count and the
              // number of floats read must match its parameters. 0.75 has an exact float form, so
              // == is enough.
              return (juce::int64) payload["id"] == (juce::int64) moved->getUid()
                  && count == moved->getHostedInstance()->getParameters().size()
                  && (int) floats.size() == count && floats[(size_t) knobIndex] == 0.75f;
          } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        // Messages from the row before stay in the recording; starting at this index keeps them
        // from passing for this row's.
        const auto from = recorder.kinds.size();
        row.change();

        const auto sent = dispatchMessagesUntil ([&] { return recorder.count (row.kind.toString(), from) > 0; },
                                                 projectChangeMirrorWaitMs);
        // EXPECT and not ASSERT, so that a failure in the first row does not stop the second.
        EXPECT_TRUE (sent) << "nothing of the change went out: " << recorder.kinds.joinIntoString (" ", from);

        if (sent)
            EXPECT_TRUE (row.carriesTheChange (recorder.last (row.kind)));
    }

    // A transport change queued now goes out with a later collection: by then the still plug-in, and the
    // moved one since its message, would have had their turn.
    const auto from = recorder.kinds.size();
    transport().setTempo (transport().tempoBpm.load() + 1.0);
    ASSERT_TRUE (dispatchMessagesUntil ([&] { return recorder.count ("Transport", from) > 0; }, projectChangeMirrorWaitMs));
    // Counted over the whole recording: the single message is the one for the turned knob, so the
    // other plug-in sent none and the turned one did not repeat itself.
    EXPECT_EQ (recorder.count ("PluginParams"), 1) << recorder.kinds.joinIntoString (" ");

    processors.removeProcessor (moved);
    processors.removeProcessor (still);
    processors.getChainManager().removeChain (a);
    processors.getChainManager().removeChain (b);
}

TEST_F (ProjectChangeMirrorTest, ANewProcessorIsFollowedItsStateChangesTravelAndTheProjectFollowsOnce)
{
    // Connected before the chain exists, unlike in the routing test, so the link has to pick up a
    // processor that appears while it runs.
    ASSERT_TRUE (connectBackup());
    auto& chains = dataModule->getProcessorManager().getChainManager();
    auto chain = chains.addChain ("Strings", false, {}, false, nullptr);
    ASSERT_NE (chain, nullptr);

    // The message loop does not run between these two calls, so both changes are waiting by the
    // time anything can be collected.
    chain->setBypassed (true, false);
    chain->setOutputGain (0.5f, false);

    // Waits for the gain, the later of the two changes; the bypass must then be in the same
    // message. 0.5 is exact as float and as double, so the comparison holds.
    auto stateArrived = [&] {
        const auto state = recorder.last (MirroringIDs::processorState);
        return state.isValid() && (double) state["outGain"] == 0.5;
    };
    ASSERT_TRUE (dispatchMessagesUntil (stateArrived, projectChangeMirrorWaitMs)) << recorder.kinds.joinIntoString (" ");
    const auto state = recorder.last (MirroringIDs::processorState);
    EXPECT_EQ ((juce::int64) state["id"], (juce::int64) chain->getUid());
    EXPECT_TRUE ((bool) state["bypassed"]);
    EXPECT_EQ (state["name"].toString(), chain->getName());

    // The two changes of one second went out as one message with the latest values.
    EXPECT_EQ (recorder.count ("ProcessorState"), 1)
        << recorder.kinds.joinIntoString (" ");

    // A processor added asks for the whole project: one, after the burst has settled.
    ASSERT_TRUE (dispatchMessagesUntil ([&] { return recorder.count ("ProjectData", 1) > 0; }, projectChangeMirrorWaitMs));
    EXPECT_EQ (recorder.count ("ProjectData", 1), 1)
        << recorder.kinds.joinIntoString (" ");

    chains.removeChain (chain);
}

TEST_F (ProjectChangeMirrorTest, AnOpenSendsTheLoadedProjectAndNeverTheEmptiedOneEvenWhileTheLoadWaitsOnAQuestion)
{
    // The tempo marks the saved project: whichever project reaches the backup can be recognised by
    // 97.
    transport().setTempo (97.0);
    const auto file = save ("second-act");
    // Emptied before the connection, so the project recorded on connecting is the empty one and
    // stays out of the counts, which start at `before`.
    projects().resetToEmptyProject();
    ASSERT_TRUE (connectBackup());
    const auto before = recorder.kinds.size();

    // A question during the load (here about a step that crashed last time) leaves the message loop
    // running while the project is still empty.
    juce::XmlElement record ("ProjectLoad");
    // A record left in the log file is what makes the load ask; it names the step that was last
    // begun.
    record.setAttribute ("lastAction", "Audio & Midi settings");
    ASSERT_TRUE (record.writeTo (ProjectLoadLogger::getLogFile()));

    // Empty until the callback has run, which keeps "not finished yet" apart from "finished with
    // false".
    std::optional<bool> opened;
    projects().openProject (file, false, [&opened] (bool done) { opened = done; });
    ASSERT_TRUE (dispatchMessagesUntil ([]
    {
        auto* box = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
        return box != nullptr && box->getName() == "Potential problem?";
    }, projectChangeMirrorWaitMs));
    EXPECT_EQ (project().loadState, Project::loading);
    EXPECT_TRUE (projects().isOpeningProject());

    // The condition is never true, so this is a fixed 2.5 seconds with the message loop running,
    // long enough for more than one of the once-a-second collections to send a project if it were
    // going to.
    dispatchMessagesUntil ([] { return false; }, 2500);
    EXPECT_EQ (recorder.count ("ProjectData", before), 0) << recorder.kinds.joinIntoString (" ");

    // Created this late on purpose: an answerer in place earlier could have closed the question
    // before the quiet time above was checked.
    velmora::test::AlertAnswerer answer ({ "No" });
    ASSERT_TRUE (dispatchMessagesUntil ([&opened] { return opened.has_value(); }, projectChangeMirrorWaitMs));
    EXPECT_TRUE (*opened);

    // The first project the backup gets after the open is the loaded one, not the emptied one.
    ASSERT_TRUE (dispatchMessagesUntil ([&] { return recorder.count ("ProjectData", before) > 0; }, projectChangeMirrorWaitMs));
    // Takes the first project after the open and not last(), which would return the newest and
    // hide an emptied one sent before it.
    const auto first = recorder.kinds.indexOf ("ProjectData", false, before);
    const auto tempo = recorder.payloads[(size_t) first].getChildWithName (ProjectIDs::tempoAndSync)[ProjectIDs::tempo];
    EXPECT_DOUBLE_EQ ((double) tempo, 97.0);
}

TEST_F (ProjectChangeMirrorTest, NothingLeavesWhileTheLoadingFlagIsSet)
{
    ASSERT_TRUE (connectBackup());
    const auto before = recorder.kinds.size();

    // A close, then a load that has set its flag and runs the message loop.
    closeProject (false);
    // No load runs here; the stored flag alone has to hold the messages back.
    appSettings->setValue (SettingsKeys::projectLoading, true);
    dispatchMessagesUntil ([] { return false; }, 2500);
    EXPECT_EQ (recorder.kinds.size(), before) << "sent while loading: " << recorder.kinds.joinIntoString (" ", before);

    // Clearing the flag is the only thing done before the wait, so the project that now arrives
    // was held back and not lost.
    appSettings->setValue (SettingsKeys::projectLoading, false);
    EXPECT_TRUE (dispatchMessagesUntil ([&] { return recorder.count ("ProjectData", before) > 0; }, projectChangeMirrorWaitMs))
        << "what waited goes out once the load is over";
}

TEST_F (ProjectChangeMirrorTest, AMirroredProjectSetsSilentProjectLoadSoThatNothingIsAskedAndTheSettingReachesTheFile)
{
    // Another primary serves a project of tempo 101 over a link of its own; this program is its backup.
    struct ServedProject : public SessionSyncer::Model
    {
        bool isLoadingProject() override            { return false; }
        juce::ValueTree writeProject() override     { return project; }
        juce::ValueTree readTransport() override    { return transport; }
        void applyMessage (const MirroringEnvelope::Message&) override {}

        juce::ValueTree project, transport;
    } served;

    // The program's own model writes the served project at 101 and the tempo then goes to 77, so
    // that 101 can come back just through the link.
    transport().setTempo (101.0);
    served.project = model.writeProject();
    served.transport = model.readTransport();
    transport().setTempo (77.0);
    // The setting must be off to begin with, or finding it on later would prove nothing.
    ASSERT_FALSE (appSettings->getBoolValue (SettingsKeys::silentProjectLoad, false));

    // An earlier load died opening the audio device: with no one at a backup's screen, that step is
    // skipped without a question.
    juce::XmlElement record ("root");
    record.setAttribute ("lastAction", "Audio & Midi settings");
    ASSERT_TRUE (record.writeTo (ProjectLoadLogger::getLogFile()));
    // Set up before the link, for its list of titles as much as for its answer: the check below
    // wants that list empty.
    velmora::test::AlertAnswerer answer ({ "No" });

    SessionSyncer otherPrimary { served, loopback (0) };
    otherPrimary.setActive (true);
    otherPrimary.startServer (juce::IPAddress ("127.0.0.1"));
    SessionSyncer backupLink { model, loopback (otherPrimary.getListeningPort()) };
    backupLink.setActive (true);
    backupLink.connectAsBackup ("127.0.0.1");

    // Asks for the idle state as well as the tempo, since the tempo alone does not tell that the
    // load has ended.
    ASSERT_TRUE (dispatchMessagesUntil ([this] { return transport().tempoBpm.load() == 101.0 && project().loadState == Project::idle; },
                                        projectChangeMirrorWaitMs));
    EXPECT_TRUE (answer.titlesAfterNextLook().isEmpty()) << answer.titles.joinIntoString (", ");
    EXPECT_FALSE (ProjectLoadLogger::getLogFile().exists()) << "the load ran to its end";
    EXPECT_TRUE (appSettings->getBoolValue (SettingsKeys::silentProjectLoad, false));

    // The setting reaches "settings.xml" with the settings' delayed save, and stays set.
    auto onDisk = [] {
        // A fresh PropertiesFile reads the file itself, so the value comes from disk and not from
        // the settings held in memory. A stored `true` reads back as the text "1".
        juce::PropertiesFile reread (appSettings->getFile(), getSettingsFileOptions());
        return reread.getValue (SettingsKeys::silentProjectLoad);
    };
    // The delay before the settings are saved is added to the usual limit, as the file cannot be
    // expected to change earlier.
    EXPECT_TRUE (dispatchMessagesUntil ([&] { return onDisk() == "1"; }, SettingsFile::millisecondsBeforeSaving + projectChangeMirrorWaitMs))
        << onDisk();
    // Ending the link must not take the setting back.
    backupLink.setActive (false);
    EXPECT_TRUE (appSettings->getBoolValue (SettingsKeys::silentProjectLoad, false));
}
