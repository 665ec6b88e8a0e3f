// The processor controls that reach the user interface: a plug-in's window control and the select
// control, driven as a controller assignment drives them.

#include "ui/plugins/PluginWindowFixture.h"

#include "controllers/ControllerTransformOptions.h"

namespace processortest
{
    class ProcessorWindowControlsTest  : public viewsettest::PluginWindowFixture
    {
    protected:
        bool isWindowOpen (juce::uint32 uid)
        {
            auto* item = current().findItem (uid);
            return item != nullptr && item->hasWindow();
        }
    };

    // 0x3020 shows and hides the plug-in's window in the current view set: a plain control by its
    // value, a toggle on the press only, a reversed control the other way round.
    TEST_F (ProcessorWindowControlsTest, WindowControlShowsAndHidesThePluginWindow)
    {
        auto plugin = addPlugin ("Reverb");
        const auto uid = plugin->getUid();

        struct Step { const char* what; bool toggle; bool reverse; float value; bool openAfter; };

        const Step steps[] =
        {
            { "plain on",           false, false, 1.0f, true },
            { "plain on again",     false, false, 1.0f, true },
            { "plain off",          false, false, 0.0f, false },
            { "toggle press",       true,  false, 1.0f, true },
            { "toggle release",     true,  false, 0.0f, true },
            { "toggle press again", true,  false, 1.0f, false },
            { "reversed off",       false, true,  0.0f, true },
            { "reversed on",        false, true,  1.0f, false },
        };

        for (const auto& step : steps)
        {
            ControllerTransformOptions options;
            options.Toggle = step.toggle;
            options.Reverse = step.reverse;

            EXPECT_TRUE (plugin->setParameterFromController (PluginContainer::showPluginEditorControl, options, nullptr, step.value))
                << step.what;
            EXPECT_EQ (isWindowOpen (uid), step.openAfter) << step.what;
        }
    }

    // 0x3007 makes the processor the only selected one, whatever the value; plug-ins and chains alike.
    TEST_F (ProcessorWindowControlsTest, SelectControlSelectsTheProcessorAlone)
    {
        auto first = addPlugin ("First");
        auto second = addPlugin ("Second");
        auto chain = processors().getChainManager().addChain ("Chain", false, {}, false, nullptr);
        ASSERT_NE (chain, nullptr);

        const std::pair<VmProcessorBase*, float> presses[] = { { first.get(), 1.0f }, { second.get(), 0.0f }, { chain.get(), 0.5f } };

        for (const auto& [processor, value] : presses)
        {
            ControllerTransformOptions options;
            EXPECT_TRUE (processor->setParameterFromController (VmProcessorBase::selectControl, options, nullptr, value));
            ASSERT_EQ (windows().getSelection().getNumSelected(), 1) << processor->getName();
            EXPECT_EQ (windows().getSelection().getSelectedItem (0), processor->getUid()) << processor->getName();
        }

        processors().getChainManager().removeChain (chain);
    }

    // The selection lives in the window manager: once that is gone the control still answers, and
    // selects nothing.
    TEST_F (ProcessorWindowControlsTest, SelectControlWithoutTheWindowsSelectsNothing)
    {
        auto plugin = addPlugin ("Lone");
        main.reset();

        ControllerTransformOptions options;
        EXPECT_TRUE (plugin->setParameterFromController (VmProcessorBase::selectControl, options, nullptr, 1.0f));
        velmora::test::dispatchMessages();
        EXPECT_FALSE (plugin->isSelected());
    }
}
