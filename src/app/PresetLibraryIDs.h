#pragma once

#include <juce_core/juce_core.h>

/** Names of the library of plug-in programs and preset files that the preset finder builds and the preset
    editor shows. Each unit that includes this holds its own copy.
*/
namespace PresetLibraryIDs
{
    static const juce::Identifier libraryData ("LibraryData");
    static const juce::Identifier programs ("Programs");
    static const juce::Identifier program ("Program");
    static const juce::Identifier presetFiles ("PresetFiles");
    static const juce::Identifier filePath ("FilePath");
    static const juce::Identifier programName ("ProgramName");
    static const juce::Identifier programNumber ("ProgramNumber");
    static const juce::Identifier dataType ("DataType");

    // The values of dataType.
    static const juce::String programDataType ("Program");
    static const juce::String fileDataType ("File");
}
