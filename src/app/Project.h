#pragma once

#include "app/ProjectLoadLogger.h"

#include <juce_data_structures/juce_data_structures.h>

class DataModule;

/**
    The open project: the few values that belong to the project itself, and the conversion of every
    manager's state into one project tree (writeToValueTree) and back (readFromValueTree), plus the
    reset to an empty project (initEmptyProject). Exactly one exists, held by the project manager for
    the whole run; opening a project replaces the managers' contents, never the managers.

    The tree's root has five properties and always fourteen sections in a fixed order; sections of
    subsystems are written and read by their managers. Message thread only.
*/
class Project
{
public:
    enum LoadState
    {
        idle = 0,
        loading = 1,
        resetting = 2
    };

    explicit Project (DataModule&);
    virtual ~Project();

    //==============================================================================
    /** What a tree is written for. A tree for a fingerprint (ProjectFingerprint) holds the stored
        global snapshots' entries as digests, the last state without the chains' and plug-ins'
        settings (which their own sections hold), and the audio device as the user chose it rather
        than as it plays now: a device that went and came back, or whose JACK ports were connected
        elsewhere, is no edit. */
    enum class TreePurpose { file, fingerprint };

    /** Adds the project's root properties and its fourteen sections to the root, whose type and
        "isTemplate" the caller has set. Changes nothing. */
    void writeToValueTree (juce::ValueTree& root, TreePurpose = TreePurpose::file);

    /** Loads a project tree into the managers, which the caller has reset to an empty project. Each
        risky step is recorded in "ProjectLoad.xml" first, so that a load that crashed can skip it next
        time. silent suppresses the questions of the buffer size and the audio device; whether to skip
        a step that crashed is asked unless the setting "silentProjectLoad" is on, which a backup sets
        before it loads a mirrored project. The questions are asked without waiting: the load goes
        on in their answers and counts as loading until onLoaded, which a silent load calls before it
        returns. */
    void readFromValueTree (const juce::ValueTree& root, bool silent, std::function<void()> onLoaded = nullptr);

    /** Empties every manager: no plug-ins, chains, snapshots, cue lists or controllers, one view set,
        default transport and the default MIDI devices. The audio engine is left stopped. */
    void initEmptyProject();

    /** Closes the plug-in windows of the current view set: a close does so a round of the message
        loop before initEmptyProject deletes the plug-ins, whose editors' callbacks may be due in the
        round that closes them. */
    void closePluginWindows();

    //==============================================================================
    /** The project's own values; read and written directly by the project manager, the processors
        and the redundancy link. */
    int loadState = idle;
    bool changed = false;
    bool fixGainBug = false;
    juce::File file;
    bool useSIPmode = false;
    juce::String description;

    ProjectLoadLogger& getLoadLogger() noexcept             { return loadLogger; }

    /** Set by the project manager: a progress text to show, and the load's start (false) and end (true). */
    std::function<void (const juce::String&)> progressCallback;
    std::function<void (bool)> loadStateCallback;

    /** The default of "fixGainBug" for a file written by that application version. */
    static bool fixGainBugDefaultFor (const juce::String& appVersion);

private:
    //==============================================================================
    void writeProjectSettings (juce::ValueTree& root);
    void writePluginsAndChains (juce::ValueTree& root, TreePurpose);
    void writeWindowManager (juce::ValueTree& root);
    void writeTempoAndSync (juce::ValueTree& root);
    void writeGlobalSnapshots (juce::ValueTree& root, TreePurpose);

    /** The device setup as last chosen, the channels' labels, virtual channels and required counts,
        offline mode and the MIDI devices: what of the hardware section only the user changes. */
    void writeChosenAudioDevice (juce::ValueTree& hardware);
    void writeCueLists (juce::ValueTree& root);
    void writeGlobalOscController (juce::ValueTree& root);
    void writeHardwareControllers (juce::ValueTree& root);
    void writeWireView (juce::ValueTree& root);
    void writeWorkspaces (juce::ValueTree& root);

    /** The steps that may ask: each calls then when it has ended, at once when it asks nothing. */
    void readAudioMidiHardware (const juce::ValueTree& root, bool silent, std::function<void()> then);
    void readProjectSettings (const juce::ValueTree& root, bool silent, std::function<void()> then);
    /** The steps after the questions, to the load's end. */
    void readTheRest (const juce::ValueTree& root);
    void readPluginsAndChains (const juce::ValueTree& root);
    void readWindowManager (const juce::ValueTree& root);
    void readTempoAndSync (const juce::ValueTree& root);
    void readGlobalSnapshots (const juce::ValueTree& root);
    void readGlobalOscController (const juce::ValueTree& root);
    void readCueLists (const juce::ValueTree& root);
    void readHardwareControllers (const juce::ValueTree& root);
    void readWireView (const juce::ValueTree& root);
    void readWorkspaces (const juce::ValueTree& root);
    void recallLastState (const juce::ValueTree& root);

    void setLoadingFlag (bool isLoading);
    void setWindowEnabled (bool shouldBeEnabled);
    int getCurrentBufferSize();

    DataModule& dataModule;
    ProjectLoadLogger loadLogger;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Project)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Project)
};
