#pragma once

#include "app/AppGlobals.h"
#include "app/ProjectFixture.h"
#include "ui/shell/UiComponent.h"

namespace velmora::test
{
    /** The main component with the global command manager, as the program registers its commands: the
        main component is the manager's first command target. */
    struct MainComponentFixture  : public ProjectFixture
    {
        MainComponentFixture()
        {
            commandManager = &commands;
            main = std::make_unique<UiComponent> (dataModule);
            commands.setFirstCommandTarget (main.get());
        }

        ~MainComponentFixture() override
        {
            commands.setFirstCommandTarget (nullptr);
            main.reset();
            commandManager = nullptr;
        }

        juce::ApplicationCommandManager commands;
        std::unique_ptr<UiComponent> main;
    };
}
