#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vadozurev::e2e
{

/** The X server's real pointer and modifier keys, moved and pressed through the XTEST extension on the
    program's own display, as a user's mouse would. The server delivers the events to whichever windows
    they reach, in order; the program reads them later, from its event loop.
*/
class XTestPointer
{
public:
    /** Opens its own connection to the display; isOpen() tells whether that and the extension worked. */
    XTestPointer();
    ~XTestPointer();

    bool isOpen() const noexcept        { return display != nullptr; }

    /** Moves the pointer to a point on the screen, in JUCE's (logical) desktop coordinates. */
    void moveTo (juce::Point<float> screenPosition);

    /** Presses or releases one of the mouse button flags of ModifierKeys. */
    void setButton (juce::ModifierKeys::Flags button, bool down);

    /** Presses or releases the shift, ctrl and alt keys among the modifiers. */
    void setKeys (juce::ModifierKeys keys, bool down);

    /** Sends the program's own connection an event that means nothing to it, so that it reads again.
        Events the program's connection has taken in while it waited for an answer to a request stay in
        its queue, unread, until more arrives: a button release could otherwise wait there for good.
    */
    void wakeProgram();

    /** True when the server shows each of the program's windows where the program last put it. The
        program moves its windows through its own connection, so a pointer event this one makes before
        the server has done a move would reach the program measured from the window's old place.
    */
    bool hasPlacedProgramWindows() const;

    /** Sends what has been queued and waits until the server has taken it. */
    void flush();

private:
    void* display = nullptr;    // the X display, kept untyped so that X's headers stay out of ours

    JUCE_DECLARE_NON_COPYABLE (XTestPointer)
};

} // namespace vadozurev::e2e
