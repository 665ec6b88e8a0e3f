/*
 * Sorts the user's bundles into passed and refused once, in the constructor, and then picks how
 * the format is made. With nothing refused, createFormat and getSearchPath leave the usual folders
 * alone. Otherwise createFormat builds the private folder when there is none yet and getSearchPath
 * points to it, so createFormat must come first: until then the user's folder is simply dropped
 * from the path.
 */
#include "processors/Lv2UserBundles.h"
#include "processors/Lv2BundleCheck.h"

#include <cstdlib>
#include <unistd.h>
#include <optional>
#include <string>

namespace
{
    /** HOME set to another folder while it lives, and set back after. */
    class ScopedHome
    {
    public:
        explicit ScopedHome (const juce::File& folder)
        {
            // The value is copied, as setenv may invalidate the pointer from getenv; an empty
            // optional means HOME was unset, which differs from set but empty.
            if (const auto* home = std::getenv ("HOME"))
                previous = home;

            ::setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
        }

        ~ScopedHome()
        {
            if (previous.has_value())
                ::setenv ("HOME", previous->c_str(), 1);
            else
                ::unsetenv ("HOME");
        }

    private:
        std::optional<std::string> previous;
    };
}

Lv2UserBundles::Lv2UserBundles()
{
    const auto folder = getUserFolder();

    if (! folder.isDirectory())
        return;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findDirectories))
    {
        const auto& bundle = entry.getFile();

        if (auto problem = Lv2BundleCheck::check (bundle); problem.isNotEmpty())
            refused.push_back ({ bundle, problem });
        else
            passed.add (bundle);
    }
}

Lv2UserBundles::~Lv2UserBundles()
{
    // Links are not followed, so this removes the links and leaves the user's bundles untouched.
    if (privateHome != juce::File())
        privateHome.deleteRecursively (false);
}

juce::FileSearchPath Lv2UserBundles::getSearchPath (const juce::FileSearchPath& formatsFolders) const
{
    if (refused.empty())
        return formatsFolders;

    juce::FileSearchPath path;

    for (int i = 0; i < formatsFolders.getNumPaths(); ++i)
    {
        if (formatsFolders[i] != getUserFolder())
            path.add (formatsFolders[i]);
        else if (privateHome != juce::File())
            path.add (privateHome.getChildFile (".lv2"));
    }

    return path;
}

juce::File Lv2UserBundles::getUserFolder()
{
    return juce::File ("~/.lv2");
}

std::unique_ptr<juce::AudioPluginFormat> Lv2UserBundles::createFormat()
{
    if (refused.empty())
        return std::make_unique<juce::LV2PluginFormat>();

    for (const auto& r : refused)
        juce::Logger::writeToLog ("LV2: the bundle " + r.bundle.getFullPathName().quoted() + " is left out: " + r.problem);

    // Without the private folder the user's bundles are left out altogether rather than read unchecked.
    if (privateHome == juce::File() && ! buildPrivateHome())
        juce::Logger::writeToLog ("LV2: no private folder for the bundles that passed; the user's bundles are left out");

    const ScopedHome home (privateHome != juce::File() ? privateHome : juce::File ("/nonexistent"));
    // The return value is built before the local home is destroyed, so the format's constructor
    // still sees the replaced HOME.
    return std::make_unique<juce::LV2PluginFormat>();
}

bool Lv2UserBundles::buildPrivateHome()
{
    // Made by mkdtemp: a new folder of this user's alone, which nobody can have put in its place.
    auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                       .getChildFile ("velmora-lv2-home-XXXXXX").getFullPathName().toStdString();

    // mkdtemp replaces the X's in pattern itself, so pattern then holds the real path.
    if (::mkdtemp (pattern.data()) == nullptr)
        return false;

    // Stored before the steps that can still fail, so the destructor removes the folder in those
    // cases too.
    privateHome = juce::File (pattern);
    const auto links = privateHome.getChildFile (".lv2");

    if (! links.createDirectory())
        return false;

    for (const auto& bundle : passed)
        if (! bundle.createSymbolicLink (links.getChildFile (bundle.getFileName()), false))
            return false;

    return true;
}
