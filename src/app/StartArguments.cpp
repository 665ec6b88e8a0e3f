#include "app/StartArguments.h"

#include <sys/stat.h>
#include <unistd.h>

StartArguments::StartArguments (const juce::StringArray& arguments)
{
    for (auto& argument : arguments)
    {
        noSplash = noSplash || argument == "splash";

        auto path = argument.unquoted();

        if (projectFile == juce::File() && (path.startsWithChar ('/') || path.startsWithChar ('~')))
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

    if (::access (file.getFullPathName().toRawUTF8(), R_OK) != 0)
        return "The project file " + name + " cannot be read.";

    return {};
}
