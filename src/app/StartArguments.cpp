#include "app/StartArguments.h"

#include <sys/stat.h>

StartArguments::StartArguments (const juce::StringArray& arguments)
{
    for (auto& argument : arguments)
    {
        auto path = argument.unquoted();
        const auto isPath = path.startsWithChar ('/') || path.startsWithChar ('~');

        // The word anywhere counts: "nosplash" and a path holding it too.
        noSplash = noSplash || argument.contains ("splash");

        if (projectFile == juce::File() && isPath)
            projectFile = juce::File (path);
    }
}

juce::String StartArguments::checkProjectFile (const juce::File& file)
{
    const auto name = "\"" + file.getFullPathName() + "\"";
    struct stat info;

    if (::stat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return "The project file " + name + " does not exist.";

    if (! S_ISREG (info.st_mode))
        return name + " is not a project file.";

    return {};
}
