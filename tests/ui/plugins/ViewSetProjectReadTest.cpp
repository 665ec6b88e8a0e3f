#include "app/ProjectFixture.h"
#include "PluginWindowFixture.h"

#include "ui/plugins/ViewSetActionMessage.h"

namespace
{
    struct ViewSetProjectRead  : public velmora::test::ProjectWithWindowsFixture {};
}

// A project's stored view sets beyond the ones there are appended and read into without a "ViewSetAdded"
// each, which a connected OSC peer would hear as a "/ViewSets/Changed" per set; they come back in order
// with their names and ids, and the window manager tells its listeners once the sets are read.
TEST_F (ViewSetProjectRead, StoredSetsAreAppendedWithoutAnAddedMessageEach)
{
    windows().getViewSet (0)->setName ("Front");
    windows().addNewViewSet (false)->setName ("Side");
    windows().addNewViewSet (false)->setName ("Back");
    juce::Array<int> ids;

    for (int i = 0; i < windows().getNumViewSets(); ++i)
        ids.add (windows().getViewSet (i)->getId());

    const auto file = save ("ThreeSets");
    ASSERT_TRUE (closeProject (false));
    ASSERT_EQ (windows().getNumViewSets(), 1);

    viewsettest::ActionRecorder actions (windows());
    velmora::test::ChangeCounter changes (windows());
    ASSERT_TRUE (openProject (file, false));

    // Opening empties the old project first, whose new first set is added; the stored sets come after.
    auto messages = actions.take();
    int readFrom = 0;

    for (int i = 0; i < messages.size(); ++i)
        if (messages[i] == ViewSetActionMessage::viewSetsClear)
            readFrom = i + 1;

    messages.removeRange (0, readFrom);
    EXPECT_FALSE (messages.contains (ViewSetActionMessage::viewSetAdded)) << messages.joinIntoString (", ");
    EXPECT_GE (changes.take(), 1);

    ASSERT_EQ (windows().getNumViewSets(), 3);
    const juce::StringArray names { "Front", "Side", "Back" };

    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (windows().getViewSet (i)->getName(), names[i]) << i;
        EXPECT_EQ (windows().getViewSet (i)->getId(), ids[i]) << i;
    }
}
