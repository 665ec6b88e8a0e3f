// The buffer-size question of a project load: asked only for a size the open device offers.

#include "AlertAnswerer.h"
#include "ProjectFixture.h"
#include "app/Project.h"
#include "app/ProjectIDs.h"
#include "engine/AudioCore.h"
#include "engine/CountedDeviceType.h"

#include <limits>

using namespace velmora::test;

namespace
{
    const juce::String question ("Audio Buffer Size Mismatch");
}

/** The data module's audio core on a device that offers 128, 256 and 512 samples and runs at 256. */
class ProjectBufferSize  : public ProjectFixture
{
protected:
    ProjectBufferSize()
    {
        auto type = std::make_unique<CountedDeviceType>();
        type->bufferSizes = { 128, 256, 512 };
        core().addAudioDeviceType (std::move (type));
        core().setCurrentAudioDeviceType ("Counted", false);

        auto setup = core().getAudioDeviceSetup();
        setup.inputDeviceName = setup.outputDeviceName = "counted";
        core().setAudioDeviceSetup (setup, false);
    }

    AudioCore& core()      { return dataModule->getAudioCore(); }

    /** Loads the saved empty project with that "BufferSize", not silently; the questions asked. */
    juce::StringArray loadWithBufferSize (const juce::var& bufferSize)
    {
        auto root = readTree (saved);
        root.getChildWithName (ProjectIDs::projectSettings).setProperty ("BufferSize", bufferSize, nullptr);

        AlertAnswerer answerer ({ "No" });
        bool loaded = false;
        project().readFromValueTree (root, false, [&loaded] { loaded = true; });
        EXPECT_TRUE (velmora::test::dispatchMessagesUntil ([&loaded] { return loaded; }, 20000));
        dispatchMessages();
        return answerer.titles;
    }

    juce::File saved { save ("buffer") };
};

TEST_F (ProjectBufferSize, AsksOnlyForASizeTheDeviceOffers)
{
    ASSERT_NE (core().getCurrentAudioDevice(), nullptr);
    ASSERT_EQ (core().getCurrentAudioDevice()->getCurrentBufferSizeSamples(), 256);

    struct Case { juce::var stored; bool asked; };
    const Case cases[] = {
        { 512, true }, { 128, true },
        { 256, false },                                         // the size it runs at
        { 300, false }, { 1, false }, { 0, false }, { -256, false },
        { std::numeric_limits<int>::min(), false }, { std::numeric_limits<int>::max(), false },
        { (juce::int64) 1 << 40, false },
    };

    for (const auto& c : cases)
    {
        const auto asked = loadWithBufferSize (c.stored);
        EXPECT_EQ (asked.contains (question), c.asked) << c.stored.toString() << ": " << asked.joinIntoString (", ");
        EXPECT_EQ (core().getCurrentAudioDevice()->getCurrentBufferSizeSamples(), 256);
    }
}

TEST_F (ProjectBufferSize, WithoutADeviceNothingIsAsked)
{
    core().closeAudioDevice();
    EXPECT_FALSE (loadWithBufferSize (256).contains (question)) << "no device offers any size";
}
