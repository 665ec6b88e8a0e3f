#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** Opens "settings.xml" in the per-user folder with the options every reader of it shares: XML, key
    names case-sensitive, saved 3000 ms after a change, no inter-process lock. A file that cannot be read
    starts empty. Saving writes a temporary file beside it and renames it over the old one, so a crash
    during a save never leaves half a file.
*/
std::unique_ptr<juce::PropertiesFile> openSettingsFile();

/** The options above, for files that keep the same format elsewhere in the per-user folder. */
juce::PropertiesFile::Options getSettingsFileOptions();
