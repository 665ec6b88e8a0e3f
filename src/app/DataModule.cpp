#include "app/DataModule.h"
#include "app/ProjectManager.h"

DataModule::DataModule()
    : projectManager (std::make_unique<ProjectManager> (*this))
{
}

DataModule::~DataModule() = default;
