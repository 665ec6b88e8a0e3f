#include "app/ProjectManager.h"
#include "app/AppGlobals.h"
#include "app/AppSupportFolder.h"
#include "app/BoundedTreeReader.h"
#include "app/DataModule.h"
#include "app/NextDispatch.h"
#include "app/OpenFilesLimit.h"
#include "app/ProjectFolderLock.h"
#include "app/ProjectIDs.h"
#include "app/ProgramWindow.h"
#include "app/SettingsKeys.h"
#include "app/UserDialogs.h"
#include "app/WhileAlive.h"
#include "controllers/ControllerManager.h"
#include "cues/CueListManager.h"
#include "engine/AudioCore.h"
#include "processors/GlobalSnapshotList.h"
#include "processors/ProcessorManager.h"
#include "processors/VmProcessorBase.h"

#include <cerrno>
#include <cstring>

namespace
{
    constexpr int writeBufferSize = 16384;

    // How soon an announced edit is checked against the saved state: the edits of a gesture come
    // in bursts, and one check after the burst tells as much as one per edit.
    constexpr int announcedEditCheckMs = 300;
    const juce::String filePattern ("*.rack2");

    /** The failure of a file operation, with its cause in words for the user. */
    juce::Result failedBecause (const juce::Result& status)
    {
        return juce::Result::fail (OpenFilesLimit::describeFailure (status.getErrorMessage()));
    }

    /** Writes the tree to a hidden temporary file beside the target and renames it over the target, so
        that the target is always either the old or the new complete file. A failure says why, as the
        system gave it: a user told only that a save failed cannot mend a full disk, a folder they may
        not write into, a name too long or a program out of open files. */
    juce::Result writeTreeAtomically (const juce::ValueTree& root, const juce::File& target)
    {
        // Declared first, so that it is held until the temporary file is gone.
        const ProjectFolderLock folderLock (target.getParentDirectory(), ProjectFolderLock::shared);
        juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);

        {
            juce::FileOutputStream out (temporary.getFile(), writeBufferSize);

            if (! out.openedOk())
                return failedBecause (out.getStatus());

            root.writeToStream (out);
            out.flush();

            if (out.getStatus().failed())
                return failedBecause (out.getStatus());
        }

        if (temporary.overwriteTargetFileWithTemporary())
            return juce::Result::ok();

        const auto cause = errno;
        return juce::Result::fail ("the new file could not take the old one's place ("
                                   + OpenFilesLimit::describeFailure (std::strerror (cause)) + ")");
    }

    /** The dialogs call nothing when a chooser is cancelled: onCancelled runs once the chooser lets go
        of its callback without having called it. */
    std::function<void (const juce::File&)> onChoiceOrCancel (std::function<void (const juce::File&)> onChosen,
                                                              std::function<void()> onCancelled)
    {
        struct Cancel
        {
            ~Cancel()
            {
                if (onCancelled != nullptr)
                    onCancelled();
            }

            std::function<void()> onCancelled;
        };

        auto cancel = std::make_shared<Cancel>();
        cancel->onCancelled = std::move (onCancelled);

        return [cancel, onChosen = std::move (onChosen)] (const juce::File& file)
        {
            cancel->onCancelled = nullptr;
            onChosen (file);
        };
    }
}

ProjectManager::ProjectManager (DataModule& dm)
    : autoSave (std::make_unique<AutoSave> (*this)),
      project (dm),
      dataModule (dm)
{
    project.progressCallback = [this] (const juce::String& text)
    {
        if (progressCallback != nullptr)
            progressCallback (text);
    };

    project.loadStateCallback = [this] (bool finished) { onLoadStateChanged (finished); };

    watchManagers (true);
}

ProjectManager::~ProjectManager()
{
    stopTimer();
    watchManagers (false);
    autoSave.reset();
}

void ProjectManager::watchManagers (bool shouldWatch)
{
    auto& audioCore = dataModule.getAudioCore();

    if (! shouldWatch)
    {
        // The managers built after the audio core are gone by now, and their lists with them.
        audioCore.getRouter().graphStructureListeners.remove (this);
        audioCore.getGraphProcessor().removeChangeListener (this);
        return;
    }

    auto& processors = dataModule.getProcessorManager();

    for (juce::ChangeBroadcaster* b : { (juce::ChangeBroadcaster*) &processors.getChainManager(),
                                        (juce::ChangeBroadcaster*) &dataModule.getCueListManager(),
                                        (juce::ChangeBroadcaster*) &dataModule.getControllerManager(),
                                        (juce::ChangeBroadcaster*) &audioCore.getGraphProcessor() })
        b->addChangeListener (this);

    processors.addListener (this);
    processors.getChainManager().addListener (this);
    audioCore.getRouter().graphStructureListeners.add (this);
}

