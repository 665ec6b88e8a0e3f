#include "app/TestCommandHandler.h"

TestCommandHandler::TestCommandHandler (DataModule::Ptr dm)
    : dataModule (std::move (dm))
{
}

TestCommandHandler::~TestCommandHandler() = default;

std::optional<vadozurev::e2e::Response> TestCommandHandler::process (const vadozurev::e2e::Command&)
{
    return std::nullopt;
}
