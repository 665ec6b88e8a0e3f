#pragma once

#include <juce_core/juce_core.h>

/**
    What the program's command-line text asks for, at start-up and from a second start.

    The text is read whole, never split into arguments: the word "splash" anywhere in it (case-sensitive,
    also inside a longer word or a path) suppresses the splash screen. With every double quote removed, a
    text that starts with "/" or "~" names a project file with the whole rest of it, blanks included; any
    other text, an option or the word "splash" first, names none.
*/
class StartArguments
{
public:
    explicit StartArguments (const juce::String& commandLine);

    bool suppressesSplashScreen() const noexcept    { return noSplash; }

    /** The project file named, or an empty file when none is named. */
    const juce::File& getProjectFile() const noexcept { return projectFile; }

    /** Why the file is not one to open as a project, in words; empty for a regular file (the project
        manager tells why one that cannot be read was not loaded). A folder, a pipe or a device is
        refused without being opened, as opening a pipe could wait for ever.
    */
    static juce::String checkProjectFile (const juce::File& file);

private:
    juce::File projectFile;
    bool noSplash = false;
};
