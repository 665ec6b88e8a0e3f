#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** Asks the user for a name in a prompt pre-filled with `name`, without waiting: "OK" (or Return) later
    calls onOk with the entered text, even when it is empty; "Cancel" (or Escape) calls nothing. The
    prompt deletes itself when answered. Message thread only.
*/
void askForNameAsync (const juce::String& title, const juce::String& labelText, const juce::String& name,
                      std::function<void (const juce::String&)> onOk);

/** Readies an alert window that asks for a text in its field named `editorName`, once its buttons are
    added: the field and each button carry their name and text as test ids, and the field comes first
    for the keyboard, so that it has the focus whenever the prompt has and the user types into it at
    once (the framework puts an alert window's buttons before its fields).
*/
void prepareTextPrompt (juce::AlertWindow& prompt, const juce::String& editorName);