bool ProjectManager::isSilent()
{
    return appSettings != nullptr && appSettings->getBoolValue (SettingsKeys::silentProjectLoad, SettingsDefaults::silentProjectLoad);
}

void ProjectManager::showError (const juce::String& title, const juce::String& message)
{
    UserDialogs::getCurrent().showMessage (UserDialogs::Icon::warning, title, message);
}

//==============================================================================
void ProjectManager::onLoadStateChanged (bool finished)
{
    if (! finished)
    {
        autoSave->setPaused (true);

        auto* window = dataModule.getProgramWindow();

        if (window != nullptr)
            window->setWindowEnabled (false);

        dataModule.getAudioCore().stopAudioEngine();

        if (window != nullptr)
            window->setMetersRunning (false);

        return;
    }

    settle.restart();
    fileListeners.call ([this] (ProjectFileListener& l) { l.projectLoaded (&project); });
    sendChangeMessage();
}

void ProjectManager::SettleAfterPendingMessages::restart()
{
    changeIgnored = false;
    rounds = 0;
    startRound();
}

void ProjectManager::SettleAfterPendingMessages::startRound()
{
    // A new round answers only its own marker: the older ones, and those still queued when the
    // manager goes, find their round gone.
    currentRound = std::make_shared<char>();
    juce::MessageManager::callAsync ([this, round = std::weak_ptr<char> (currentRound)]
                                     {
                                         if (! round.expired())
                                             endRound();
                                     });
}

void ProjectManager::SettleAfterPendingMessages::endRound()
{
    // What this round's messages posted, the router's rebuild among them, comes after this marker.
    const auto stillMoving = std::exchange (changeIgnored, false)
                              || owner.dataModule.getAudioCore().getRouter().isStructureChangePending();

    if (stillMoving && ++rounds < maxRounds)
    {
        startRound();
        return;
    }

    currentRound.reset();
    owner.processorEdits.discardPendingEdits();
    owner.rememberSavedState();
}

void ProjectManager::markChanged()
{
    if (project.loadState != Project::idle)
        return;

    if (settle.isSettling())
    {
        settle.changeIgnored = true;
        return;
    }

    project.changed = true;

    // Once a difference has been found, further edits change nothing of the answer.
    if (! changeConfirmed && ! isTimerRunning())
        startTimer (announcedEditCheckMs);
}

void ProjectManager::timerCallback()
{
    hasUnsavedChanges();
}

bool ProjectManager::hasUnsavedChanges()
{
    // While a load or reset settles, what changes is theirs, and the state to compare with is not taken yet.
    if (project.loadState != Project::idle || settle.isSettling())
        return project.changed;

    stopTimer();
    changeConfirmed = fingerprintNow() != savedState;
    project.changed = changeConfirmed;
    return changeConfirmed;
}

void ProjectManager::rememberSavedState()
{
    stopTimer();
    changeConfirmed = project.changed;

    // A project that counts as changed when its load ends came from a backup: it has no saved state.
    savedState = project.changed ? ProjectFingerprint() : fingerprintNow();
}

ProjectFingerprint ProjectManager::fingerprintNow()
{
    // The stored snapshots' entries, most of a large project, change seldom: each keeps their digest.
    return ProjectFingerprint::of (createProjectTree (false, Project::TreePurpose::fingerprint));
}

//==============================================================================
juce::ValueTree ProjectManager::createProjectTree (bool isTemplate, Project::TreePurpose purpose)
{
    juce::ValueTree root (ProjectIDs::velmoraProjectFile);
    root.setProperty (ProjectIDs::isTemplate, isTemplate, nullptr);
    project.writeToValueTree (root, purpose);
    return root;
}

juce::Result ProjectManager::writeProjectFile (const juce::File& file, bool addToRecent, bool isTemplate, bool makeCurrent)
{
    return writeTree (createProjectTree (isTemplate), file, addToRecent, makeCurrent);
}

