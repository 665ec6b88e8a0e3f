#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

/** What the program tells a desktop's window manager about its floating windows, beyond what the
    framework tells it.

    The framework marks an always-on-top window as such ("above") only when it creates the native
    window. A window manager drops that mark whenever the window is hidden (the desktop standard has it
    remove the state of a withdrawn window), so a floating window shown again would come back as a
    plain window and fall behind the main window at the next click there. Message thread only.
*/
class WindowManagerHints
{
public:
    /** Asks the window manager to keep the shown window above the normal windows and marks it so for
        its next showing; without a window manager, or for a window not on the desktop, nothing happens.
    */
    static void keepAbove (juce::Component& window);

    /** Brings the window in front of the others, and to the front of the framework's own order, without
        giving it the keyboard focus. The framework's toFront asks the window manager to activate the
        window on X11 whatever it is told, so a window that raises another when it gains the focus (a
        plug-in's header and editor windows) would take the focus back and forth, each change counting
        the program out of the foreground for a moment, which closes its open menu, and would bring the
        other window back as soon as the user minimised it.
    */
    static void raise (juce::Component& window);

    /** Keeps the window above at each of its showings while it is always on top (the framework's flag),
        from now until it is deleted; while the window manager has it minimised, it is hidden, so that the
        main window takes the clicks where it was, and it shows again when the user brings it back. */
    static void keepAboveWhenShown (juce::Component& window);

    /** Tells the window manager that the window (a window without the window manager's frame) is
        maximised, or no longer is, as the framework does for a full-screen window with the native title
        bar; once no longer maximised, the window goes where the framework has it. Nothing happens when
        the window manager was told so already.

        A window manager takes a window without its frame that covers the whole screen for a full-screen
        window of the old kind (a film, a game) and lifts it above the windows kept above the others
        while it has the focus, so that the program's floating windows and boxes fall behind it; a
        window it has as maximised before it covers the screen stays among the normal windows.
    */
    static void setMaximised (juce::ResizableWindow& window, bool maximised);

    /** Shows the windows again. When the keyboard focus is in a dialog that a hosted plug-in opened on its
        own connection for its editor (the user clicked it to bring the program back), it stays there: the
        framework activates every window it shows, and a window manager would otherwise hand the focus to
        the last one whenever the dialog's own program had not yet noted the click.
    */
    static void showKeepingPluginDialogFocus (const juce::Array<juce::Component*>& windows);

    /** Whether the keyboard focus is in one of the program's windows (true) or in another program's
        (false), as the X server has it; nothing while no window has the focus, as for a moment when a
        window closes and the window manager hands the focus on, or without a display. A dialog that a
        hosted plug-in opens on its own connection for its editor is one of the program's too.
    */
    static std::optional<bool> isFocusInProgram();
};
