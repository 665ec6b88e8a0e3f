/*
 * Holds the one process-wide selector pointer; setCurrent swaps it without deleting the previous
 * one.
 */
#include "processors/ProcessorSelector.h"

namespace
{
    ProcessorSelector* installedSelector = nullptr;
}

ProcessorSelector* ProcessorSelector::getCurrent() noexcept
{
    return installedSelector;
}

void ProcessorSelector::setCurrent (ProcessorSelector* selector) noexcept
{
    installedSelector = selector;
}
