// The buffer-size question of a project load: asked whenever the saved size differs from the current one.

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
    const juce::String refused ("Can't set buffer size");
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

    /** Loads the saved empty project with that "BufferSize", giving these answers; the boxes answered. */
    juce::StringArray loadWithBufferSize (const juce::var& bufferSize, juce::StringArray answers = { "No" }, bool silent = false)
    {
        auto root = readTree (saved);
        root.getChildWithName (ProjectIDs::projectSettings).setProperty ("BufferSize", bufferSize, nullptr);

        AlertAnswerer answerer (answers);
        bool loaded = false;
        project().readFromValueTree (root, silent, [&loaded] { loaded = true; });
        EXPECT_TRUE (velmora::test::dispatchMessagesUntil ([&loaded] { return loaded; }, 20000));
        EXPECT_TRUE (awaitBoxesClosed());
        return answerer.titlesAfterNextLook();
    }

    int deviceSize()        { return core().getCurrentAudioDevice()->getCurrentBufferSizeSamples(); }

    juce::File saved { save ("buffer") };
};

TEST_F (ProjectBufferSize, AskedWheneverTheSavedSizeDiffersAndTheLoadIsNotSilent)
{
    ASSERT_NE (core().getCurrentAudioDevice(), nullptr);
    ASSERT_EQ (deviceSize(), 256);

    // Also for a size the device does not offer (another device's, a damaged file's): "No" keeps the size.
    struct Case { juce::var stored; bool asked; };
    const Case cases[] = {
        { 512, true }, { 128, true },
        { 256, false },                                         // the size it runs at
        { 300, true }, { 1, true }, { 0, true }, { -256, true },
        { std::numeric_limits<int>::min(), true }, { std::numeric_limits<int>::max(), true },
        { (juce::int64) 1 << 40, true },
    };

    for (const auto& c : cases)
    {
        const auto asked = loadWithBufferSize (c.stored);
        EXPECT_EQ (asked, c.asked ? juce::StringArray (question) : juce::StringArray()) << c.stored.toString();
        EXPECT_EQ (deviceSize(), 256) << c.stored.toString();
    }

    EXPECT_EQ (loadWithBufferSize (512, { "Yes" }, true), juce::StringArray()) << "a silent load asks nothing";
    EXPECT_EQ (deviceSize(), 256);
}

// "Yes" sets a size the device offers; one it cannot take is refused with a message, and the device
// keeps the size it had (the framework would have moved it to its default size).
TEST_F (ProjectBufferSize, YesSetsTheSavedSizeOrSaysItCannotAndLeavesTheDeviceAsItWas)
{
    struct Case { juce::var stored; juce::StringArray boxes; int sizeAfter; };
    const Case cases[] = {
        { 128, juce::StringArray (question), 128 },
        { 300, juce::StringArray (question, refused), 512 },
        { 0,   juce::StringArray (question, refused), 512 },
        { -256, juce::StringArray (question, refused), 512 },
    };

    for (const auto& c : cases)
    {
        ASSERT_TRUE (core().setBufferSize (512));
        EXPECT_EQ (loadWithBufferSize (c.stored, { "Yes", "OK" }), c.boxes) << c.stored.toString();
        EXPECT_EQ (deviceSize(), c.sizeAfter) << c.stored.toString();
    }
}

// Without a device the current size counts as 512: another size is asked for, and "Yes" cannot set it.
TEST_F (ProjectBufferSize, WithoutADeviceTheQuestionIsAskedAndTheSizeCannotBeSet)
{
    core().closeAudioDevice();
    EXPECT_EQ (loadWithBufferSize (256, { "Yes", "OK" }), juce::StringArray (question, refused));
    EXPECT_EQ (loadWithBufferSize (512, { "Yes", "OK" }), juce::StringArray()) << "the size without a device";
    EXPECT_EQ (core().getCurrentAudioDevice(), nullptr);
}
