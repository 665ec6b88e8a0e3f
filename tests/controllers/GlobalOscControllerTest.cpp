#include <gtest/gtest.h>

#include "controllers/GlobalOscController.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
    /** A command target with commands given as (id, short name, category). */
    struct CommandsTarget  : public juce::ApplicationCommandTarget
    {
        struct Command
        {
            juce::CommandID id;
            const char* shortName;
            const char* category;
        };

        explicit CommandsTarget (std::vector<Command> c) : commands (std::move (c)) {}

        juce::ApplicationCommandTarget* getNextCommandTarget() override  { return nullptr; }
        bool perform (const InvocationInfo&) override                    { return false; }

        void getAllCommands (juce::Array<juce::CommandID>& ids) override
        {
            for (auto& c : commands)
                ids.add (c.id);
        }

        void getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info) override
        {
            for (auto& c : commands)
                if (c.id == id)
                    info.setInfo (c.shortName, {}, c.category, 0);
        }

        std::vector<Command> commands;
    };
}

TEST (GlobalOscController, CommandAddressesFollowTheCommandManagersOrder)
{
    CommandsTarget window ({ { 0x200, "Tempo Tap", "Transport & Tempo" },
                             { 0x201, "Start / Stop Transport", "Transport & Tempo" } });
    CommandsTarget main ({ { 0x100010, "New Project", "Project" },
                           { 0x100017, "Save As Template", "Project" },
                           { 0x300, "Don't Panic: All/Notes Off", "Midi 'n' Clock" } });

    juce::ApplicationCommandManager manager;
    EXPECT_TRUE (GlobalOscController::createOscCommandAddresses (manager).isEmpty());

    manager.registerAllCommandsForTarget (&window);
    manager.registerAllCommandsForTarget (&main);

    // Spaces go from both parts and slashes from the name; case, "&", "'" and ":" stay.
    EXPECT_EQ (GlobalOscController::createOscCommandAddresses (manager),
               juce::StringArray ({ "/Command/Transport&Tempo/TempoTap",
                                    "/Command/Transport&Tempo/StartStopTransport",
                                    "/Command/Project/NewProject",
                                    "/Command/Project/SaveAsTemplate",
                                    "/Command/Midi'n'Clock/Don'tPanic:AllNotesOff" }));
}
