/*
 * Shows the plug-in lists in tabs and feeds a queue of scans to one runner. The scan menu, dropped
 * files and re-scan requests append to pendingScans; startNextScan moves the front entry to
 * runningScan and starts the runner, whose end callback takes the results and calls startNextScan
 * again. An empty queue leads to scanFinished, which resets the buttons and, if a whole format was
 * scanned, loads the list file again. The scanner process and this component both write that file,
 * so the order of snapshot, scan and restore matters for scans of single files.
 */
#include "ui/library/PluginManagerComp.h"
#include "app/AppSupportFolder.h"
#include "processors/PluginTypeManager.h"
#include "ui/shell/DialogHelpers.h"
#include "ui/look/ThemeColours.h"

namespace
{
    const juce::Colour outline (0xff808080);

    // The index is the list kind: entry i names the tab of tables[i], which is constructed with
    // kind i. A new kind needs an entry here and a larger tables array.
    const juce::String tabNames[] { "Active Plugins", "Disabled Plugins", "Failed Plugins" };

    const juce::String idleScanText ("Scan for plugins");
    const juce::String cancelScanText ("Cancel Scanning");
    const juce::String problemTitle ("Plugin Scanner");

    constexpr int closeButtonWidth = 120, closeButtonMargin = 4;

    juce::FlexItem makeItem (juce::Component& c, float grow, float margin)
    {
        return juce::FlexItem (c).withFlex (grow, 1.0f, 0.0f).withMargin (margin);
    }
}

PluginManagerComp::PluginManagerComp (PluginTypeManager& types, const juce::File& scanner)
    : typeManager (types), scannerExecutable (scanner), runner (scanner)
{
    for (int kind = 0; kind < (int) tables.size(); ++kind)
    {
        tables[(size_t) kind] = std::make_unique<PluginManagerTable> (typeManager, kind);
        // The last argument keeps the tabbed component from deleting the table, which belongs to
        // the tables array. The destructor takes the tabs off before the tables go.
        tabs.addTab (tabNames[kind], themeListBackground, tables[(size_t) kind].get(), false);

        // Re-scans run in the scanner process too, like every other scan.
        tables[(size_t) kind]->onRescanRequested = [this] (const juce::String& file, const juce::String& formatName)
        {
            rescanFile (file, formatName);
        };
    }

    scanButton.setName ("scanButton");
    scanButton.setButtonText ("Look for new Plugins");
    optionsButton.setName ("optionsButton");
    optionsButton.setButtonText ("Options");
    closeButton.setName ("okbutton");
    closeButton.setButtonText ("Close");

    for (auto* button : { &scanButton, &optionsButton, &closeButton })
        addDialogChild (*this, *button, this);

    tabs.setName ("pluginManagerTabs");
    addAndMakeVisible (tabs);

    // A scan of files shows nothing before its end: reading the whole list would undo the user's edits.
    runner.onListChanged = [this]
    {
        if (runningScan.has_value() && runningScan->files.isEmpty())
        {
            typeManager.loadPluginList();
            updateLists();
        }
    };

    runner.onScanFinished = [this] (bool)
    {
        // Must come before startNextScan, which overwrites runningScan and the snapshot of failed
        // entries that this step still needs. The outcome flag is ignored, so the queue moves on
        // either way.
        takeFileScanResults();
        startNextScan();
    };

    // A scanner that never gets further would otherwise show a scan running for ever.
    runner.onScannerFailing = [this] (const juce::String& lastEnd)
    {
        stopScanningWithProblem ("The plug-in scanner (" + scannerExecutable.getFullPathName() + ") ended "
                                 + juce::String (PluginScanRunner::failedStartsBeforeWarning)
                                 + " times in a row without getting any further (last: " + lastEnd
                                 + "), so the scan was cancelled.");
    };

    setSize (900, 800);
    typeManager.getKnownPlugins().addChangeListener (this);
    updateLists();
}

PluginManagerComp::~PluginManagerComp()
{
    typeManager.getKnownPlugins().removeChangeListener (this);
    tabs.clearTabs();
}

//==============================================================================
void PluginManagerComp::updateLists()
{
    for (auto& table : tables)
        table->buildTree();

    // The counts are read from the tables just rebuilt; twelve rows in the first give "Active
    // Plugins (12)".
    for (int kind = 0; kind < (int) tables.size(); ++kind)
        tabs.setTabName (kind, tabNames[kind] + " (" + juce::String (tables[(size_t) kind]->getNumRows()) + ")");
}

