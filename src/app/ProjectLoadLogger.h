#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/**
    Makes project loading crash-safe. Before each risky step of a load (a plug-in being created, the
    audio device being opened) the step's name is written to "ProjectLoad.xml" in the per-user folder;
    the file is deleted when the load ends. A file that survives names the step during which an earlier
    load died, and the next load offers to skip that step.

    It also keeps the plug-ins that the last load had to replace by placeholders. Message thread only.

    @code
    logger.beginLoad();
    logger.askAboutLastAction ([] (const juce::String&) { return true; }, [] {});
    logger.logAction ("plugin Reverb");
    if (! logger.shouldSkip ("plugin Reverb"))
        createThePlugin();
    logger.endLoad();
    @endcode
*/
class ProjectLoadLogger
{
public:
    /** One plug-in that a load replaced by a placeholder. */
    struct MissingPluginInfo
    {
        juce::PluginDescription description;
        juce::String chainName;         // empty for a plug-in outside chains
        juce::int32 typeKnown = 0;      // 1: a known type matched but could not be created; 0: none matched
        juce::uint32 pluginUid = 0;     // the placeholder's processor id
    };

    ProjectLoadLogger();
    virtual ~ProjectLoadLogger();

    //==============================================================================
    /** Starts a load: reads the step an earlier load left behind and forgets the last load's missing
        plug-ins. */
    void beginLoad();

    /** Asks whether to skip the step an earlier load died in, when this load will come to it
        (willReach) and the setting "silentProjectLoad" is off; then calls
        onAnswered, at once when nothing is asked. The answer is kept for shouldSkip. */
    void askAboutLastAction (const std::function<bool (const juce::String& step)>& willReach, std::function<void()> onAnswered);

    /** Records the step about to be attempted; does nothing outside a load. */
    void logAction (const juce::String& step);

    /** True when the step is the one an earlier load died in and the user (or the setting
        "silentProjectLoad") chose to skip it. Asks nothing. */
    bool shouldSkip (const juce::String& step);

    /** Ends the load and deletes "ProjectLoad.xml". */
    void endLoad();

    bool isLoading() const noexcept                         { return loading; }
    const juce::String& getLastAction() const noexcept      { return lastAction; }

    //==============================================================================
    bool hasMissingPlugins() const noexcept                 { return ! missingPlugins.isEmpty(); }
    juce::Array<MissingPluginInfo> getMissingPlugins() const { return missingPlugins; }
    void addMissingPlugin (const MissingPluginInfo& info)   { missingPlugins.add (info); }

    /** Removes every entry of the placeholder with that id. */
    void removeMissingPlugin (juce::uint32 uid);

    /** "ProjectLoad.xml" in the per-user folder. */
    static juce::File getLogFile();

private:
    /** The setting "silentProjectLoad": skipped without asking. */
    bool isSilent() const;

    bool loading = false;
    juce::String lastAction;
    bool skipChosen = false;
    juce::Array<MissingPluginInfo> missingPlugins;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ProjectLoadLogger)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProjectLoadLogger)
};
