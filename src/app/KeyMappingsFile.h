#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    "KeyCommands.xml" in the per-user folder: the user's key mappings of the application commands, kept as
    differences from the default keys the command targets declare ("KEYMAPPINGS" with basedOnDefaults="1",
    a "MAPPING" per added key and an "UNMAPPING" per removed default key). Storing only differences lets a
    command whose default key changes in a later version keep the user's own changes. Message thread only.
*/
class KeyMappingsFile
{
public:
    /** "KeyCommands.xml" in the per-user folder (the folder is created when missing). */
    static juce::File getFile();

    /** Resets the mappings to the defaults and applies the stored differences. Keys of commands that are
        not registered yet are dropped, so this runs once every command target has registered. A missing
        file, or one that holds nothing, leaves the defaults; a damaged one is set aside and reported, and
        leaves the defaults too. */
    static void restore (juce::KeyPressMappingSet&);

    /** Writes the differences of the mappings from their defaults, replacing any earlier file. A failure
        comes back with a text for the user. */
    static juce::Result save (const juce::KeyPressMappingSet&);
};
