#include "app/ApiController.h"

ApiController::ApiController (DataModule::Ptr dm)
    : dataModule (std::move (dm))
{
    jassert (dataModule != nullptr);
}

ApiController::~ApiController() = default;
