#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace widgettest
{
    /** A command target with one command on Cmd+K, as the program's commands have their keys: it counts
        how often the command ran, so that a test can press the key and see whether it arrived. */
    struct ShortcutProbe  : public juce::ApplicationCommandTarget
    {
        static constexpr juce::CommandID commandId = 0x7001;

        static juce::KeyPress key()                                      { return juce::KeyPress ('k', juce::ModifierKeys::commandModifier, 'k'); }

        juce::ApplicationCommandTarget* getNextCommandTarget() override  { return nullptr; }
        void getAllCommands (juce::Array<juce::CommandID>& ids) override { ids.add (commandId); }

        void getCommandInfo (juce::CommandID, juce::ApplicationCommandInfo& info) override
        {
            info.setInfo ("Probe", "Probe", "Test", 0);
            info.addDefaultKeypress ('k', juce::ModifierKeys::commandModifier);
        }

        bool perform (const InvocationInfo&) override                    { ++performed; return true; }

        int performed = 0;
    };
}
