#pragma once

#include "e2e/Command.h"
#include "e2e/Response.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace vadozurev::e2e
{

/** The component that a command names by "window-id" and "component-id", or the reason why there is
    none, and the checks the kit's commands share. Use on the message thread only.

    A window id without a component id names the window itself.
*/
struct CommandTarget
{
    juce::Component* component = nullptr;
    juce::String error;

    /** Finds the component that the command's arguments name. */
    static CommandTarget find (const Command& command);

    /** The component id that error texts name the component by. */
    static juce::String describe (const Command& command);

    static juce::String windowNotFound (const Command& command);

    /** Why the user could not operate this component now, or an empty text when they could. */
    static juce::String whyUnreachable (juce::Component& component, const Command& command);

    /** Runs the action after the answer to the current command has gone out, so that a modal loop that
        the action starts cannot hold the answer back.
    */
    static void postAfterAnswer (std::function<void()> action);

    //==============================================================================
    /** Runs the function on the named component when it is of that type. */
    template <typename Type, typename Function>
    static Response withComponent (const Command& command, const char* kind, Function&& function)
    {
        auto target = find (command);

        if (target.component == nullptr)
            return Response::fail (target.error);

        if (auto* typed = dynamic_cast<Type*> (target.component))
            return function (*typed);

        return Response::fail ("Component is not " + juce::String (kind) + ": " + describe (command));
    }

    /** Runs the function on the named component when the user could operate it. */
    template <typename Type, typename Function>
    static Response withReachableComponent (const Command& command, const char* kind, Function&& function)
    {
        return withComponent<Type> (command, kind, [&] (Type& component)
        {
            auto reason = whyUnreachable (component, command);
            return reason.isEmpty() ? function (component) : Response::fail (reason);
        });
    }
};

} // namespace vadozurev::e2e
