#include "redundancy/ProjectMirrorModel.h"
#include "app/DataModule.h"
#include "app/MirroringIDs.h"
#include "app/DispatchMessages.h"
#include "engine/AudioCore.h"
#include "engine/GraphProcessor.h"
#include "processors/TestProcessor.h"

#include <gtest/gtest.h>

#include <regex>

namespace
{
    class ProjectMirrorModelTest  : public processortest::ProcessorFixture
    {
    protected:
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
    EXPECT_GT (project.getNumChildren() + project.getNumProperties(), 0);

    transport().setTempoAndTimeSignature (4, 4, 77.0);
    model.applyMessage ({ MirroringIDs::projectData, 3, project });
    velmora::test::dispatchMessages();

    EXPECT_EQ (comparable (model.writeProject()), comparable (project));
    EXPECT_DOUBLE_EQ (transport().tempoBpm.load(), 101.0);
}
