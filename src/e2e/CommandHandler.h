#pragma once

#include "e2e/Command.h"
#include "e2e/Response.h"

#include <functional>
#include <optional>

namespace vadozurev::e2e
{

/** Something that answers some of the test driver's commands.

    The test centre offers each command to its handlers in the order they were added; the first that
    returns a response answers it.
*/
class CommandHandler
{
public:
    virtual ~CommandHandler() = default;

    /** Called on the message thread. Returns the response for a command this handler owns, or nothing
        to let the next handler (and finally the kit's own commands) have it.
    */
    virtual std::optional<Response> process (const Command& command) = 0;

    /** Called on the message thread before process, for a command whose work goes on after the call (a
        question to the user, say). Returns true when this handler owns the command and will call answer
        once, on the message thread, when the work has ended; the commands after it run meanwhile.
    */
    virtual bool processLater (const Command& command, std::function<void (Response)> answer)
    {
        juce::ignoreUnused (command, answer);
        return false;
    }
};

} // namespace vadozurev::e2e
