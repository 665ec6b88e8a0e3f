#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Asks the user for a name in a modal prompt pre-filled with `name`.

    "OK" (or Return) writes the entered text into `name` and returns true, even when it is empty: the
    caller decides what an empty name means. "Cancel" (or Escape) leaves `name` alone and returns
    false. Runs a nested message loop; message thread only.
*/
bool askForName (const juce::String& title, const juce::String& labelText, juce::String& name);
