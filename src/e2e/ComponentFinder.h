#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace vadozurev::e2e
{

/** Finds the components and windows that the test driver names.

    Components are named by their "test-id" property, windows by their "window-id" property (alert
    windows and the framework's file chooser box, which cannot carry one, by their title). The search
    covers every component on the desktop and every top-level window (main windows, dialogs, alert
    windows, splash screens), the front-most first so that a modal dialog comes before the window behind
    it, each depth-first including hidden children. Use on the message thread only.
*/
class ComponentFinder
{
public:
    /** Searches every window, or only the named window when the id is not empty. */
    explicit ComponentFinder (const juce::String& windowId = {});

    /** False when a window was named and there is none of that id. */
    bool foundWindow() const noexcept                    { return ! roots.isEmpty() || windowId.isEmpty(); }

    /** The component of that test-id, preferring one that is showing. JUCE's alert windows and file
        chooser box give their controls no test-id, so inside them a button whose text is the id counts
        as well, and a text editor whose attached label says the id (the chooser's "file:").
    */
    juce::Component* findComponent (const juce::String& testId) const;

    /** How many components have that test-id, or any test-id when the id is empty. */
    int countComponents (const juce::String& testId) const;

    /** The named window, or else the front-most showing window. */
    juce::Component* getWindow() const;

    /** Calls the function for every component searched, until it returns true. */
    bool visit (const std::function<bool (juce::Component&)>& function) const;

    static juce::String getTestId (const juce::Component& component);

    /** The windows to search, the front-most first. */
    static juce::Array<juce::Component*> getWindows();

private:
    juce::Component* findFirst (const std::function<bool (juce::Component&)>& predicate) const;

    juce::String windowId;
    juce::Array<juce::Component*> roots;
};

} // namespace vadozurev::e2e