juce::Result ProjectManager::writeTree (const juce::ValueTree& root, const juce::File& file, bool addToRecent, bool makeCurrent)
{
    const auto written = writeTreeAtomically (root, file);

    if (written.failed() || ! makeCurrent)
        return written;

    project.file = file;

    if (addToRecent)
    {
        addRecentProject (file);
        sendChangeMessage();
    }

    fileListeners.call ([] (ProjectFileListener& l) { l.projectFileChanged(); });
    return written;
}

juce::File ProjectManager::getRecentProjectFolder() const
{
    return getRecentProjectFile (0).getParentDirectory();
}

void ProjectManager::chooseFileToSave (const juce::String& title, const juce::File& startFolder, Completion onDone)
{
    auto cancelled = whileAlive (this, [onDone] { onDone (false); });

    UserDialogs::getCurrent().chooseFileToSave (title, startFolder, filePattern, onChoiceOrCancel (whileAlive (this, [this, onDone] (const juce::File& chosen)
    {
        confirmSaveTarget (chosen, whileAlive (this, [this, onDone] (const juce::File& target)
        {
            onDone (target != juce::File() && saveTo (target));
        }));
    }), cancelled));
}

void ProjectManager::confirmSaveTarget (const juce::File& chosen, std::function<void (const juce::File&)> onAnswer)
{
    // The extension is added to a name that lacks it, never put in place of what was typed: "Tour 2.5"
    // is "Tour 2.5.rack2".
    const auto target = chosen.hasFileExtension (fileExtension) ? chosen : juce::File (chosen.getFullPathName() + fileExtension);

    // The chooser warned only about the name as typed: with the extension it may name another project.
    if (target == chosen || ! target.existsAsFile())
    {
        onAnswer (target);
        return;
    }

    UserDialogs::getCurrent().askOkCancel (UserDialogs::Icon::warning, "Replace Project?",
                                           "A file named " + target.getFileName() + " already exists in "
                                               + target.getParentDirectory().getFullPathName()
                                               + ".\nDo you want to replace it?",
                                           [target, onAnswer] (bool replace) { onAnswer (replace ? target : juce::File()); },
                                           "Replace", "Cancel");
}

bool ProjectManager::saveTo (const juce::File& target)
{
    const auto root = createProjectTree (false);
    const auto written = writeTree (root, target, true, true);

    if (written.failed())
    {
        reportFailedSave (target, written.getErrorMessage());
        return false;
    }

    // The file now holds every change: a "Save Project?" right after a successful save would ask
    // about nothing, so the save clears the flag and the project counts as unchanged.
    stopTimer();
    project.changed = false;
    changeConfirmed = false;
    savedState = fingerprintNow();
    return true;
}

void ProjectManager::reportFailedSave (const juce::File& target, const juce::String& reason)
{
    // The log line goes first: it needs no free descriptor, while the box may need some to draw.
    juce::Logger::writeToLog ("ProjectManager: the project could not be written to " + target.getFullPathName() + ": " + reason);
    showError ("Can't save project", "The project could not be written to " + target.getFullPathName() + ": " + reason
                                         + ". The file on disk is unchanged.");
}

bool ProjectManager::beginOperation (Completion& onDone)
{
    // One at a time: a second request (from a remote, say) while a question is open is ignored.
    if (busy)
        return false;

    busy = true;
    onDone = [this, onDone = std::move (onDone)] (bool done)
    {
        busy = false;
        const juce::WeakReference<ProjectManager> self (this);

        if (onDone != nullptr)
            onDone (done);

        if (self != nullptr)
            self->runWaitingClose();
    };

    return true;
}

void ProjectManager::runWaitingClose()
{
    // What ended may have begun another operation: the close waits for that one as well.
    if (busy || waitingCloses.empty())
        return;

    auto onDone = std::move (waitingCloses.front());
    waitingCloses.pop_front();
    closeProject (false, std::move (onDone));
}

void ProjectManager::saveProject (Completion onDone)
{
    if (beginOperation (onDone))
        saveWithoutCheck (std::move (onDone));
}

