#pragma once

#include "e2e/CommandHandler.h"
#include "e2e/GestureCommands.h"

namespace vadozurev::e2e
{

/** The kit's own commands, which work on any JUCE user interface. Runs on the message thread.

    Components are named by "component-id" (their "test-id" property; inside alert windows and the
    framework's file chooser also a button's text, or the label of a text editor), and every command takes an optional "window-id" that limits the search to that
    window (its "window-id" property; an alert window's title). A window id without a component id
    names the window itself. Arguments and data, by command type:

    | type                     | arguments                                   | data on success              |
    |--------------------------|---------------------------------------------|------------------------------|
    | click-component          | component-id (a hidden one whose parent shows is hovered first, for controls shown only under the pointer) | - |
    | key-press                | key ("ctrl + Q", "shift + tab", "a"), component-id (gets the focus first) | -  |
    | get-screenshot           | component-id (else the window), path (also write the PNG there) | image (PNG, base64), width, height |
    | get-component-visibility | component-id                                | visible (showing on screen)  |
    | get-component-enablement | component-id                                | enabled                      |
    | get-component-text       | component-id (button, label, text editor, combo box; a window: its title, an alert window: "Title. Message") | text |
    | get-focus-component      | -                                           | component-id (of the focused component or its nearest parent with one; empty when none) |
    | get-component-count      | component-id (empty: every component with a test-id) | count               |
    | grab-focus               | component-id                                | -                            |
    | quit                     | -                                           | -                            |
    | invoke-menu              | menu (a menu bar's menu name), item (an item's text, also in sub-menus) | -  |
    | get-slider-value         | component-id                                | value                        |
    | set-slider-value         | component-id, value                         | value (after the change)     |
    | set-text-editor-text     | component-id, text                          | text (after the change)      |

    The commands that act as the user would (click-component, key-press, invoke-menu, quit) answer
    first and act in a message posted right after the answer, so that a modal loop started by the action
    (a dialog, the quit question) cannot hold the answer back. Like the user, they cannot reach a hidden
    or disabled component or one behind a modal dialog.

    Commands of no type above go on to the gestures' commands (GestureCommands).
*/
class GenericCommands  : public CommandHandler
{
public:
    std::optional<Response> process (const Command& command) override;

private:
    GestureCommands gestureCommands;
};

} // namespace vadozurev::e2e
