#pragma once

#include "app/AutoSave.h"
#include "app/ProcessorEditWatcher.h"
#include "app/Project.h"
#include "app/ProjectFingerprint.h"
#include "app/ProjectDataListener.h"
#include "app/ProjectFileListener.h"
#include "app/RecentProjects.h"
#include "engine/GraphStructureListener.h"
#include "processors/GlobalSnapshotListener.h"
#include "processors/ProcessorAddRemoveListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <deque>
#include <memory>

class DataModule;

/**
    Opens, saves, renames and closes the one project of the run, with the user's questions and file
    choosers; owns the project, its automatic backups and the recent projects, and tells its listeners
    when a project was loaded, closed or given another file.

    A project on disk is never lost or half-written: a save writes a temporary file beside the target
    and renames it over the old one, so a process killed at any moment leaves the old or the new file.
    A failed save keeps the old file, tells the user and records nothing.

    Whether the project has changed follows what a save would write: the project as it would now be
    written is compared with what was last loaded or saved (ProjectFingerprint), whenever a close, an
    open, a new project or a quit has to decide, so that an edit that no one announces still asks and a
    mere selection never does. The audio device counts as the user chose it: a device that stopped and
    came back, or a JACK port connected elsewhere, asks nothing. The edits that the managers and processors announce (routing, chains,
    processors and their plug-ins' parameters, cue lists, controllers, global snapshots, the OSC
    remote, transport) set the project's flag at once and have it checked against the saved state a
    little later, coalesced, so that the flag shown stays in step with the question. What a load or a
    reset does itself is not an edit: the state they settle in becomes the saved one. A successful
    "Save Project" or "Save As" makes what it wrote the saved state; a template or an automatic backup
    leaves it. A project loaded from a backup counts as changed until it is saved. Its change message
    follows loads, recorded saves and closes. Message thread only.
*/
class ProjectManager  : public juce::ChangeListener,
                        private juce::Timer,
                        public ProcessorAddRemoveListener,
                        public GlobalSnapshotListener,
                        public juce::ChangeBroadcaster,
                        public AudioEngine::GraphStructureListener
{
public:
    explicit ProjectManager (DataModule&);
    ~ProjectManager() override;

    Project& getProject() noexcept                          { return project; }
    AutoSave& getAutoSave() noexcept                        { return *autoSave; }
    RecentProjects& getRecentProjects() noexcept            { return recentProjects; }

    //==============================================================================
    /** What an operation that may ask the user reports when it has ended: true when it did its work. */
    using Completion = std::function<void (bool done)>;

    /** Loads a project file, first offering a newer automatic backup (loaded as the project's content,
        the project keeping its own file and counting as changed). An unreadable file or one that is
        not a project is reported (unless "silentProjectLoad") and leaves the open project as it was;
        so does Cancel at the save question. onDone gets true when the file was loaded. The questions
        are asked without waiting; while one is open, a second open, save or asking close is ignored
        (its onDone is not called), and a close that asks nothing waits for it to end (closeProject). */
    void openProject (const juce::File& file, bool askToSave, Completion onDone = nullptr);

    /** When a quit by a signal kept the recovery copy of a project that was never saved, asks whether
        to load it, and logs that it waits; "silentProjectLoad" does not keep it quiet, but with it the
        open question holds up no other operation (the answer begins one; a copy answered while another
        waits stays for the next start, and onDone is not called). Yes loads it as a project without a
        file that counts as changed, so that a save asks for a file (the project open before is asked
        to be saved first); either answer removes the copy, as does a copy that cannot be read, which
        is reported. onDone gets true when the copy was loaded; without a copy it is called at once. */
    void offerUntitledRecoveryCopy (Completion onDone);

    /** Whether "silentProjectLoad" is on: opening and loading a project ask and report nothing. */
    static bool isSilent();

    /** True from the close that an open starts with until its load has ended, questions included:
        the emptied project in between is no state of the show. */
    bool isOpeningProject() const noexcept                  { return openingProject; }

    /** True while an open, close or save waits on a question or on the round before its reset. */
    bool isBusy() const noexcept                            { return busy; }

    /** The "Open project" chooser, then openProject. */
    void userOpenProject();

    /** Writes the project to its file, or asks for one when it has none. onDone gets true when it was
        written, and the project then counts as unchanged. */
    void saveProject (Completion onDone = nullptr);

    /** Asks for a file and writes the project there. */
    void saveProjectAs (Completion onDone = nullptr);

    /** Asks to save first when askToSave is set and the project has changes, pauses the automatic
        backups, closes the plug-in windows and, in a later round of the message loop (what is
        pending handled by then), resets to an empty project. onDone
        gets false, with the project and its backups as they were, when the user cancelled or the save
        after "Yes" failed or was cancelled. A close that does not ask, requested while another open,
        close or save waits on the user, runs once that one has ended, in the order requested. */
    void closeProject (bool askToSave, Completion onDone = nullptr);

    /** Empties the system into a new, unchanged project; what the reset itself announces does not
        count as a change. */
    void resetToEmptyProject();

    /** closeProject with the question, then starts the engine and the backups again and has the MIDI
        handler tell its listeners at once. */
    void userCloseProject();

    /** Asks for a new name and moves the project file within its folder. The name is used as typed
        (fileNamed); a name that another file already has is refused, never overwritten. */
    void renameProject();

    /** Renames the project file to the name as typed with ".rack2" added (fileNamed); false, telling the
        user why, when the project has no file, the name is empty, a file of that name exists already or
        the file system refuses the name. */
    bool renameProjectTo (const juce::String& newName);

    /** Writes the project to the file through a temporary file in the same folder that then replaces
        it. Only a successful write becomes current (makeCurrent) and enters the recent projects
        (addToRecent with makeCurrent); the changed flag stays as it is. A failure, with its cause in
        words for the user, when nothing was written; the old file is then untouched. */
    juce::Result writeProjectFile (const juce::File& file, bool addToRecent, bool isTemplate, bool makeCurrent);

    //==============================================================================
    juce::File getRecentProjectFile (int index) const       { return recentProjects.getFile (index); }
    void addRecentProject (const juce::File& file)          { recentProjects.add (file); }

    /** Marks the open project as changed by the user, to be checked against its saved state shortly;
        edits made by a load or reset are ignored. */
    void markChanged();

    /** True when the project as it would now be written differs from what was last loaded or saved
        (or it came from a backup and was not saved since). Brings the project's flag up to date. */
    bool hasUnsavedChanges();

    /** The project as a save would now write it (with the root's "isTemplate"), or as its
        fingerprint takes it. Changes nothing. */
    juce::ValueTree createProjectTree (bool isTemplate, Project::TreePurpose = Project::TreePurpose::file);

    /** The file a save chooser's choice names: ".rack2" added unless the name ends with it (in any case),
        whatever else it ends with. When that makes it another
        existing file, which the chooser did not warn about, the user is asked before it is replaced;
        onAnswer gets the file, or an empty one when they decline. */
    static void confirmSaveTarget (const juce::File& chosen, std::function<void (const juce::File&)> onAnswer);

    //==============================================================================
    void addProjectFileListener (ProjectFileListener*);
    void removeProjectFileListener (ProjectFileListener*);
    void addProjectDataListener (ProjectDataListener*);
    void removeProjectDataListener (ProjectDataListener*);

    /** Shows a progress text; set by the main component. */
    std::function<void (const juce::String&)> progressCallback;

    //==============================================================================
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void processorAdded (std::shared_ptr<VmProcessorBase>) override;
    void processorRemoved (VmProcessorBase&) override;
    void graphStructureChanged() override;
    void globalSnapshotAdded (GlobalSnapshot*) override;
    void globalSnapshotRemoved (GlobalSnapshot*) override;
    void globalSnapshotsChanged() override;
    void globalSnapshotUpdated (int snapshotId) override;
    void globalSnapshotsCleared() override;
    void globalSnapshotRecalled (GlobalSnapshot*, int index) override;
    void globalSnapshotMoved() override;
    void globalSnapshotRenamed (int id, int index, const juce::String& name) override;

    static inline const juce::String fileExtension { ".rack2" };

    //==============================================================================
    // Templates: project files in the per-user "Templates" folder, marked as templates.

    static inline const juce::String templateExtension { ".RACK2" };

    /** The per-user "Templates" folder (which may not exist). */
    static juce::File getTemplatesFolder();

    /** The file in the folder named by a typed name and the extension: the name as typed, each "/" made
        "-" so that it stays a name in that folder. A name the file system refuses (one too long) is left
        for the write to refuse, saying why. */
    static juce::File fileNamed (const juce::File& folder, const juce::String& typedName, const juce::String& extension);

    /** The "New Template" dialog, whose Save writes the template (writeTemplate). */
    void saveProjectAsTemplate();

    /** Writes the open project, with the description, as the template of that name (fileNamed, with
        ".RACK2"), replacing one of the same name. The template becomes the project's file (the file
        listeners are told), so that a later "Save Project" writes the project there as an ordinary
        project; the project keeps its own description and changed flag. False, told as a failed save
        is, when nothing was written. */
    bool writeTemplate (const juce::String& name, const juce::String& description);

    /** The "New Project" dialog over the templates; without a templates folder, "Close Project". */
    void newProjectFromTemplate();

    /** Starts a project from the template and leaves the project without a file, so that the next save
        asks for one: also when the open was cancelled at the save question or failed, which keeps the
        open project. Any other file (or none) does what "Close Project" does. */
    void newProjectFromTemplateFile (const juce::File& templateFile);

private:
    /** Ends the "settling" state once the messages posted by a load or reset, and those that they post
        in turn, have arrived, dropping the plug-in reports that came in meanwhile. Such a cascade (a
        listener of the load changing the routing, whose coalesced rebuild follows a round later) is
        over after a round of the message loop that brought no change and left no router rebuild
        waiting; a source that never falls quiet ends the settling after maxRounds all the same, so
        that the user's edits are never ignored for long.

        Each round ends with a message of its own, posted when the round starts: a restart leaves the
        marker of an earlier round behind unanswered, since that marker went into the queue before
        what the load posted (a reused AsyncUpdater message would arrive there, ending the round
        early). */
    struct SettleAfterPendingMessages
    {
        explicit SettleAfterPendingMessages (ProjectManager& o) : owner (o) {}
        void restart();
        bool isSettling() const noexcept                      { return currentRound != nullptr; }

        static constexpr int maxRounds = 32;
        ProjectManager& owner;
        bool changeIgnored = false;

    private:
        void startRound();
        void endRound();

        int rounds = 0;
        std::shared_ptr<char> currentRound;
    };

    /** Starts an operation that may wait: false, and nothing started, while another one waits. The
        returned completion ends it before handing on, and then starts the close that waited for it. */
    bool beginOperation (Completion& onDone);
    void runWaitingClose();

    void openFile (const juce::File& file, bool askToSave, bool useBackup, Completion onDone);
    void loadTree (const juce::File& file, juce::ValueTree root, bool askToSave, bool silent, bool fromBackup, Completion onDone);
    void closeWithoutCheck (bool askToSave, Completion onDone);
    void closeWindowsAndReset (Completion onDone);
    void saveWithoutCheck (Completion onDone);
    void onLoadStateChanged (bool finished);
    void deleteBackupsNewerThanProject();
    bool saveTo (const juce::File& target);
    juce::Result writeTree (const juce::ValueTree& root, const juce::File& file, bool addToRecent, bool makeCurrent);

    /** Logs and shows that a save to the target failed, and why; the file there is unchanged. */
    static void reportFailedSave (const juce::File& target, const juce::String& reason);
    void rememberSavedState();

    /** The fingerprint of the project as a save would now write it. */
    ProjectFingerprint fingerprintNow();
    void timerCallback() override;
    void chooseFileToSave (const juce::String& title, const juce::File& startFolder, Completion onDone);
    juce::File getRecentProjectFolder() const;
    void watchManagers (bool shouldWatch);
    static void showError (const juce::String& title, const juce::String& message);

    std::unique_ptr<AutoSave> autoSave;
    Project project;
    RecentProjects recentProjects;
    DataModule& dataModule;
    SettleAfterPendingMessages settle { *this };
    ProcessorEditWatcher processorEdits { [this] { markChanged(); } };
    ProjectFingerprint savedState;
    bool changeConfirmed = false;
    juce::ListenerList<ProjectFileListener> fileListeners;
    juce::ListenerList<ProjectDataListener> dataListeners;
    bool openingProject = false;
    bool busy = false;
    std::deque<Completion> waitingCloses;   // closes without a question, requested while busy

    JUCE_DECLARE_WEAK_REFERENCEABLE (ProjectManager)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProjectManager)
};