void PluginManagerComp::changeListenerCallback (juce::ChangeBroadcaster*)
{
    updateLists();
}

//==============================================================================
void PluginManagerComp::startScan (int formatIndex)
{
    if (! juce::isPositiveAndBelow (formatIndex, typeManager.getFormatManager().getNumFormats()))
        return;

    // The empty file list is what marks a scan of a whole format. startNextScan,
    // takeFileScanResults and the list-changed callback all tell the two kinds of scan apart by
    // it.
    pendingScans.push_back ({ formatIndex, {} });
    startNextScan();
}

void PluginManagerComp::scanFiles (const juce::StringArray& paths)
{
    std::map<int, juce::StringArray> filesByFormat;

    for (auto& path : paths)
        queueClaimedFiles (path, filesByFormat);

    // Nothing a format takes for a plug-in (a text file dropped): nothing is scanned, and the list,
    // the buttons and the images stay as they are.
    if (filesByFormat.empty())
        return;

    // One scan per format, in the order of the format indexes: two files claimed by format 0 and
    // one claimed by format 2 give two scans, not three. A map entry is created only together with
    // its first file, so none of these can pass for a whole-format scan.
    for (auto& [formatIndex, files] : filesByFormat)
        pendingScans.push_back ({ formatIndex, files });

    startNextScan();
}

void PluginManagerComp::rescanFile (const juce::String& file, const juce::String& formatName)
{
    const auto& formats = typeManager.getFormatManager().getFormats();

    for (int i = 0; i < formats.size(); ++i)
    {
        // A match queues the file for this format alone, without asking whether the format claims
        // it.
        if (formats[i]->getName() == formatName)
        {
            pendingScans.push_back ({ i, { file } });
            startNextScan();
            return;
        }
    }

    // A failed or crashed entry does not say its format.
    scanFiles ({ file });
}

// Collects a path under every format that claims it. A folder claimed as a plug-in is queued whole
// and not searched; an unclaimed one is searched level by level, so the descent ends at each
// claimed folder inside it. The test for an absolute path comes before a juce::File is made,
// because an identifier that is no path would trip an assertion there.
void PluginManagerComp::queueClaimedFiles (const juce::String& path, std::map<int, juce::StringArray>& filesByFormat) const
{
    const auto& formats = typeManager.getFormatManager().getFormats();
    auto claimed = false;

    for (int i = 0; i < formats.size(); ++i)
    {
        if (formats[i]->fileMightContainThisPluginType (path))
        {
            filesByFormat[i].addIfNotAlreadyThere (path);
            claimed = true;
        }
    }

    // A folder that no format takes for a plug-in may hold some.
    if (! claimed && juce::File::isAbsolutePath (path) && juce::File (path).isDirectory())
        for (auto& child : juce::File (path).findChildFiles (juce::File::findFilesAndDirectories, false))
            queueClaimedFiles (child.getFullPathName(), filesByFormat);
}

void PluginManagerComp::startNextScan()
{
    // One scanner at a time: the next waits until the running one has finished.
    if (runner.isScanning())
        return;

    if (pendingScans.empty())
    {
        scanFinished();
        return;
    }

    // Trying again and again to start a scanner that is not there would show a scan that never ends.
    if (! scannerExecutable.existsAsFile())
    {
        stopScanningWithProblem ("The plug-in scanner cannot be started: " + scannerExecutable.getFullPathName()
                                 + " does not exist. No plug-ins were scanned.");
        return;
    }

    runningScan = pendingScans.front();
    pendingScans.pop_front();

    // The format flag stays set through the rest of the queue, so one format scan among several
    // file scans is enough to have the list loaded at the end. The failed entries are copied
    // before the runner starts, since the scanner may change them in the file.
    if (runningScan->files.isEmpty())
        formatScanned = true;
    else
        failedEntriesBefore = PluginTypeManager::openPluginListFile()->getFailedEntriesOf (runningScan->files);

    // An earlier problem is forgotten only when a scan really starts; the returns above leave it
    // readable.
    scanProblem.clear();
    runner.startScan (typeManager.getFormatManager().getFormat (runningScan->formatIndex)->getName(), runningScan->files);
    setScanningState (true);
}

