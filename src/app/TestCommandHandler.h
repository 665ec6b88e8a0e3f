#pragma once

#include "app/DataModule.h"
#include "e2e/CommandHandler.h"

/**
    The program's own commands on the end-to-end test connection, reaching into the model through the
    data module. Commands it does not know fall through to the test kit's generic ones.
*/
class TestCommandHandler  : public vadozurev::e2e::CommandHandler
{
public:
    explicit TestCommandHandler (DataModule::Ptr dataModule);
    ~TestCommandHandler() override;

    std::optional<vadozurev::e2e::Response> process (const vadozurev::e2e::Command&) override;

private:
    DataModule::Ptr dataModule;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TestCommandHandler)
};
