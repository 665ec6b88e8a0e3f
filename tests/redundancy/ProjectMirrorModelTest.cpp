/*
 * Checks ProjectMirrorModel on its own, without a link, by letting one program play both ends. A
 * test sets a state, has the model write it as a tree, moves the program to another state and
 * applies the tree as a message, which must bring the first state back. A transport message is
 * checked right after applyMessage(), whereas a project is checked once the message loop has run.
 * Other tests apply messages whose ids match nothing, and a project that arrives while a question
 * is open.
 */
#include "redundancy/ProjectMirrorModel.h"
#include "app/DataModule.h"
#include "app/MirroringIDs.h"
#include "app/AlertAnswerer.h"
#include "app/DispatchMessages.h"
#include "app/ProjectManager.h"
#include "cues/CueListManager.h"
#include "engine/AudioCore.h"
#include "engine/GraphProcessor.h"
#include "processors/TestProcessor.h"

#include <gtest/gtest.h>

#include <optional>
#include <regex>

namespace
{
    class ProjectMirrorModelTest  : public processortest::ProcessorFixture
    {
    protected:
        // The kind serves both as the message's kind and as the type of its payload. An empty
        // property list gives a payload that holds nothing, which is one of the malformed cases
        // below.
        MirroringEnvelope::Message message (const juce::Identifier& kind, std::initializer_list<std::pair<const char*, juce::var>> properties)
        {
            juce::ValueTree payload (kind);
            for (auto& p : properties)
                payload.setProperty (p.first, p.second, nullptr);
            return { kind, 1, payload };
        }

        /** The project as text without the id and time that an unsaved global snapshot gets anew at each
            writing. */
        static std::string comparable (const juce::ValueTree& project)
        {
            // Removes the two attributes whole, name and value: GSid="17" in one writing and
            // GSid="18" in the next both vanish, so the texts match. The rest must be identical,
            // down to the order of the attributes.
            return std::regex_replace (project.toXmlString().toStdString(), std::regex ("GS(id|updateTime)=\"[0-9]*\""), "");
        }

        GraphProcessor& transport()     { return getDataModule().getAudioCore().getGraphProcessor(); }

        ProjectMirrorModel model { getDataModule() };
    };
}

TEST_F (ProjectMirrorModelTest, TransportReadOnThePrimaryIsAppliedOnTheBackup)
{
    transport().setTempoAndTimeSignature (6, 8, 132.0);
    const auto sent = model.readTransport();
    EXPECT_EQ (sent.getType(), MirroringIDs::transport);

    // Tempo, numerator and denominator all differ from what was sent, so a field that the message
    // failed to set would show.
    transport().setTempoAndTimeSignature (4, 4, 90.0);
    model.applyMessage ({ MirroringIDs::transport, 2, sent });

    EXPECT_DOUBLE_EQ (transport().tempoBpm.load(), 132.0);
    EXPECT_EQ (transport().timeSigNumerator.load(), 6);
    EXPECT_EQ (transport().timeSigDenominator.load(), 8);
    EXPECT_TRUE (model.readTransport().isEquivalentTo (sent));
}

TEST_F (ProjectMirrorModelTest, MessagesForUnknownOrMalformedIdsChangeNothing)
{
    const auto before = model.writeProject();

    // In turn: an id that no processor has, an id that is text, a negative id, plug-in parameters
    // for an unknown id, and a graph change without properties. Where `bypassed` is sent, it would
    // show in the written project if it reached some processor.
    for (auto& m : { message (MirroringIDs::processorState, { { "id", (juce::int64) 424242 }, { "bypassed", true } }),
                     message (MirroringIDs::processorState, { { "id", "not a number" }, { "bypassed", true } }),
                     message (MirroringIDs::processorState, { { "id", (juce::int64) -1 } }),
                     message (MirroringIDs::pluginParams, { { "id", (juce::int64) 424242 }, { "count", 1 } }),
                     message (MirroringIDs::graphChange, {}) })
        model.applyMessage (m);

    EXPECT_EQ (comparable (model.writeProject()), comparable (before));
}

TEST_F (ProjectMirrorModelTest, ProjectWrittenOnThePrimaryLoadsSilentlyOnTheBackup)
{
    transport().setTempoAndTimeSignature (4, 4, 101.0);
    const auto project = model.writeProject();
    EXPECT_EQ (project.getType(), MirroringIDs::projectData);
    // Guards the comparison below, which two empty projects would pass as well.
    EXPECT_GT (project.getNumChildren() + project.getNumProperties(), 0);

    transport().setTempoAndTimeSignature (4, 4, 77.0);
    model.applyMessage ({ MirroringIDs::projectData, 3, project });
    velmora::test::dispatchMessages();

    EXPECT_EQ (comparable (model.writeProject()), comparable (project));
    EXPECT_DOUBLE_EQ (transport().tempoBpm.load(), 101.0);
}

// The backup's user has "Save Project?" open (a close of their own) when the primary's project comes: it
// loads as soon as the question is answered, and what came after it is applied after it.
TEST_F (ProjectMirrorModelTest, AProjectThatComesWhileTheUserIsAskedLoadsOnceTheQuestionIsAnswered)
{
    auto& projects = getDataModule().getProjectManager();
    // Starts from a project that itself came through the mirror, then waits until the manager is
    // idle and nothing is pending, so that no leftover work mixes with the question below.
    model.applyMessage ({ MirroringIDs::projectData, 4, model.writeProject() });
    ASSERT_TRUE (velmora::test::dispatchMessagesUntil ([&projects] { return ! projects.isBusy(); }, 20000));
    ASSERT_TRUE (velmora::test::deliverPendingMessages());

    // An edit, so that the user's close asks.
    getDataModule().getCueListManager().addCueList();
    // Three tempos tell the stages apart: 90 is the program's own, 132 the mirrored project's, and
    // 140 that of the transport message sent after it.
    transport().setTempoAndTimeSignature (4, 4, 132.0);
    const auto sent = model.writeProject();
    transport().setTempoAndTimeSignature (4, 4, 90.0);
    ASSERT_TRUE (velmora::test::deliverPendingMessages());

    std::optional<bool> userClosed;
    projects.closeProject (true, [&userClosed] (bool done) { userClosed = done; });
    // Checked before the message loop runs again, so the question has to be open by the time
    // closeProject() returns.
    ASSERT_NE (dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent()), nullptr);

    model.applyMessage ({ MirroringIDs::projectData, 5, sent });
    model.applyMessage (message (MirroringIDs::transport, { { "tempo", 140.0 }, { "playing", false }, { "tsNum", 4 }, { "tsDen", 4 } }));
    // Gives both messages the chance to act too early; the tempo must still be 90 after it.
    ASSERT_TRUE (velmora::test::deliverPendingMessages());
    EXPECT_DOUBLE_EQ (transport().tempoBpm.load(), 90.0) << "nothing replaced under the open question";

    velmora::test::AlertAnswerer answer ({ "Cancel" });
    // 140 also proves the order: had the transport been applied first, the project would have set
    // the tempo to 132 afterwards.
    EXPECT_TRUE (velmora::test::dispatchMessagesUntil ([this] { return transport().tempoBpm.load() == 140.0; }, 20000))
        << "the mirrored project never loaded; the tempo is " << transport().tempoBpm.load();
    // "Cancel" ends just the user's own close, which reports false; the mirrored project loads all
    // the same.
    EXPECT_EQ (userClosed, std::optional<bool> (false));
    // One title in the list means that the mirrored load asked nothing itself.
    EXPECT_EQ (answer.titles, juce::StringArray ({ "Save Project?" }));
}
