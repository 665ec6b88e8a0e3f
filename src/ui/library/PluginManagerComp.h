#pragma once

#include "processors/PluginScanRunner.h"
#include "ui/library/PluginManagerTable.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <deque>
#include <map>
#include <optional>

class PluginTypeManager;

/**
    The content of the "Plugin Manager" dialog: the active, disabled and failed plug-ins in three tabs,
    the scan button that runs the plug-in scanner for one format at a time, and the list maintenance of
    the options menu (clear the list, remove missing plug-ins, clear or download the menu's pictures).

    Every scan, of a whole format or of single plug-in files (dropped on the manager, or re-scanned
    from a table), runs in the scanner process, supervised by a PluginScanRunner: a plug-in that
    crashes takes down only the scanner, which is started again past it. While a scan runs the scan
    button cancels it and Close is disabled. A scanner that cannot be run ends the scan with a message.

    A format scan's end reads "Plugins.xml" again and starts the image check. A scan of files takes
    from it only what it found in those files (their types, or their crash): the rest of the list stays
    as the user left it, and a file that holds no plug-in adds nothing, not even a failed entry.

    Closing the dialog during a scan leaves the scanner running to its end. Message thread only.
*/
class PluginManagerComp  : public juce::Component,
                           public juce::Button::Listener,
                           public juce::ChangeListener,
                           public juce::FileDragAndDropTarget
{
public:
    /** The scan menu's item of the format at index i of the type manager's formats is 10 + i. */
    static constexpr int firstScanMenuItem = 10;

    enum OptionsMenuItemIds
    {
        clearListItem          = 1,
        removeMissingItem      = 7,
        clearImagesItem        = 8,
        downloadImagesItem     = 9
    };

    explicit PluginManagerComp (PluginTypeManager&,
                                const juce::File& scannerExecutable = PluginScanRunner::getDefaultScannerExecutable());
    ~PluginManagerComp() override;

    /** Rebuilds the three tables and the counts in their tabs' names. */
    void updateLists();

    /** Scans the format at that index of the type manager's formats. */
    void startScan (int formatIndex);

    /** Scans these plug-in files (or folders holding them), each with every format that claims it,
        one format after the other. Nothing happens when no format claims any of them. */
    void scanFiles (const juce::StringArray& paths);

    /** Scans one plug-in file again with its format, or with every format that claims it when the
        format is not known. */
    void rescanFile (const juce::String& fileOrIdentifier, const juce::String& formatName);

    /** Cancels a running scan, and the file scans waiting after it. */
    void cancelScan();

    bool isScanning() const noexcept                        { return runner.isScanning(); }

    /** Why the last scan could not run, or an empty string. */
    const juce::String& getScanProblem() const noexcept     { return scanProblem; }

    PluginManagerTable& getTable (int listKind) noexcept    { return *tables[(size_t) listKind]; }
    juce::TabbedComponent& getTabs() noexcept               { return tabs; }
    juce::TextButton& getScanButton() noexcept              { return scanButton; }
    juce::TextButton& getOptionsButton() noexcept           { return optionsButton; }
    juce::TextButton& getCloseButton() noexcept             { return closeButton; }
    PluginScanRunner& getRunner() noexcept                  { return runner; }

    juce::PopupMenu createScanMenu() const;
    juce::PopupMenu createOptionsMenu() const;
    void performOptionsMenuItem (int itemId);

    void paint (juce::Graphics&) override;
    void resized() override;

    void buttonClicked (juce::Button*) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    bool isInterestedInFileDrag (const juce::StringArray&) override      { return true; }
    void filesDropped (const juce::StringArray& files, int x, int y) override;

private:
    struct PendingScan
    {
        int formatIndex;
        juce::StringArray files;
    };

    void queueClaimedFiles (const juce::String& path, std::map<int, juce::StringArray>& filesByFormat) const;
    void startNextScan();
    void takeFileScanResults();
    void scanFinished();
    void stopScanningWithProblem (const juce::String& problem);
    void setScanningState (bool scanning);
    void clearList();
    void clearPluginImages();

    PluginTypeManager& typeManager;
    std::array<std::unique_ptr<PluginManagerTable>, 3> tables;
    juce::TabbedComponent tabs { juce::TabbedButtonBar::TabsAtTop };
    juce::TextButton scanButton, optionsButton, closeButton;

    const juce::File scannerExecutable;
    PluginScanRunner runner;
    std::deque<PendingScan> pendingScans;
    juce::String scanProblem;

    // The scan the runner runs; for a scan of files, their failed entries from before it.
    std::optional<PendingScan> runningScan;
    std::unique_ptr<juce::XmlElement> failedEntriesBefore;

    // A whole format was scanned since the scans began: their end reads the list again.
    bool formatScanned = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginManagerComp)
};
