#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "processors/ProcessorAddRemoveListener.h"
#include "processors/ProcessorChain.h"

class DataModule;
class ProjectLoadLogger;

/**
    Owns every chain of the project: creates chains (new, from a stored section, as a copy), gives each
    a unique id and a router node, removes them, keeps their view order, aligns delay groups and reads
    and writes chain files. Built once with the data module inside the processor manager; opening a
    project replaces the chains, never the manager. Its change message says that chains were added,
    removed or reloaded. Message thread only.
*/
class ChainManager  : public juce::ChangeListener,
                      public juce::ChangeBroadcaster
{
public:
    explicit ChainManager (DataModule&);
    ~ChainManager() override;

    /** The chains (all of them ProcessorChains) in creation order; the order they are shown in is
        each chain's view order. */
    const juce::Array<std::shared_ptr<VmProcessorBase>>& getChains() const noexcept  { return chains; }

    std::shared_ptr<ProcessorChain> getChainById (juce::uint32 uid) const;

    void addListener (ProcessorAddRemoveListener*);
    void removeListener (ProcessorAddRemoveListener*);

    //==============================================================================
    /** Makes a chain, gives it an id that no router node has and a router node, and places it last in
        the view order. With restore the element is read into it; with keepStoredIds it takes the
        stored id, and nothing is made (null) when a chain already has that id. */
    std::shared_ptr<ProcessorChain> addChain (const juce::String& name, bool restore, const juce::ValueTree& element,
                                              bool keepStoredIds, ProjectLoadLogger* logger);

    /** The settings dialog's result for new chains: as many chains as the settings ask for, named and
        patched one after the other, each announced as created by the user. */
    void addNewChains (ProcessorChain::ChainSettings settings);

    /** Opens the "Chain Settings" dialog for new chains with the defaults (a random palette colour,
        stereo in and out, "Chain", not patched); confirming adds the chains it asks for. */
    void userAddNewChain();

    /** Opens the "Chain Settings" dialog for the chain; confirming applies the changed settings. The
        dialog closes when the chain leaves the manager. Nothing happens for an unknown id. */
    void showSettingsWindowForChain (juce::uint32 uid);

    /** The items of the chain menu. */
    enum ChainMenuItem
    {
        settingsItem      = 1,
        removeItem        = 2,
        duplicateItem     = 3,
        saveToFileItem    = 4,
        loadFromFileItem  = 5,
        renameItem        = 6,
        addPluginItem     = 100
    };

    /** The chain menu; "Add new plugin to chain" only when there is an anchor to show the plug-in menu
        at. */
    static juce::PopupMenu createChainMenu (bool withAnchor);

    /** Shows the chain menu and performs the chosen item, unless the chain was removed while the menu
        was open. */
    void showChainMenu (std::shared_ptr<ProcessorChain> chain, juce::Component* anchor);

    /** What a chain menu item does; Remove asks first, Save and Load ask for the file, each without
        waiting and acting on the answer only while the chain still exists. */
    void performChainMenuItem (std::shared_ptr<ProcessorChain> chain, int item, juce::Component* anchor);

    /** Removes the chain with its plug-ins and router node and closes the gap in the view order. */
    void removeChain (std::shared_ptr<ProcessorChain> chain);

    /** A copy named with "Copy" appended, with new ids for the chain and its plug-ins, placed last. */
    std::shared_ptr<ProcessorChain> duplicateChain (ProcessorChain& chain);

    /** Numbers the view orders 0 to n - 1, keeping their order (ties in the order of the chain list),
        so that stored orders that repeat or leave gaps still give every chain a row of its own. */
    void renumberViewOrders();

    /** Removes every chain, the first first (project reset). */
    void removeAllChains();

    /** The chain after the given one in view order, wrapping to the first of the list; the given id
        with fewer than two chains, 0 for an unknown id. */
    juce::uint32 getNextChainId (juce::uint32 uid) const;

    /** Gives every automatic chain of the group the delay that aligns it with the group's largest
        plug-in latency. */
    static void alignDelayGroup (const juce::Array<std::shared_ptr<VmProcessorBase>>& chains, int group);

    /** Solo in place: the chain is soloed, every other chain fades out (or back in when releasing) and
        tells its listeners. The soloed chain's own listeners are the caller's (the processor's solo). */
    void setSoloInPlace (ProcessorChain& chain, bool solo);

    //==============================================================================
    /** Writes the chain as a "VelmoraChain" XML file; false when the file could not be written. */
    static bool saveChainToFile (ProcessorChain& chain, const juce::File& file);

    /** Replaces the chain's plug-ins and settings by the file's; the chain keeps its id, name and view
        position. A file that is not a chain file (not XML, another root, no chain settings) changes
        nothing and returns false. */
    static bool loadChainFromFile (ProcessorChain& chain, const juce::File& file);

    /** Registered with the router's change messages, which need no answer from here. */
    void changeListenerCallback (juce::ChangeBroadcaster*) override {}

private:
    juce::uint32 createChainId() const;
    void askToRemoveChain (std::shared_ptr<ProcessorChain> chain);
    static void saveChainWithChooser (std::shared_ptr<ProcessorChain> chain);
    static void loadChainWithChooser (std::shared_ptr<ProcessorChain> chain);

    juce::Array<std::shared_ptr<VmProcessorBase>> chains;
    DataModule& dataModule;
    juce::ListenerList<ProcessorAddRemoveListener> listeners;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ChainManager)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChainManager)
};
