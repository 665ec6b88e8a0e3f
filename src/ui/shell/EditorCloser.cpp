/*
 * Watches the owner of an edited object and closes the window around the editor when that object
 * goes. Each constructor registers with one source of messages and stores in stopFollowing how to
 * leave it again, which the destructor runs. Change messages don't say what changed, so they are
 * checked through hasGone; cue list and project messages decide by themselves. All of them end in
 * close().
 */
#include "ui/shell/EditorCloser.h"
#include "app/DataModule.h"
#include "app/ProjectManager.h"
#include "controllers/ControllerManager.h"
#include "controllers/VmController.h"
#include "cues/CueList.h"
#include "cues/CueListManager.h"
#include "processors/ChainManager.h"

template <typename Manager>
void EditorCloser::followChanges (Manager& manager)
{
    manager.addChangeListener (this);
    // The manager may go before the editor does; the weak reference then makes this call do
    // nothing.
    stopFollowing = [this, weak = juce::WeakReference<Manager> (&manager)]
    {
        if (auto* m = weak.get())
            m->removeChangeListener (this);
    };
}

EditorCloser::EditorCloser (juce::Component& c, ChainManager& chains, std::weak_ptr<ProcessorChain> chain)
    : content (c)
{
    // The dialog itself keeps the chain object alive: the question is whether the manager still has it.
    hasGone = [manager = juce::WeakReference<ChainManager> (&chains), chain]
    {
        // Comparing the objects, not just looking up the id, also catches another chain that has
        // taken over the same id.
        const auto edited = chain.lock();
        return edited == nullptr || manager == nullptr || manager->getChainById (edited->getUid()) != edited;
    };

    followChanges (chains);
}

EditorCloser::EditorCloser (juce::Component& c, VmController& edited)
    : content (c)
{
    hasGone = [controller = juce::WeakReference<VmController> (&edited)] { return controller == nullptr; };

    // Without a data module there is nothing to follow, and stopFollowing stays empty.
    if (auto* dataModule = edited.getDataModule())
        followChanges (dataModule->getControllerManager());
}

EditorCloser::EditorCloser (juce::Component& c, Cue& cue)
    : content (c)
{
    auto* list = cue.findList();

    if (list == nullptr)
        return;

    // The manager belongs to the data module, which outlives every window of the program.
    auto& lists = list->getManager();
    lists.addCueListListener (this);
    stopFollowing = [this, &lists] { lists.removeCueListListener (this); };

    listUid = list->getUid();
}

EditorCloser::EditorCloser (juce::Component& c, ProjectManager& projects)
    : content (c)
{
    // Like the cue lists' manager, the project manager outlives every window.
    projects.addProjectFileListener (this);
    stopFollowing = [this, &projects] { projects.removeProjectFileListener (this); };
}

EditorCloser::~EditorCloser()
{
    if (stopFollowing != nullptr)
        stopFollowing();
}

//==============================================================================
void EditorCloser::changeListenerCallback (juce::ChangeBroadcaster*)
{
    if (hasGone != nullptr && hasGone())
        close();
}

void EditorCloser::cueListChanged (int changeType, int value)
{
    // For a removed list the value is compared as its uid, so the removal of other lists leaves
    // this editor open.
    if (changeType == CueListListener::cueListsCleared
         || (changeType == CueListListener::cueListRemoved && (juce::uint32) value == listUid))
        close();
}

void EditorCloser::projectLoaded (Project*)     { close(); }
void EditorCloser::projectClosed()              { close(); }

void EditorCloser::close()
{
    // Disabled first, because both ways of closing below finish only later from the message loop,
    // and input could still arrive until then. With no call-out or dialog around it, the content
    // just stays disabled.
    content.setEnabled (false);

    // The nearest holder: a call-out opened from a dialog's page closes alone.
    for (auto* parent = content.getParentComponent(); parent != nullptr; parent = parent->getParentComponent())
    {
        if (auto* box = dynamic_cast<juce::CallOutBox*> (parent))
            return box->dismiss();

        if (auto* dialog = dynamic_cast<juce::DialogWindow*> (parent))
            return dialog->exitModalState (0);
    }
}
