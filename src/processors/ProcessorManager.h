#pragma once

#include "processors/ChainManager.h"
#include "processors/ProcessorAddRemoveListener.h"
#include "processors/ProcessorSelectionListener.h"

#include <juce_audio_processors/juce_audio_processors.h>

class DataModule;
class PluginContainer;
class PluginSnapshot;
class ProcessorChain;
class ProjectLoadLogger;

/**
    Owns every processor of the open project: the chains through its chain manager, and every hosted
    plug-in, in a chain or free. It creates plug-ins from a type or from a saved element (a type that
    cannot be made becomes a placeholder when asked), removes, replaces and duplicates them, and tells
    its listeners when processors come and go. Chains enter and leave its list of all processors through
    its own listener callbacks on the chain manager. Exactly one exists, built by the data module right
    after the audio core. Message thread only.
*/
class ProcessorManager  : public ProcessorAddRemoveListener,
                          public ProcessorSelectionListener
{
public:
    explicit ProcessorManager (DataModule&);
    ~ProcessorManager() override;

    ChainManager& getChainManager() noexcept                     { return *chainManager; }

    /** Every chain and plug-in, in order of arrival. */
    const juce::Array<std::shared_ptr<VmProcessorBase>>& getProcessors() const noexcept   { return processors; }

    /** Every hosted plug-in (all of them plug-in containers), in a chain or free, in order of creation. */
    const juce::Array<std::shared_ptr<VmProcessorBase>>& getPlugins() const noexcept      { return plugins; }

    /** The first processor with the id, or null. */
    std::shared_ptr<VmProcessorBase> getProcessorById (juce::uint32 uid) const;

    /** The hosted plug-in with the id, or null. */
    std::shared_ptr<PluginContainer> getPluginById (juce::uint32 uid) const;

    /** Whether the first processor with the id is isolated; ids that no processor has (hardware, MIDI
        devices, engine processors) are not. */
    bool isProcessorIsolated (juce::uint32 uid) const;

    /** The error text of the most recent plug-in instantiation; empty after a success. */
    const juce::String& getLastError() const noexcept            { return lastError; }

    //==============================================================================
    /** Creates a plug-in of the type. uid 0 makes a new plug-in for the user, another uid restores
        one. With a chain the plug-in belongs to it but is not in its list until the chain adds it;
        without, it becomes a router node of its own (a restored one stays suspended). Null when
        nothing could be made; with placeholderIfMissing a type that cannot be made becomes a
        placeholder instead. */
    std::shared_ptr<PluginContainer> createPlugin (const juce::PluginDescription& description, juce::uint32 uid,
                                                   ProcessorChain* chain, bool placeholderIfMissing);

    /** Restores a plug-in from its saved "Plugin" element, finding its type among the known plug-ins
        (placeholder when none fits or it cannot be made), then its settings and, when asked, its
        bus layout. Null when the logger says to skip it. */
    std::shared_ptr<PluginContainer> loadPluginFromValueTree (const juce::ValueTree& pluginElement,
                                                              bool restoreBusLayout, bool keepUid,
                                                              ProcessorChain* chain, ProjectLoadLogger* logger);

    /** Tells the listeners, takes the processor out of both lists and out of the router or its chain. */
    void removeProcessor (std::shared_ptr<VmProcessorBase> processor);

    /** A uid that no plug-in has does nothing. */
    void removePluginById (juce::uint32 uid);

    /** Asks "Remove plugin?" first, without waiting; "Yes" removes the plug-in that has the id then, if
        any is left. */
    void tryRemovePlugin (juce::uint32 uid);

    /** Shows the plug-in menu at the area (screen coordinates); the chosen type replaces the plug-in,
        taking over its processor settings only. When it cannot be made the plug-in stays and the
        "Error loading plugin" box says why. */
    void replacePlugin (juce::uint32 uid, juce::Rectangle<int> area);

    /** Replaces the plug-in by a new one of the type, keeping its uid, its place in its chain or its
        connections and its open window, and taking over its processor settings (name, enable, bypass,
        mutes, isolate, gains, MIDI properties); its snapshots, window mode and state stay behind, as it
        is a new plug-in. The new instance is made first: when it cannot be, the old plug-in stays as it
        was, lastError says why and the result is false. A plug-in with an open window is exchanged only once its window has closed
        and the message loop has run on for a moment (the result is then true when the exchange is
        under way); a plug-in removed in that moment is not replaced. */
    bool replacePlugin (juce::uint32 uid, const juce::PluginDescription& description);

    /** Puts a new instance of the chosen type into the placeholder of a missing plug-in: the same
        container, with its uid, its place, its connections, its settings and its snapshots. The router
        is told only when a plug-in outside chains comes back with other channel counts: it drops the
        connections to channels the new instance lacks, which the graph would otherwise still name.
        The state the project stored goes to the new instance only
        when it is the same plug-in (a foreign state chunk can crash a plug-in). The buses follow
        the new instance where the container can take its layout; a bus the user had disabled stays
        disabled. An open window closes and opens again with the new plug-in; the audio thread meets
        the new instance only once it holds the stored state. False, with the placeholder left as it
        was and lastError saying why, when the instance cannot be made or the audio thread stays inside
        the container for too long to exchange it. */
    bool resolvePlaceholder (juce::uint32 uid, const juce::PluginDescription& chosen);

    /** The uid of the plug-in that replacePlugin is exchanging while the old one is being removed, else
        0: a window still to open for the old one opens for the new one. */
    juce::uint32 getUidBeingReplaced() const noexcept           { return uidBeingReplaced; }

    /** Shows the plug-in menu at the area (screen coordinates); the chosen type becomes a new free
        plug-in, or the "Error loading plugin" box says why it could not be made. */
    void loadPluginFromMenu (juce::Rectangle<int> area);

    /** The message of the "Error loading plugin" box for a type whose instance could not be made, with
        lastError. It ends with "The file is missing" when there is no regular file at the type's path,
        unless the type is a VST3 bundle folder or an installed LV2 plug-in (named by a URI). */
    juce::String getLoadErrorMessage (const juce::PluginDescription& description);

    /** Shows the "Error loading plugin" box for a type that could not be made by a user's choice. */
    void showLoadError (const juce::PluginDescription&);

    /** Shows the "Error loading plugin" box only when the type could not be made because the program
        has run out of open files: where a failed add otherwise changes nothing and shows nothing, that
        cause, which the user can mend, is still told. */
    void showLoadErrorIfShortOfDescriptors (const juce::PluginDescription&);

    /** A copy with a new uid and every setting of the plug-in, at the end of the chain with chainId
        (0: the plug-in's own chain), or a new unconnected node for a free plug-in. */
    std::shared_ptr<PluginContainer> duplicatePlugin (juce::uint32 uid, juce::uint32 chainId);

    /** For a chain the next chain, for a plug-in the next plug-in (0 after the last). */
    juce::uint32 getNextProcessorId (juce::uint32 uid) const;

    /** Applies one of the processor controls 0x3000 to 0x3006 as a user command. */
    void changeProcessorControl (juce::uint32 uid, int controlId, const juce::var& value);

    void clearMeterClipFlags();

    /** The settings a plug-in's "Copy settings" took, for "Paste settings" into another; null until the
        first copy. It lasts the whole run. */
    PluginSnapshot* getSettingsClipboard() const noexcept       { return settingsClipboard.get(); }
    void setSettingsClipboard (std::unique_ptr<PluginSnapshot> snapshot);

    //==============================================================================
    /** Listeners are held once and told last added first. */
    void addListener (ProcessorAddRemoveListener*);
    void removeListener (ProcessorAddRemoveListener*);

    /** Appends the processor to the list of all processors. */
    void processorAdded (std::shared_ptr<VmProcessorBase>) override;

    /** Removes every entry with the processor's id from the list of all processors. */
    void processorRemoved (VmProcessorBase&) override;

    void processorSelected (int uid) override;
    void processorDeselected (int uid) override;

private:
    std::unique_ptr<juce::AudioPluginInstance> createInstance (const juce::PluginDescription&, bool placeholderIfMissing,
                                                               bool& isPlaceholder);
    std::shared_ptr<PluginContainer> addContainer (std::unique_ptr<juce::AudioPluginInstance>, const juce::PluginDescription&,
                                                   juce::uint32 uid, ProcessorChain* chain, bool isPlaceholder);
    void restoreBusesLayout (PluginContainer&, const juce::ValueTree& pluginElement);
    static void alignBusesWithNewInstance (PluginContainer&);
    static void applyBusesLayoutReleased (PluginContainer&, juce::AudioProcessor::BusesLayout& layout);
    static bool isSamePlugin (PluginContainer& old, const juce::PluginDescription& replacement);
    void widenFirstBuses (PluginContainer&);
    bool isPluginFileMissing (const juce::PluginDescription&);

    /** Adds the lack of descriptors to lastError when that was the cause, and logs the failure. */
    void reportInstanceFailure (const juce::PluginDescription&);

    struct PendingExchange;
    void exchangePlugin (std::shared_ptr<PluginContainer> old, std::unique_ptr<juce::AudioPluginInstance>,
                         const juce::PluginDescription&, bool windowWasShown);
    void finishPendingExchange (PendingExchange&);

    /** Shows the shared plug-in menu; the choice reaches the manager of the same data module. */
    void showPluginMenu (juce::Rectangle<int> area,
                         std::function<void (ProcessorManager&, const juce::PluginDescription&)> onChosen);

    DataModule& dataModule;
    std::unique_ptr<ChainManager> chainManager;
    juce::Array<std::shared_ptr<VmProcessorBase>> processors;
    juce::Array<std::shared_ptr<VmProcessorBase>> plugins;
    juce::ListenerList<ProcessorAddRemoveListener> listeners;
    juce::String lastError;
    juce::uint32 uidBeingReplaced = 0;
    std::unique_ptr<PluginSnapshot> settingsClipboard;
    juce::OwnedArray<PendingExchange> pendingExchanges;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ProcessorManager)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProcessorManager)
};
