#pragma once

#include "app/SettingsFile.h"

#include <memory>

/** Opens a properties file of the given name in the per-user folder, in the same form as
    "settings.xml" (XML, saved 3000 ms after a change). The caller owns it; deleting it writes
    pending changes. A damaged file is set aside and reported (see SettingsFile). */
std::unique_ptr<SettingsFile> openAppSupportPropertiesFile (const juce::String& fileName);
