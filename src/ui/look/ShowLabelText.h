#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** Shows the text in the label unless the user is typing into it. Setting a label's text closes its
    editor and drops what was typed, and the models behind these labels change at any moment (a
    controller, a remote or the MIDI clock): what is typed is set when it is committed. */
void showLabelText (juce::Label& label, const juce::String& text);

/** For a label's editorHidden(): once what was typed is committed or dropped (after that call), the
    label shows the text of that moment, which may have changed while the user typed. The text is asked
    for then; the label's owner outlives the label. */
void showLabelTextOnceEdited (juce::Label& label, std::function<juce::String()> currentText);
