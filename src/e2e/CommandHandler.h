#pragma once

#include "e2e/Command.h"
#include "e2e/Response.h"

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
};

} // namespace vadozurev::e2e