void ProjectManager::saveWithoutCheck (Completion onDone)
{
    if (project.loadState != Project::idle)
    {
        onDone (false);
        return;
    }

    if (project.file.existsAsFile())
    {
        onDone (saveTo (project.file));
        return;
    }

    const auto recent = getRecentProjectFolder();
    chooseFileToSave ("Save project", recent.isDirectory() ? recent : juce::File::getSpecialLocation (juce::File::userDocumentsDirectory),
                      std::move (onDone));
}

void ProjectManager::saveProjectAs (Completion onDone)
{
    if (! beginOperation (onDone))
        return;

    if (project.loadState != Project::idle)
    {
        onDone (false);
        return;
    }

    const auto folder = project.file.getParentDirectory();
    chooseFileToSave ("Save project as", project.file != juce::File() && folder.isDirectory()
                                             ? folder : juce::File::getSpecialLocation (juce::File::userHomeDirectory),
                      std::move (onDone));
}

//==============================================================================
void ProjectManager::userOpenProject()
{
    if (busy)
        return;

    const auto recent = getRecentProjectFolder();
    UserDialogs::getCurrent().chooseFileToOpen ("Open project", recent.isDirectory() ? recent
                                                                                    : juce::File::getSpecialLocation (juce::File::userDocumentsDirectory),
                                                filePattern, whileAlive (this, [this] (const juce::File& file) { openProject (file, true); }));
}

void ProjectManager::openProject (const juce::File& file, bool askToSave, Completion onDone)
{
    if (! beginOperation (onDone))
        return;

    if (file.existsAsFile() && ! isSilent() && autoSave->findNewestBackup (file) != file)
    {
        UserDialogs::getCurrent().askOkCancel (UserDialogs::Icon::info, "Load From Backup?",
                                               "A more recent backup project exists then the file you are loading.\n"
                                               "Do you want to load the backup?",
                                               whileAlive (this, [this, file, askToSave, onDone] (bool useBackup)
                                               {
                                                   openFile (file, askToSave, useBackup, onDone);
                                               }),
                                               "Yes", "No");
        return;
    }

    openFile (file, askToSave, false, std::move (onDone));
}

void ProjectManager::offerUntitledRecoveryCopy (Completion onDone)
{
    const auto copy = AutoSave::getUntitledRecoveryFile();

    if (! copy.existsAsFile())
    {
        if (onDone != nullptr)
            onDone (false);

        return;
    }

    // Asked also with "silentProjectLoad", which keeps a load's own questions quiet: this one is the
    // only word that unsaved work is waiting. Such a start may have no one at the screen (a redundancy
    // backup sets it), so there the open question holds up no other open, close or save; the
    // operation begins with the answer.
    const auto holdsOperations = ! isSilent();

    if (holdsOperations && ! beginOperation (onDone))
        return;

    juce::Logger::writeToLog ("Unsaved work of a project that was never saved waits in " + copy.getFullPathName()
                                + ": asking whether to load it");

    UserDialogs::getCurrent().askOkCancel (UserDialogs::Icon::info, "Load From Backup?",
                                           "A backup of a project that was never saved was kept when the program ended on "
                                               + copy.getLastModificationTime().toString (true, true) + ".\n"
                                               "Do you want to load the backup?",
                                           whileAlive (this, [this, copy, holdsOperations, onDone] (bool useBackup)
    {
        auto done = onDone;

        if (! holdsOperations && ! beginOperation (done))
        {
            juce::Logger::writeToLog ("The backup " + copy.getFullPathName() + " is kept for the next start: another project operation is waiting");
            return;
        }

        if (! useBackup)
        {
            copy.deleteFile();
            done (false);
            return;
        }

        auto read = BoundedTreeReader::readFile (copy, ProjectIDs::velmoraProjectFile);

        if (read.status != BoundedTreeReader::ok)
        {
            showError ("Can't load project", "The backup " + copy.getFullPathName() + " can not be loaded: "
                                                 + (read.problem.isNotEmpty() ? read.problem : juce::String ("the file could not be read")));
            copy.deleteFile();
            done (false);
            return;
        }

        // No file: a backup must never become the file that the project's saves replace. A project
        // opened before the answer (with "silentProjectLoad", the start's own) is asked to be saved.
        loadTree ({}, read.tree, true, isSilent(), true, [copy, done] (bool loaded)
        {
            if (loaded)
                copy.deleteFile();

            done (loaded);
        });
    }),
                                           "Yes", "No");
}