void PluginManagerComp::takeFileScanResults()
{
    // Emptying runningScan makes a second call do nothing. A whole-format scan also stops at the
    // check below, as scanFinished loads the complete list for it.
    const auto scan = std::exchange (runningScan, std::nullopt);

    if (! scan.has_value() || scan->files.isEmpty())
        return;

    const auto formatName = typeManager.getFormatManager().getFormat (scan->formatIndex)->getName();
    // The snapshot can be dereferenced here because startNextScan sets it under the same
    // condition, a file list that is not empty.
    PluginTypeManager::openPluginListFile()->restoreFailedEntries (formatName, scan->files, *failedEntriesBefore);
    typeManager.takeScanResults (formatName, scan->files);
    failedEntriesBefore.reset();
}

void PluginManagerComp::scanFinished()
{
    setScanningState (false);

    // Reads and resets the flag in one step, so that the next run of scans starts without it.
    // After scans of files alone the results were already taken one by one, and only the tables
    // need refreshing.
    if (! std::exchange (formatScanned, false))
    {
        updateLists();
        return;
    }

    typeManager.loadPluginList();
    updateLists();

    auto& images = typeManager.getDatabaseController();

    // An image check or download already under way is left to finish rather than being joined by a
    // second check.
    if (! images.isCheckRunning() && ! images.isDownloadRunning())
        typeManager.startThumbnailCheck();
}

void PluginManagerComp::cancelScan()
{
    // Emptied before the runner is cancelled: if cancelling reports the scan's end through
    // onScanFinished, startNextScan must find nothing left to start.
    pendingScans.clear();

    if (runner.isScanning())
        runner.cancelScan();

    // Set here directly as well, because no runner callback can be relied on when nothing was
    // running, as when the scanner file does not exist.
    setScanningState (false);
}

void PluginManagerComp::stopScanningWithProblem (const juce::String& problem)
{
    scanProblem = problem;
    juce::Logger::writeToLog ("PluginManagerComp: " + problem);
    cancelScan();
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, problemTitle, problem, "OK");
}

void PluginManagerComp::setScanningState (bool scanning)
{
    scanButton.setButtonText (scanning ? cancelScanText : idleScanText);
    // With a notification, the toggle would count as a click and call buttonClicked, which would
    // cancel the scan that has just begun.
    scanButton.setToggleState (scanning, juce::dontSendNotification);
    closeButton.setEnabled (! scanning);
}

//==============================================================================
juce::PopupMenu PluginManagerComp::createScanMenu() const
{
    juce::PopupMenu menu;
    const auto& formats = typeManager.getFormatManager().getFormats();

    // Formats that cannot scan are left out, but the others keep their own index: if the second of
    // three is skipped, the items are 10 and 12, and startScan still receives 0 or 2.
    for (int i = 0; i < formats.size(); ++i)
        if (formats[i]->canScanForPlugins())
            menu.addItem (firstScanMenuItem + i, "Scan for new or updated " + formats[i]->getName() + " plug-ins");

    return menu;
}

juce::PopupMenu PluginManagerComp::createOptionsMenu() const
{
    juce::PopupMenu menu;
    menu.addItem (clearListItem, "Clear list");
    menu.addItem (removeMissingItem, "Remove Missing Plugins");
    menu.addItem (clearImagesItem, "Clear Plugin Images (Menu Thumbnails)");
    menu.addItem (downloadImagesItem, "Download Plugin Images");
    return menu;
}

void PluginManagerComp::buttonClicked (juce::Button* button)
{
    // The menus answer later, when the dialog may have been closed; the pointer is then null and
    // the choice is dropped.
    const juce::Component::SafePointer<PluginManagerComp> safeThis (this);

    if (button == &scanButton)
    {
        if (runner.isScanning())
        {
            cancelScan();
            return;
        }

        createScanMenu().showMenuAsync (juce::PopupMenu::Options().withMousePosition(), [safeThis] (int result)
        {
            if (safeThis != nullptr && result >= firstScanMenuItem)
                safeThis->startScan (result - firstScanMenuItem);
        });
    }
    else if (button == &optionsButton)
    {
        createOptionsMenu().showMenuAsync (juce::PopupMenu::Options().withMousePosition(), [safeThis] (int result)
        {
            if (safeThis != nullptr && result != 0)
                safeThis->performOptionsMenuItem (result);
        });
    }
    else if (button == &closeButton)
    {
        closeDialogOf (*this, 1);
    }
}

