/*
 * Turns the ids in a command into a live component or an error text, and holds the checks the
 * command handlers share. A handler calls find first, then whyUnreachable if it is to act as the
 * user would, and passes work that may block to postAfterAnswer. Nothing is kept between calls.
 */
#include "e2e/CommandTarget.h"

#include "e2e/ComponentFinder.h"

namespace vadozurev::e2e
{

CommandTarget CommandTarget::find (const Command& command)
{
    ComponentFinder finder (command.getString ("window-id"));

    if (! finder.foundWindow())
        return { nullptr, windowNotFound (command) };

    auto id = command.getString ("component-id");

    // With both ids empty this is passed over, so the next test reports the missing argument.
    if (id.isEmpty() && command.getString ("window-id").isNotEmpty())
        return { finder.getWindow(), {} };

    if (id.isEmpty())
        return { nullptr, "Missing argument: component-id" };

    if (auto* component = finder.findComponent (id))
        return { component, {} };

    return { nullptr, "Component not found: " + id };
}

juce::String CommandTarget::describe (const Command& command)
{
    return command.getString ("component-id");
}

juce::String CommandTarget::windowNotFound (const Command& command)
{
    return "Window not found: " + command.getString ("window-id");
}

juce::String CommandTarget::whyUnreachable (juce::Component& component, const Command& command)
{
    // The first reason wins: a hidden component that is also disabled is reported as not showing.
    if (! component.isShowing())
        return "Component is not showing: " + describe (command);

    if (! component.isEnabled())
        return "Component is disabled: " + describe (command);

    if (component.isCurrentlyBlockedByAnotherModalComponent())
        return "Component is blocked by a modal dialog: " + describe (command);

    return {};
}

void CommandTarget::postAfterAnswer (std::function<void()> action)
{
    juce::MessageManager::callAsync (std::move (action));
}

} // namespace vadozurev::e2e
