#pragma once

#include <juce_core/juce_core.h>

/** The per-user folder, ~/.config/tarnwick/Velmora 2/, that holds every per-user file of the program. */
juce::File getAppSupportFolder();

/** The file of the given name inside the per-user folder. The file's parent folder is created when it is
    missing (a failure is ignored: the caller's own read or write then fails); the file itself is neither
    created nor tested. A name that begins with "/" is fine: the doubled separator reads as one.
*/
juce::File getAppSupportFile (const juce::String& name);
