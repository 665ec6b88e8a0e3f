/*
 * Walks the component trees of the desktop's windows to find, count or list components by id. The
 * constructor fixes the roots to search: every window without an id, or at most one component with
 * an id. Every lookup then goes through visit, which walks those roots in order and stops at the
 * first true. The roots are raw pointers taken at construction, so a finder is for use within one
 * call on the message thread, not for keeping.
 */
#include "e2e/ComponentFinder.h"

namespace vadozurev::e2e
{

namespace
{
    // Offers a parent before its children, and a true from any level ends the whole walk.
    bool visitTree (juce::Component& component, const std::function<bool (juce::Component&)>& function)
    {
        if (function (component))
            return true;

        for (auto* child : component.getChildren())
            if (visitTree (*child, function))
                return true;

        return false;
    }

    juce::Component* findInWindows (const std::function<bool (juce::Component&)>& predicate)
    {
        juce::Component* match = nullptr;

        for (auto* window : ComponentFinder::getWindows())
        {
            auto found = visitTree (*window, [&] (juce::Component& c)
            {
                // Set before each test, so it holds the accepted component when the walk stops.
                // After a walk without a match it holds a rejected one, which is why found
                // decides.
                match = &c;
                return predicate (c);
            });

            if (found)
                return match;
        }

        return nullptr;
    }

    /** JUCE's own boxes: alert windows and the file chooser it shows where the desktop has none. */
    bool isFrameworkBox (const juce::Component& component)
    {
        return dynamic_cast<const juce::AlertWindow*> (&component) != nullptr
            || dynamic_cast<const juce::FileChooserDialogBox*> (&component) != nullptr;
    }

    /** The text of a label attached to the component (the file chooser's "file:" before its name box). */
    bool hasAttachedLabel (juce::Component& component, const juce::String& text)
    {
        auto* parent = component.getParentComponent();

        if (parent == nullptr)
            return false;

        for (auto* sibling : parent->getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (sibling))
                if (label->getAttachedComponent() == &component && label->getText() == text)
                    return true;

        return false;
    }

    /** In JUCE's own boxes: a button by its text, a text editor by its label's. */
    bool isFrameworkBoxControl (juce::Component& component, const juce::String& text)
    {
        auto* button = dynamic_cast<juce::Button*> (&component);
        const auto named = button != nullptr ? button->getButtonText() == text
                                             : dynamic_cast<juce::TextEditor*> (&component) != nullptr
                                                   && hasAttachedLabel (component, text);

        if (! named)
            return false;

        // Only controls inside a framework box may be named by text. A program's own button with
        // the same text is not matched here and needs a test-id.
        for (auto* parent = component.getParentComponent(); parent != nullptr; parent = parent->getParentComponent())
            if (isFrameworkBox (*parent))
                return true;

        return false;
    }
}

ComponentFinder::ComponentFinder (const juce::String& windowIdToFind)
    : windowId (windowIdToFind)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (windowId.isEmpty())
    {
        roots = getWindows();
        return;
    }

    auto hasWindowId = [this] (juce::Component& c)
    {
        return c.getProperties()["window-id"].toString() == windowId;
    };

    // JUCE's own boxes cannot be given a window id, so their title stands in for one.
    auto isAlertTitled = [this] (juce::Component& c)
    {
        return isFrameworkBox (c) && c.getName() == windowId;
    };

    // The property search covers all windows before titles are tried, so a box whose title equals
    // another component's window id does not hide it. If both fail, roots stays empty, which
    // foundWindow reports.
    if (auto* window = findInWindows (hasWindowId))
        roots.add (window);
    else if (auto* alert = findInWindows (isAlertTitled))
        roots.add (alert);
}

juce::String ComponentFinder::getTestId (const juce::Component& component)
{
    return component.getProperties()["test-id"].toString();
}

juce::Array<juce::Component*> ComponentFinder::getWindows()
{
    juce::Array<juce::Component*> windows;
    auto& desktop = juce::Desktop::getInstance();

    // The desktop lists its components back to front.
    for (int i = desktop.getNumComponents(); --i >= 0;)
        windows.add (desktop.getComponent (i));

    // Adds top-level windows that the desktop list did not hold. Those already present keep their
    // front-to-back place.
    for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
        windows.addIfNotAlreadyThere (juce::TopLevelWindow::getTopLevelWindow (i));

    return windows;
}

bool ComponentFinder::visit (const std::function<bool (juce::Component&)>& function) const
{
    for (auto* root : roots)
        if (visitTree (*root, function))
            return true;

    return false;
}

juce::Component* ComponentFinder::findFirst (const std::function<bool (juce::Component&)>& predicate) const
{
    juce::Component* showing = nullptr;
    juce::Component* first = nullptr;

    visit ([&] (juce::Component& c)
    {
        if (! predicate (c))
            return false;

        // A hidden match is only remembered and the walk goes on. With two pages that both hold
        // "ok" and the first one hidden, first is the hidden button, showing becomes the second,
        // and the second is returned.
        if (first == nullptr)
            first = &c;

        if (c.isShowing())
            showing = &c;

        return showing != nullptr;
    });

    return showing != nullptr ? showing : first;
}

juce::Component* ComponentFinder::findComponent (const juce::String& testId) const
{
    if (testId.isEmpty())
        return nullptr;

    // A test-id anywhere in the roots wins over a button text, even if the component with the
    // test-id is hidden.
    if (auto* found = findFirst ([&] (juce::Component& c) { return getTestId (c) == testId; }))
        return found;

    return findFirst ([&] (juce::Component& c) { return isFrameworkBoxControl (c, testId); });
}

int ComponentFinder::countComponents (const juce::String& testId) const
{
    int count = 0;

    visit ([&] (juce::Component& c)
    {
        auto id = getTestId (c);

        // Components without a test-id are not counted, even when the wanted id is empty.
        // Returning false below keeps the walk going to the end.
        if (id.isNotEmpty() && (testId.isEmpty() || id == testId))
            ++count;

        return false;
    });

    return count;
}

juce::Component* ComponentFinder::getWindow() const
{
    // A named window is returned even when hidden, and null comes back when roots is empty.
    if (windowId.isNotEmpty())
        return roots.getFirst();

    for (auto* window : roots)
        if (window->isShowing())
            return window;

    return nullptr;
}

} // namespace vadozurev::e2e