void ProjectManager::openFile (const juce::File& file, bool askToSave, bool useBackup, Completion onDone)
{
    const auto silent = isSilent();
    auto source = file;
    bool fromBackup = false;

    if (useBackup)
    {
        // The backup's content, but the project keeps its own file: a project whose file lies in
        // "AutoBackup" would be worked on in a file that the backups' rotation deletes, losing the work.
        source = autoSave->findNewestBackup (file);
        fromBackup = source != file;

        // The recovered work is also put beside the project, under the backup's own name; the copy
        // replaces a file of that name, and leaves one it cannot delete.
        const auto copy = file.getSiblingFile (source.getFileName());

        if (fromBackup && ! copy.getFullPathName().equalsIgnoreCase (source.getFullPathName()))
            source.copyFileTo (copy);
    }

    AutoSave::removeLeftTemporaryFiles (file);
    auto read = BoundedTreeReader::readFile (source, ProjectIDs::velmoraProjectFile);

    // A damaged file (cut short, with bytes after its tree, beyond a limit) is refused whole: part of it
    // would load as if it were all, and its first save would destroy the rest.
    if (read.status != BoundedTreeReader::ok)
    {
        if (! silent)
            showError ("Can't load project", read.status == BoundedTreeReader::unreadable
                                                 ? "The project " + source.getFileNameWithoutExtension() + " can not be loaded. The file could not be accessed"
                                                 : "The file " + source.getFileNameWithoutExtension() + " can not be loaded. Not a valid project file");
        onDone (false);
        return;
    }

    loadTree (file, read.tree, askToSave, silent, fromBackup, std::move (onDone));
}

void ProjectManager::loadTree (const juce::File& file, juce::ValueTree root, bool askToSave, bool silent, bool fromBackup, Completion onDone)
{
    if (file != juce::File() && ! (bool) root.getProperty (ProjectIDs::isTemplate, false))
        addRecentProject (file);

    root.setProperty (ProjectIDs::projectFilePath, file.getFullPathName(), nullptr);

    // Until the load has ended, questions and the wait before the reset included.
    openingProject = true;

    closeWithoutCheck (askToSave, whileAlive (this, [this, file, root, silent, fromBackup, onDone] (bool closed)
    {
        if (! closed)
        {
            openingProject = false;
            onDone (false);
            return;
        }

        project.file = file;
        project.readFromValueTree (root, silent, whileAlive (this, [this, fromBackup, onDone]
        {
            // What came from a backup is not in the project's own file yet: a close must ask, or the
            // recovered work is lost.
            if (fromBackup)
                project.changed = true;

            openingProject = false;
            onDone (true);
        }));
    }));
}

//==============================================================================
void ProjectManager::closeProject (bool askToSave, Completion onDone)
{
    // A close that asks nothing replaces the project whoever is at the screen (a mirrored project on a
    // backup): it is never dropped, only held until the operation that waits on the user has ended.
    if (busy && ! askToSave)
    {
        waitingCloses.push_back (std::move (onDone));
        return;
    }

    if (beginOperation (onDone))
        closeWithoutCheck (askToSave, std::move (onDone));
}

void ProjectManager::closeWithoutCheck (bool askToSave, Completion onDone)
{
    const auto wasPaused = autoSave->isPaused();
    autoSave->setPaused (true);

    // The comparison with the saved state comes last: only a close that may ask needs it.
    if (! (askToSave
           && (appSettings == nullptr || appSettings->getBoolValue (SettingsKeys::showSaveDialogOnClose, SettingsDefaults::showSaveDialogOnClose))
           && hasUnsavedChanges()))
    {
        closeWindowsAndReset (std::move (onDone));
        return;
    }

    // The work stays open, and its backups run on, unless it was saved or the user chose to drop it:
    // a save that failed or whose file chooser was cancelled abandons the close (and a quit with it).
    // Closing then would discard the very edits the user had just asked to save.
    auto abandon = [this, wasPaused, onDone]
    {
        autoSave->setPaused (wasPaused);
        onDone (false);
    };

    UserDialogs::getCurrent().askYesNoCancel (UserDialogs::Icon::question, "Save Project?",
                                              "Do you want to save the changes to the current project?",
                                              whileAlive (this, [this, abandon, onDone] (UserDialogs::Answer answer)
    {
        if (answer == UserDialogs::Answer::cancel)
        {
            abandon();
            return;
        }

        if (answer == UserDialogs::Answer::yes)
        {
            saveWithoutCheck (whileAlive (this, [this, abandon, onDone] (bool saved)
            {
                if (saved)
                    closeWindowsAndReset (onDone);
                else
                    abandon();
            }));
            return;
        }

        deleteBackupsNewerThanProject();
        closeWindowsAndReset (onDone);
    }));
}

