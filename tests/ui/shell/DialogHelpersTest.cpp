// The program's end takes the dialogs and call-out boxes the framework holds, with what they show,
// before the model they show goes: at once, with no round of the message loop left to close them.

#include <gtest/gtest.h>

#include "app/DispatchMessages.h"
#include "ui/shell/DialogHelpers.h"

using namespace velmora::test;

namespace
{
    /** Content that says when it goes. */
    struct Watched  : public juce::Component
    {
        explicit Watched (bool& g) : gone (g)   { gone = false; setSize (100, 60); }
        ~Watched() override                     { gone = true; }

        bool& gone;
    };
}

TEST (DialogHelpers, TheEndOfTheLoopDeletesOpenDialogsAndCallOutBoxesAtOnce)
{
    bool dialogGone = false, firstBoxGone = false, secondBoxGone = false;
    auto* dialog = launchDialogAsync ("Settings", std::make_unique<Watched> (dialogGone));
    ASSERT_NE (dialog, nullptr);
    juce::Component::SafePointer<juce::CallOutBox> first (&juce::CallOutBox::launchAsynchronously (std::make_unique<Watched> (firstBoxGone), { 100, 100, 20, 20 }, nullptr));
    // One opened after the quit began: the first closing only asked it to close.
    closeFrameworkOwnedWindows();
    juce::Component::SafePointer<juce::CallOutBox> second (&juce::CallOutBox::launchAsynchronously (std::make_unique<Watched> (secondBoxGone), { 100, 100, 20, 20 }, nullptr));
    EXPECT_FALSE (secondBoxGone);

    deleteFrameworkOwnedWindows();
    EXPECT_TRUE (dialogGone);
    EXPECT_TRUE (firstBoxGone);
    EXPECT_TRUE (secondBoxGone);
    EXPECT_EQ (first.getComponent(), nullptr);
    EXPECT_EQ (second.getComponent(), nullptr);
    EXPECT_EQ (juce::Component::getNumCurrentlyModalComponents(), 0);

    // A call-out opened afterwards opens and closes as before.
    bool laterGone = false;
    auto& later = juce::CallOutBox::launchAsynchronously (std::make_unique<Watched> (laterGone), { 100, 100, 20, 20 }, nullptr);
    EXPECT_TRUE (later.isCurrentlyModal());
    later.dismiss();
    EXPECT_TRUE (dispatchMessagesUntil ([&] { return laterGone; }, 20000));
}
