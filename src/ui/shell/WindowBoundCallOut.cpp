#include "ui/shell/WindowBoundCallOut.h"

juce::CallOutBox& WindowBoundCallOut::launch (std::unique_ptr<juce::Component> content, juce::Component& anchor)
{
    auto& box = juce::CallOutBox::launchAsynchronously (std::move (content), anchor.getScreenBounds(), nullptr);

    // Deletes itself once the box has gone.
    new WindowBoundCallOut (box, *anchor.getTopLevelComponent());
    return box;
}

WindowBoundCallOut::WindowBoundCallOut (juce::CallOutBox& b, juce::Component& w)
    : box (&b), window (&w)
{
    b.addComponentListener (this);
    w.addComponentListener (this);
}

WindowBoundCallOut::~WindowBoundCallOut()
{
    stopFollowingWindow();

    if (box != nullptr)
        box->removeComponentListener (this);
}

void WindowBoundCallOut::componentVisibilityChanged (juce::Component& component)
{
    if (&component == window.getComponent() && ! component.isVisible())
        closeBox();
}

void WindowBoundCallOut::componentBeingDeleted (juce::Component& component)
{
    if (&component == box.getComponent())
    {
        delete this;
        return;
    }

    closeBox();
    stopFollowingWindow();
}

void WindowBoundCallOut::closeBox()
{
    // Only from its own message: the window may be on its way out, and whatever a change of the box
    // here moved the keyboard focus to with it.
    if (auto* callOut = dynamic_cast<juce::CallOutBox*> (box.getComponent()))
        callOut->dismiss();
}

void WindowBoundCallOut::stopFollowingWindow()
{
    if (auto* w = window.getComponent())
        w->removeComponentListener (this);

    window = nullptr;
}
