/*
 * Takes the splash choice and the project file from the command-line text, and puts into words why
 * a path cannot be opened as a project.
 */
#include "app/StartArguments.h"

#include <sys/stat.h>

StartArguments::StartArguments (const juce::String& commandLine)
    : noSplash (commandLine.contains ("splash"))
{
    const auto text = commandLine.removeCharacters ("\"");

    if (text.startsWithChar ('/') || text.startsWithChar ('~'))
        projectFile = juce::File (text);
}

juce::String StartArguments::checkProjectFile (const juce::File& file)
{
    const auto name = "\"" + file.getFullPathName() + "\"";
    struct stat info;

    // stat() follows links: a link to a regular file passes, and one whose target is gone counts
    // as missing.
    if (::stat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return "The project file " + name + " does not exist.";

    if (! S_ISREG (info.st_mode))
        return name + " is not a project file.";

    return {};
}
