#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

/** Opens a properties file of the given name in the per-user folder, in the same form as
    "settings.xml" (XML, saved 3000 ms after a change). The caller owns it; deleting it writes
    pending changes. */
std::unique_ptr<juce::PropertiesFile> openAppSupportPropertiesFile (const juce::String& fileName);
