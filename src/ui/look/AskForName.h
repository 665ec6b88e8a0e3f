#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** Asks the user for a name in a prompt pre-filled with `name`, without waiting: "OK" (or Return) later
    calls onOk with the entered text, even when it is empty; "Cancel" (or Escape) calls nothing. The
    prompt deletes itself when answered. Message thread only.
*/
void askForNameAsync (const juce::String& title, const juce::String& labelText, const juce::String& name,
                      std::function<void (const juce::String&)> onOk);