void PluginManagerComp::performOptionsMenuItem (int itemId)
{
    switch (itemId)
    {
        case clearListItem:     clearList(); break;

        case removeMissingItem:     typeManager.removeMissingPluginTypes(); break;
        case clearImagesItem:       clearPluginImages(); break;
        case downloadImagesItem:    typeManager.startThumbnailCheck(); break;
        default: break;
    }
}

void PluginManagerComp::clearList()
{
    auto& known = typeManager.getKnownPlugins();
    known.clear();
    // clear() removes only the types. Without this call the blacklist would stay in the known list
    // and be written out again with the XML made below.
    known.clearBlacklistedFiles();

    // Under the file's lock, as the scanner may be writing it.
    const auto emptyList = known.createXml()->toString();
    // Both lists are replaced within one update, so the file does not pass through a state with
    // only one of them emptied.
    const auto written = typeManager.getPluginListFile().update ([&emptyList] (juce::PropertySet& values)
    {
        values.setValue (PluginListFile::failedPluginListKey, juce::String());
        values.setValue (PluginListFile::knownPluginListKey, emptyList);
    });

    if (! written)
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Clear list",
                                                "The plug-in list could not be written: "
                                                    + PluginListFile::getDefaultFile().getFullPathName(), "OK");

    // Read back, so that the type manager takes the emptied list for the one it read and still writes
    // its list at the end; the failed table, which the known list's messages do not cover, follows.
    typeManager.loadPluginList();
    updateLists();
}

void PluginManagerComp::clearPluginImages()
{
    // The callback captures nothing from this component, so the answer may arrive after the dialog
    // has gone.
    juce::AlertWindow::showAsync (juce::MessageBoxOptions().withIconType (juce::MessageBoxIconType::QuestionIcon)
                                      .withTitle ("Clear Plugin Thumbnails")
                                      .withMessage ("Do you want to clear the plugin images in the plugin menu?")
                                      .withButton ("OK").withButton ("Cancel"),
                                  [] (int result)
                                  {
                                      if (result != 1)
                                          return;

                                      // The last part of the path is a dummy name; only its parent
                                      // folder is used. It is deleted with its contents and then
                                      // created again empty.
                                      const auto folder = getAppSupportFile ("Thumbnails/x").getParentDirectory();
                                      folder.deleteRecursively();
                                      folder.createDirectory();
                                  });
}

//==============================================================================
void PluginManagerComp::filesDropped (const juce::StringArray& files, int, int)
{
    scanFiles (files);
}

//==============================================================================
void PluginManagerComp::paint (juce::Graphics& g)
{
    g.fillAll (themeDialogBackground);
    g.setColour (outline);
    g.drawRect (getLocalBounds());
}

void PluginManagerComp::resized()
{
    juce::FlexBox buttons;
    buttons.flexDirection = juce::FlexBox::Direction::row;
    buttons.items.add (makeItem (scanButton, 0.3f, 4.0f).withMaxWidth (200.0f));
    buttons.items.add (makeItem (optionsButton, 0.3f, 4.0f).withMaxWidth (150.0f));

    juce::FlexBox column;
    column.flexDirection = juce::FlexBox::Direction::column;
    // The strip's share is about a tenth of the height but at most 48 pixels, a limit already
    // reached at the initial height of 800; the tabs get the rest.
    column.items.add (juce::FlexItem (buttons).withFlex (0.1f, 1.0f, 0.0f).withMaxHeight (48.0f));
    column.items.add (makeItem (tabs, 0.9f, 8.0f));
    column.performLayout (getLocalBounds());

    // Close takes the strip's right end, outside the strip's flexible space, so that it leaves the
    // scan and options buttons their widths.
    const auto strip = column.items.getReference (0).currentBounds.getSmallestIntegerContainer();
    // Needs the layout above, as it reads the options button's final position. In a strip 900 wide
    // the left edge is 900 - 120 - 8 = 772, and the margin of 4 leaves a button from 776 to 896.
    // In a narrow window the options button's edge wins, so Close shrinks instead of covering it.
    const auto left = juce::jmax (optionsButton.getRight() + closeButtonMargin,
                                  strip.getRight() - closeButtonWidth - 2 * closeButtonMargin);
    closeButton.setBounds (strip.withLeft (left).reduced (closeButtonMargin));
}
