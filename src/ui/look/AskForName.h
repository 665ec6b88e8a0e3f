#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** Asks the user for a name in a modal prompt pre-filled with `name`.

    "OK" (or Return) writes the entered text into `name` and returns true, even when it is empty: the
    caller decides what an empty name means. "Cancel" (or Escape) leaves `name` alone and returns
    false. Runs a nested message loop; message thread only.
*/
bool askForName (const juce::String& title, const juce::String& labelText, juce::String& name);

/** The same prompt without waiting: "OK" (or Return) later calls onOk with the entered text, even when
    it is empty; "Cancel" (or Escape) calls nothing. The prompt deletes itself when answered. Message
    thread only.
*/
void askForNameAsync (const juce::String& title, const juce::String& labelText, const juce::String& name,
                      std::function<void (const juce::String&)> onOk);
