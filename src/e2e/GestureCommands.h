#pragma once

#include "e2e/CommandHandler.h"
#include "e2e/GestureTestWindow.h"

namespace vadozurev::e2e
{

/** The kit's commands for what needs more than a click: pointer gestures, hovering, pop-up menus,
    two-value sliders, and a test window of known components to try them on. Components and windows
    are named as for GenericCommands; points are arrays [x, y] in the component's own coordinates, its
    centre when left out. Runs on the message thread.

    | type              | arguments                                                  | data on success |
    |-------------------|------------------------------------------------------------|-----------------|
    | mouse-gesture     | component-id, point, button ("left", "right", "middle"), modifiers (an array of "shift", "ctrl", "alt"), click-count (1 or 2), path (an array of points to move through with the button down), release (an object: window-id, component-id, point; the same component when it names none) | - |
    | hover             | component-id, point                                        | -               |
    | choose-popup-item | item (a text, or an array of texts through sub-menus; a text of several is split at "/" unless an item has that whole text) | - |
    | get-slider-range  | component-id (a two- or three-value slider)                | min, max        |
    | set-slider-range  | component-id, min, max                                     | min, max (after the change) |
    | open-test-window  | window-id, x, y (its place on the screen)                  | -               |

    A gesture acts after its answer, as the kit's clicks do; one that ends over another window uses the
    X server's own pointer, whose events the program reads later.
*/
class GestureCommands  : public CommandHandler
{
public:
    GestureCommands();
    ~GestureCommands() override;

    std::optional<Response> process (const Command& command) override;

private:
    Response openTestWindow (const Command& command);

    juce::OwnedArray<GestureTestWindow> testWindows;

    JUCE_DECLARE_NON_COPYABLE (GestureCommands)
};

} // namespace vadozurev::e2e
