#include "processors/LibraryController.h"

LibraryController::LibraryController() = default;
LibraryController::~LibraryController() = default;

void LibraryController::processorAdded (std::shared_ptr<VmProcessorBase>)
{
}
