#pragma once

#include "app/DataModule.h"

/**
    The one process-wide facade through which code without another path to the model reaches the data
    module and its managers. Message thread only; code that may run during shut-down tests the global
    `apiController` pointer for null first.
*/
class ApiController
{
public:
    explicit ApiController (DataModule::Ptr dataModule);
    virtual ~ApiController();

    DataModule& getDataModule() const noexcept { return *dataModule; }

private:
    DataModule::Ptr dataModule;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ApiController)
};
