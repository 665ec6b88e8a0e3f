#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The modifiers of the press that began a button's click, for the button's click handler.

    A button clicks on the release, and on Linux X11 has already taken the released button out of the
    current modifiers by then, so a handler that reads ModifierKeys::currentModifiers never sees a right
    click. This watches the button's presses instead; outside a mouse click (a key that triggers the
    button) it holds no modifiers.

    @code
    PressModifiers midiMutePress { midiMuteButton };
    ...
    processor.toggleState (midiMuteControl, midiMutePress.asksForExclusive());
    @endcode

    Message thread only; the button must outlive it.
*/
class PressModifiers  : private juce::MouseListener
{
public:
    explicit PressModifiers (juce::Component& watchedButton);
    ~PressModifiers() override;

    /** The modifiers at the press of the click being handled; none outside a mouse click. */
    juce::ModifierKeys get() const noexcept                 { return modifiers; }

    /** A right click or a click with the command key: the exclusive form of a toggle. */
    bool asksForExclusive() const noexcept                  { return modifiers.isCommandDown() || modifiers.isRightButtonDown(); }

private:
    // The button's own mouseUp, which sends the click, runs before its mouse listeners hear the release.
    void mouseDown (const juce::MouseEvent& e) override     { modifiers = e.mods; }
    void mouseUp (const juce::MouseEvent&) override         { modifiers = {}; }

    juce::Component& button;
    juce::ModifierKeys modifiers;

    JUCE_DECLARE_NON_COPYABLE (PressModifiers)
};
