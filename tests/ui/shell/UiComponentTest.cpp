#include "app/ProjectFixture.h"

#include "processors/ProcessorManager.h"

using velmora::test::ProjectWithWindowsFixture;
using velmora::test::dispatchMessages;

namespace
{
    struct UiComponentTest  : public ProjectWithWindowsFixture {};
}

TEST_F (UiComponentTest, IsDisabledWhileAProjectLoadsAndEnabledAgainWhenTheLoadEnds)
{
    dataModule->getProcessorManager().getChainManager().addChain ("Vocals", false, {}, false, nullptr);
    const auto file = save ("Show");

    // The load shows its progress text right after it has begun.
    juce::Array<bool> enabledDuringLoad;
    projects().progressCallback = [this, &enabledDuringLoad] (const juce::String&)
    {
        if (project().loadState == Project::loading)
            enabledDuringLoad.add (main->isEnabled());
    };

    ASSERT_TRUE (projects().openProject (file, false));
    dispatchMessages();

    EXPECT_EQ (enabledDuringLoad, juce::Array<bool> (false));
    EXPECT_TRUE (main->isEnabled());
    EXPECT_EQ (dataModule->getProcessorManager().getChainManager().getChains().size(), 1);

    // Each further load ends the same way.
    ASSERT_TRUE (projects().openProject (file, false));
    EXPECT_TRUE (main->isEnabled());
}
