#include "redundancy/RedundancyModule.h"
#include "app/AppGlobals.h"
#include "app/SettingsKeys.h"

namespace
{
    void storeAndSave (const juce::String& key, const juce::var& value)
    {
        if (appSettings == nullptr)
            return;

        appSettings->setValue (key, value);
        appSettings->saveIfNeeded();
    }
}

RedundancyModule::RedundancyModule() = default;
RedundancyModule::~RedundancyModule() = default;

void RedundancyModule::setEnabled (bool shouldBeEnabled)
{
    enabled = shouldBeEnabled;
    storeAndSave (SettingsKeys::red_enable, shouldBeEnabled);
}

void RedundancyModule::setRole (int newRole)
{
    jassert (newRole >= standalone && newRole <= backup);
    role = newRole;
    storeAndSave (SettingsKeys::red_role, newRole);
}
