#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/**
    Makes the LV2 format so that a broken bundle in the user's "~/.lv2" costs only that bundle.

    The format reads the manifest of every bundle in its folders the moment it is made, in this
    process, and the folders are fixed: the user's "~/.lv2", found through HOME, and the system's.
    Each bundle of the user's folder is checked first (Lv2BundleCheck). When all pass, the format is
    made as it is. When one fails, the format is made while HOME names a private folder, for that
    moment only, whose ".lv2" holds links to the bundles that passed; the library keeps reading the
    bundles through those links, so the folder lives as long as this object. The system's folders are
    written by the administrator and read as they are.

    @code
    Lv2UserBundles userBundles;
    formatManager.addFormat (userBundles.createFormat().release());

    for (auto& bundle : userBundles.getRefusedBundles())
        tellTheUser (bundle);
    @endcode

    Message thread (or the only thread), before any other thread reads HOME.
*/
class Lv2UserBundles
{
public:
    /** Checks the bundles of the user's folder. */
    Lv2UserBundles();

    /** Removes the private folder; every format made here must be gone by then. */
    ~Lv2UserBundles();

    std::unique_ptr<juce::AudioPluginFormat> createFormat();

    /** The bundle folders left out, each with what is wrong with it. */
    struct Refused
    {
        juce::File bundle;
        juce::String problem;
    };

    const std::vector<Refused>& getRefusedBundles() const noexcept     { return refused; }

    /** The format's folders for a search of all its plug-ins (which reads every manifest again), with
        the user's folder replaced by the private one when bundles were left out. */
    juce::FileSearchPath getSearchPath (const juce::FileSearchPath& formatsFolders) const;

    /** "~/.lv2". */
    static juce::File getUserFolder();

private:
    bool buildPrivateHome();

    std::vector<Refused> refused;
    juce::Array<juce::File> passed;
    juce::File privateHome;

    JUCE_DECLARE_NON_COPYABLE (Lv2UserBundles)
};
