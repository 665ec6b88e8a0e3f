#pragma once

#include <juce_core/juce_core.h>

/**
    What the program's arguments ask for, at start-up and from a second start.

    Each argument counts on its own: an argument that holds the word "splash" (case-sensitive, also inside
    a longer word or a path) suppresses the splash screen, options start with "-", and the project is the
    first argument that starts with "/" or "~" (enclosing double quotes removed). A path that holds an
    option's text is still only a path.
*/
class StartArguments
{
public:
    explicit StartArguments (const juce::StringArray& arguments);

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
