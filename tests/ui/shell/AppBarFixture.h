#pragma once

#include "app/ApiController.h"
#include "app/ProjectFixture.h"
#include "ui/shell/AppBar.h"
#include "WidgetWindow.h"

namespace velmora::test
{
    /** The program's command manager and API facade, published as the main window does while the test
        runs; the view-mode, snapshot, tap and controller commands are known to it and recorded when
        invoked, the view modes switching the main component's centre view and ticking the current one. */
    struct AppBarCommands  : public juce::ApplicationCommandTarget
    {
        explicit AppBarCommands (DataModule::Ptr dataModule)
            : api (std::move (dataModule))
        {
            commandManager = &commands;
            apiController = &api;
            commands.setFirstCommandTarget (this);
        }

        ~AppBarCommands() override
        {
            commands.setFirstCommandTarget (nullptr);
            commandManager = nullptr;
            apiController = nullptr;
        }

        /** Registers the commands; called once the main component, which they act on, exists. */
        void registerFor (UiComponent& mainComponent)
        {
            main = &mainComponent;
            commands.registerAllCommandsForTarget (this);
            deliverPendingMessages();
        }

        juce::ApplicationCommandTarget* getNextCommandTarget() override   { return nullptr; }

        void getAllCommands (juce::Array<juce::CommandID>& ids) override
        {
            ids.addArray ({ UiComponent::viewChains, UiComponent::viewLiveCueList, UiComponent::viewPatchGrid,
                            UiComponent::viewWire, UiComponent::tempoTap, UiComponent::addNewGlobalSnapshot,
                            UiComponent::updateActiveGlobalSnapshot, UiComponent::mapControllers });
        }

        void getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info) override
        {
            info.setInfo ("Command " + juce::String::toHexString (id), "Description of " + juce::String::toHexString (id), "Test", 0);

            if (const auto mode = viewModeOf (id); mode != 0)
                info.setTicked (main != nullptr && main->getViewMode() == mode);
        }

        bool perform (const InvocationInfo& invocation) override
        {
            performed.add (invocation.commandID);

            if (const auto mode = viewModeOf (invocation.commandID); mode != 0)
            {
                main->setViewMode (mode);
                commands.commandStatusChanged();
            }

            return true;
        }

        static int viewModeOf (juce::CommandID id)
        {
            return juce::isPositiveAndBelow (id - UiComponent::viewChains, 4) ? (int) (id - UiComponent::viewChains) + 1 : 0;
        }

        juce::ApplicationCommandManager commands;
        ApiController api;
        UiComponent* main = nullptr;
        juce::Array<juce::CommandID> performed;
    };

    /** A data module with the main component and its app bar, and the program's commands. */
    struct AppBarFixture  : public ProjectFixture
    {
        AppBarFixture()
        {
            globals.registerFor (*main);
            dispatchMessages();
        }

        AppBar& bar()   { return main->getAppBar(); }

        AppBarCommands globals { dataModule };
        std::unique_ptr<UiComponent> main { std::make_unique<UiComponent> (dataModule) };
    };
}
