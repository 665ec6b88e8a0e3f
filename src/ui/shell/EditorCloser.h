#pragma once

#include "app/ProjectFileListener.h"
#include "cues/CueListListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class ChainManager;
class Cue;
class ProcessorChain;
class ProjectManager;
class VmController;

/**
    Closes the dialog or call-out that holds an editor once what the editor shows has gone: removed, or
    its project closed, new or opened, also through the remote, a cue or a load mirrored from another
    machine. What it would edit then belongs to nothing, or to the next project: the content takes no
    click or key from then on, and its dialog or call-out closes from its own message.

    It follows the messages of whatever owns the edited object; each constructor names one kind of
    object. The editor owns it, so it stops following when the editor goes. Message thread only.
*/
class EditorCloser  : private juce::ChangeListener,
                      private CueListListener,
                      private ProjectFileListener
{
public:
    /** The settings of one of the manager's chains: closes once the manager no longer has that chain. */
    EditorCloser (juce::Component& content, ChainManager&, std::weak_ptr<ProcessorChain>);

    /** The settings of a controller: closes once the controller is gone. */
    EditorCloser (juce::Component& content, VmController&);

    /** An editor of a cue list, or of a cue in one: closes once its list is removed or the lists are
        cleared. A cue in no list has nobody to tell of its going: its editor holds it weakly. */
    EditorCloser (juce::Component& content, Cue&);

    /** Values of the whole project: closes once the project is closed, replaced by a new one or another
        one is opened. */
    EditorCloser (juce::Component& content, ProjectManager&);

    ~EditorCloser() override;

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void cueListChanged (int changeType, int value) override;
    void projectLoaded (Project*) override;
    void projectClosed() override;

    /** Asks the manager's change messages whether the object has gone. */
    template <typename Manager>
    void followChanges (Manager&);

    void close();

    juce::Component& content;
    std::function<bool()> hasGone;
    juce::uint32 listUid = 0;
    std::function<void()> stopFollowing;

    JUCE_DECLARE_NON_COPYABLE (EditorCloser)
};
