#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    Launches a call-out from a component of a window, and closes it once that window goes: deleted or
    hidden, whatever closed it (its close button, a workspace recalled by a cue, a project change). A
    call-out stands on the desktop on its own, so without this it would outlive the window it was opened
    from and go on editing what that window showed. The box closes from its own message, ahead of any
    click or key that came after the window went. Message thread only.
*/
class WindowBoundCallOut  : private juce::ComponentListener
{
public:
    /** Launches the call-out pointing at the anchor, bound to the anchor's window. */
    static juce::CallOutBox& launch (std::unique_ptr<juce::Component> content, juce::Component& anchor);

private:
    WindowBoundCallOut (juce::CallOutBox&, juce::Component& window);
    ~WindowBoundCallOut() override;

    void componentVisibilityChanged (juce::Component&) override;
    void componentBeingDeleted (juce::Component&) override;

    void closeBox();
    void stopFollowingWindow();

    // As plain components: a component being deleted is no longer of its own class.
    juce::Component::SafePointer<juce::Component> box, window;

    JUCE_DECLARE_NON_COPYABLE (WindowBoundCallOut)
};