void ProjectManager::closeWindowsAndReset (Completion onDone)
{
    if (progressCallback != nullptr)
        progressCallback ("Loading project");

    // The plug-in windows go first; the managers empty in a later round of the message loop, once
    // what is pending (repaints, the progress text, the editors' own callbacks) has been handled.
    project.closePluginWindows();

    NextDispatch::call (whileAlive (this, [this, onDone]
    {
        resetToEmptyProject();
        fileListeners.call ([] (ProjectFileListener& l) { l.projectClosed(); });
        onDone (true);
    }));
}

void ProjectManager::resetToEmptyProject()
{
    project.initEmptyProject();
    settle.restart();
}

void ProjectManager::deleteBackupsNewerThanProject()
{
    // The work the user just chose to throw away must not come back as a "newer backup".
    for (auto& backup : AutoSave::findBackupsNewerThan (project.file))
        backup.deleteFile();
}

void ProjectManager::userCloseProject()
{
    // The engine runs again whatever the answer: a cancelled close leaves it stopped otherwise.
    closeProject (true, whileAlive (this, [this] (bool)
    {
        auto& audioCore = dataModule.getAudioCore();
        audioCore.startAudioEngine();
        sendChangeMessage();
        autoSave->setPaused (false);
        audioCore.getMidiHandler().sendSynchronousChangeMessage();
    }));
}

//==============================================================================
void ProjectManager::renameProject()
{
    auto name = project.file.existsAsFile() ? project.file.getFileNameWithoutExtension() : juce::String ("No Project");

    UserDialogs::getCurrent().askForName ("Rename Project", "New Name", name,
                                          whileAlive (this, [this] (const juce::String& newName) { renameProjectTo (newName); }));
}

bool ProjectManager::renameProjectTo (const juce::String& newName)
{
    if (! project.file.existsAsFile())
        return false;

    // Nothing typed would leave only the extension, a hidden file that the open chooser does not list:
    // the project would seem lost.
    if (newName.isEmpty())
    {
        showError ("Can't rename project", "\"\" is not a usable project name.");
        return false;
    }

    const auto target = fileNamed (project.file.getParentDirectory(), newName, fileExtension);

    if (target == project.file)
        return true;

    if (target.exists())
    {
        showError ("Can't rename project", "A file named " + target.getFileName() + " already exists in "
                                               + target.getParentDirectory().getFullPathName()
                                               + ". Choose another name.");
        return false;
    }

    if (! project.file.moveFileTo (target))
    {
        const auto cause = errno;
        showError ("Can't rename project", "The project file could not be renamed to " + target.getFileName() + ": "
                                               + OpenFilesLimit::describeFailure (std::strerror (cause)) + ".");
        return false;
    }

    project.file = target;
    addRecentProject (target);
    fileListeners.call ([] (ProjectFileListener& l) { l.projectFileChanged(); });
    return true;
}

//==============================================================================
void ProjectManager::addProjectFileListener (ProjectFileListener* l)    { fileListeners.add (l); }
void ProjectManager::removeProjectFileListener (ProjectFileListener* l) { fileListeners.remove (l); }
void ProjectManager::addProjectDataListener (ProjectDataListener* l)    { dataListeners.add (l); }
void ProjectManager::removeProjectDataListener (ProjectDataListener* l) { dataListeners.remove (l); }

void ProjectManager::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // The plug-in windows, view sets and workspaces are saved with the project: were their changes not
    // edits, a close would ask nothing and drop them.
    markChanged();
}

void ProjectManager::processorAdded (std::shared_ptr<VmProcessorBase> processor)
{
    if (processor == nullptr)
        return;

    processorEdits.watch (*processor);

    const auto uid = processor->getUid();
    dataListeners.call ([uid] (ProjectDataListener& l) { l.processorAddedToProject (uid); });
    markChanged();
}

