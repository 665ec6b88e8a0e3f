#pragma once

#include "app/DataModule.h"
#include "e2e/CommandHandler.h"

/**
    The program's own commands on the end-to-end test connection, reaching into the model through the
    data module: application commands, hardware-input patches of chains, loading projects and plug-ins,
    project facts, processor states and plug-in parameters, set as a plug-in's own editor sets them. A
    command is the handler's when its type contains one of the nine command names (the first of them in order decides); others fall through to the test kit's
    generic commands. Message thread only; keeps no state between commands.
*/
class TestCommandHandler  : public vadozurev::e2e::CommandHandler
{
public:
    explicit TestCommandHandler (DataModule::Ptr dataModule);
    ~TestCommandHandler() override;

    std::optional<vadozurev::e2e::Response> process (const vadozurev::e2e::Command&) override;

    /** "LoadProject": answered once the load has ended, or was refused or cancelled; a load that did
        not happen is answered as a failure. */
    bool processLater (const vadozurev::e2e::Command&, std::function<void (vadozurev::e2e::Response)> answer) override;

private:
    using Command = vadozurev::e2e::Command;
    using Response = vadozurev::e2e::Response;

    Response invokeApplicationCommand (const Command&);
    Response patchChain (const Command&);
    void loadProject (const Command&, std::function<void (Response)> answer);
    Response countMapAssignments (const Command&);
    Response reportProjectName (const Command&);
    Response countPlugins (const Command&);
    Response loadPlugin (const Command&);
    Response switchProcessingState (const Command&);
    Response setPluginParameter (const Command&);
    Response closeDevices (const Command&);

    /** The open project's file name without extension, or "No Project" when it has no file. */
    juce::String getProjectName() const;

    DataModule::Ptr dataModule;

    JUCE_DECLARE_WEAK_REFERENCEABLE (TestCommandHandler)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TestCommandHandler)
};
