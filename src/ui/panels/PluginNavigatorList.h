#pragma once

#include "ui/shell/FolderTree.h"

#include <memory>

class DataModule;
class PluginWindowManager;
class VmProcessorBase;

/**
    The navigator's tree of every chain and plug-in: chains at the top level with their plug-ins below
    them in chain order, plug-ins outside chains at the top level, and folders that the user makes, which
    last only while the program runs.

    Rows come and go with the processors (the navigator hands on the managers' notifications) and follow
    their chains' structure; the selected row follows the processor selection. The openness of the rows
    is stored in the project and restored half a second after a load, when the rows are there. Message
    thread only.
*/
class PluginNavigatorList  : public FolderTree,
                             public juce::ChangeListener,
                             public juce::Timer
{
public:
    class PluginNavigatorItem;
    class PluginNavigatorFolder;

    PluginNavigatorList (PluginWindowManager&, DataModule&);
    ~PluginNavigatorList() override;

    /** Makes the row of a new processor: at the top level for chains and free plug-ins, under its
        chain's row (which opens) for a plug-in in a chain, or at the top level while that chain has no
        row yet. */
    void addProcessor (std::shared_ptr<VmProcessorBase> processor);

    /** Deletes the processor's row with everything below it; nothing when it has none. */
    void removeProcessor (const VmProcessorBase& processor);

    /** The first row of that uid below start, depth first in sub-item order, through folders and chain
        rows; null when there is none. */
    static PluginNavigatorItem* findItem (juce::TreeViewItem* start, juce::uint32 uid);

    PluginNavigatorFolder& getRootFolder() const noexcept   { return *rootFolder; }

    /** Chain rows first in ascending chain-view order, every other top-level entry after them. */
    void sortTopLevel();

    /** The rows' openness, scroll position and selection as the project stores it: an XML document in
        the framework's default text form (a declaration, lines wrapped at 60 characters, CR LF), or
        nothing without a root row. */
    juce::String getOpennessText() const;

    /** Keeps the stored openness and restores it 500 ms from now (again from now when one is pending).
        A text that is not a stored openness is ignored. */
    void restoreOpennessLater (const juce::String& opennessText);

    bool isOpennessPending() const noexcept                 { return pendingOpenness != nullptr; }

    PluginWindowManager& getWindowManager() const noexcept  { return windowManager; }
    DataModule& getDataModule() const noexcept              { return dataModule; }

    //==============================================================================
    /** A right click on the empty area offers "Add New Chain" and "Add New Plugin". */
    void mouseDown (const juce::MouseEvent&) override;

    void addFolder (const juce::String& folderName) override;

    /** Removes the folder's plug-ins from the project and deletes its sub-folders; when told to ask
        first, once "OK" comes, if the folder is still there. */
    void deleteFolder (FolderItem* folder, bool askFirst) override;

    /** The processor selection changed: its first processor's row becomes the only selected row. */
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    void timerCallback() override;

    static constexpr int restoreDelayMs = 500;

    enum MenuItems { addNewChainItem = 100, addNewPluginItem = 200 };

private:
    PluginWindowManager& windowManager;
    DataModule& dataModule;
    std::unique_ptr<PluginNavigatorFolder> rootFolder;
    std::unique_ptr<juce::XmlElement> pendingOpenness;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginNavigatorList)
};
