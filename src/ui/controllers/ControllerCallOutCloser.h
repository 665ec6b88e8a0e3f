#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class ControllerManager;
class VmController;

/**
    Closes the call-out that holds the settings of a controller once the controller has gone (removed,
    or its project closed, new or opened, also through the remote): the call-out outlives the
    controller window's editor, and would otherwise go on showing a controller that no longer exists.
    It follows the controller manager's change messages. Message thread only.
*/
class ControllerCallOutCloser  : private juce::ChangeListener
{
public:
    /** For the call-out that holds the content, the settings of the controller. */
    ControllerCallOutCloser (juce::Component& content, VmController&);
    ~ControllerCallOutCloser() override;

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    juce::Component& content;
    juce::WeakReference<VmController> controller;
    juce::WeakReference<ControllerManager> manager;

    JUCE_DECLARE_NON_COPYABLE (ControllerCallOutCloser)
};
