#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <vector>

namespace velmora::test
{

/** A test's own connection to an X server, to look at the program's windows as the server and the
    window manager keep them (their stacking, their window-manager state, where they are on the screen)
    and to move the server's pointer through the XTEST extension as a user's hand moves it.

    Windows are named by the title the program gives them (the window's name). Deleting it closes the
    connection; the pointer's buttons that it pressed are released first.
*/
class XDesktop
{
public:
    using Window = unsigned long;

    XDesktop() = default;
    ~XDesktop();

    /** Connects to the display (for example ":5"); false when it cannot, or when the server has no XTEST. */
    bool open (const juce::String& display);

    //==============================================================================
    /** The shown (viewable) window with this title; 0 when there is none. */
    Window findWindow (const juce::String& title);

    /** The shown window with a title that covers exactly this area of the screen (as the program
        gives its window's bounds); 0 when there is none. */
    Window findWindow (juce::Rectangle<int> screenBounds);

    /** The shown window, with a title or without, that covers exactly this area and holds no shown
        window of the same area (the program's window rather than a frame around it); 0 when there is
        none. */
    Window findInnermostWindow (juce::Rectangle<int> screenBounds);

    /** True while the window is mapped and all its ancestors are. */
    bool isViewable (Window window);

    /** The window's area on the screen (inside any frame the window manager puts around it). */
    juce::Rectangle<int> getScreenBounds (Window window);

    /** The area of the screen that the window's frame covers: the window manager's frame that holds it,
        or the window itself where it has none, borders included. */
    juce::Rectangle<int> getFrameBounds (Window window);

    /** The work area a window manager gives the windows (its _NET_WORKAREA for the first desktop); the
        whole screen where none is published. */
    juce::Rectangle<int> getWorkArea();

    /** True when the first window shows above the second: the frame (or the window itself, without a
        window manager) that holds it comes later among the screen's top-level windows.
    */
    bool isAbove (Window upper, Window lower);

    /** The names of the states in the window's _NET_WM_STATE (for example "_NET_WM_STATE_ABOVE"). */
    juce::StringArray getWindowManagerState (Window window);

    /** The window WM_TRANSIENT_FOR names; 0 when none. */
    Window getTransientFor (Window window);

    /** The window with the keyboard focus: the root window, or 0 (None), when no window has it. */
    Window getFocus();
    Window getRoot() const noexcept     { return root; }

    /** Every shown window, top-down and in its stacking, with where it is on the screen, and the window
        with the keyboard focus, as one text: it changes whenever anything on the screen comes, goes,
        moves, is restacked or takes the focus. */
    juce::String describeScreen();

    /** The window's id and the title of the nearest titled window holding it, for messages. */
    juce::String describe (Window window);

    /** Gives the window the keyboard focus, as a window manager does; 0 (None) leaves no window with it,
        as a window manager does for a moment while it hands the focus on. */
    void setFocus (Window window);

    /** Asks the window manager to minimise the window, as its title bar's button does, and waits until
        the window is no longer shown; false when it stays shown for 5 s. */
    bool minimise (Window window);

    /** Asks the window manager to bring a minimised window back, as a task bar's button does, and waits
        until it is shown; false when it stays hidden for 5 s. */
    bool restore (Window window);

    /** Opens a window of another program (this connection's) over the screen's top left corner and
        gives it the keyboard focus, which sends the program to the background; closing it hands the
        focus back as a desktop does. */
    void openOtherProgramWindow();
    void closeOtherProgramWindow();

    //==============================================================================
    /** Moves the pointer there at once. */
    void moveTo (juce::Point<int> screenPoint);

    /** Moves the pointer from where it is to there in steps of a few pixels, pausing between them as a
        hand's move does (about a millisecond a pixel).
    */
    void glideTo (juce::Point<int> screenPoint);

    void press (int button = 1);
    void release (int button = 1);

    /** Glides there, presses and releases the button, as a user's click. */
    void click (juce::Point<int> screenPoint, int button = 1);

    /** Glides there, presses, glides to the release point with the button down and releases, as a
        user's steady drag. */
    void drag (juce::Point<int> from, juce::Point<int> to);

    /** A press, then moves of the given sizes straight to the release point within a few milliseconds,
        as a quick flick of the hand: the program reads the press and the moves together.
    */
    void quickDrag (juce::Point<int> from, juce::Point<int> to, int steps = 3);

    //==============================================================================
    /** Types the text with the X server's keyboard through XTEST, a key at a time as a user types
        (Shift held for the characters that need it), into whatever window has the keyboard focus.
    */
    void type (const juce::String& text);

    /** Presses and releases a key, named as X names keys ("Return", "Escape", "q"), with the
        modifier keys named held ("Control_L", "Shift_L"), into whatever window has the focus.
    */
    void typeKey (const juce::String& keyName, const juce::StringArray& modifiers = {});

    /** Presses (down) or releases the keys, named as X names them ("Shift_L", "Control_L"), and leaves
        them so: a user holding a key while choosing a menu's entry. */
    void holdKeys (const juce::StringArray& keyNames, bool down);

    /** Sends what waits and waits until the server has handled it. */
    void sync();

private:
    void* display = nullptr;
    Window root = 0;
    int pressedButtons = 0;
    Window otherWindow = 0;
    juce::Point<int> pointer;

    Window topLevelOf (Window window);
    void typeKeySym (unsigned long keySym, const juce::StringArray& modifiers);
    bool waitUntilViewable (Window window, bool viewable);
    bool isManagedAsNormal (Window window);
    Window findWindow (const std::function<bool (Window)>& matches);

    JUCE_DECLARE_NON_COPYABLE (XDesktop)
};

} // namespace velmora::test