void ProjectManager::processorRemoved (VmProcessorBase& processor)
{
    processorEdits.unwatch (processor);

    const auto uid = processor.getUid();
    dataListeners.call ([uid] (ProjectDataListener& l) { l.processorRemovedFromProject (uid); });
    markChanged();
}

void ProjectManager::graphStructureChanged()
{
    dataListeners.call ([] (ProjectDataListener& l) { l.projectRoutingChanged(); });
    markChanged();
}

void ProjectManager::globalSnapshotAdded (GlobalSnapshot*)    { markChanged(); }
void ProjectManager::globalSnapshotRemoved (GlobalSnapshot*)  { markChanged(); }
void ProjectManager::globalSnapshotsCleared()                 { markChanged(); }
void ProjectManager::globalSnapshotMoved()                    { markChanged(); }
void ProjectManager::globalSnapshotRenamed (int, int, const juce::String&) { markChanged(); }

void ProjectManager::globalSnapshotsChanged()
{
    dataListeners.call ([] (ProjectDataListener& l) { l.projectGlobalSnapshotsChanged(); });
    markChanged();
}

void ProjectManager::globalSnapshotUpdated (int)
{
    dataListeners.call ([] (ProjectDataListener& l) { l.projectGlobalSnapshotsChanged(); });
    markChanged();
}

void ProjectManager::globalSnapshotRecalled (GlobalSnapshot* snapshot, int)
{
    if (snapshot == nullptr)
        return;

    const auto id = (int) snapshot->getId();
    dataListeners.call ([id] (ProjectDataListener& l) { l.projectGlobalSnapshotRecalled (id); });
    markChanged();
}

//==============================================================================
juce::File ProjectManager::getTemplatesFolder()
{
    return getAppSupportFile ("Templates");
}

juce::File ProjectManager::fileNamed (const juce::File& folder, const juce::String& typedName, const juce::String& extension)
{
    // A typed text is a name, never a path: a "/" would reach into another folder. The path is put
    // together by hand, as a name beginning with "~" or "../" would make getChildFile leave the folder.
    return juce::File (folder.getFullPathName() + juce::File::getSeparatorString()
                       + typedName.replaceCharacter (juce::File::getSeparatorChar(), '-') + extension);
}

void ProjectManager::saveProjectAsTemplate()
{
    UserDialogs::getCurrent().askForNewTemplate (whileAlive (this, [this] (const juce::String& name, const juce::String& description)
    {
        writeTemplate (name, description);
    }));
}

bool ProjectManager::writeTemplate (const juce::String& name, const juce::String& description)
{
    const auto folder = getTemplatesFolder();
    const auto target = fileNamed (folder, name, templateExtension);

    if (const auto made = folder.createDirectory(); made.failed())
    {
        reportFailedSave (target, "the folder " + folder.getFullPathName() + " could not be made ("
                                      + OpenFilesLimit::describeFailure (made.getErrorMessage()) + ")");
        return false;
    }

    // The description is the template's alone; the template becomes the project's file, so that a later
    // "Save Project" writes the project there.
    const auto ownDescription = std::exchange (project.description, description);
    const auto written = writeProjectFile (target, false, true, true);
    project.description = ownDescription;

    // A name the file system refuses (too long, say) fails as any save does, saying why.
    if (written.failed())
        reportFailedSave (target, written.getErrorMessage());

    return written.wasOk();
}

void ProjectManager::newProjectFromTemplate()
{
    const auto folder = getTemplatesFolder();

    if (! folder.isDirectory())
    {
        userCloseProject();
        return;
    }

    UserDialogs::getCurrent().chooseTemplate (folder, whileAlive (this, [this] (const juce::File& file) { newProjectFromTemplateFile (file); }));
}

void ProjectManager::newProjectFromTemplateFile (const juce::File& templateFile)
{
    if (! templateFile.existsAsFile())
    {
        userCloseProject();
        return;
    }

    // A project made from the template has no file, so that the next save asks where to save and can
    // never write into the template. An open that did not happen (Cancel at the save question, a
    // template that cannot be read) leaves the open project with its own file.
    openProject (templateFile, true, whileAlive (this, [this] (bool opened)
    {
        if (! opened)
            return;

        project.file = juce::File();
        fileListeners.call ([] (ProjectFileListener& l) { l.projectFileChanged(); });
    }));
}
