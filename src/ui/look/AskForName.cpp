#include "ui/look/AskForName.h"
#include "app/RunLoopHeadroom.h"

bool askForName (const juce::String& title, const juce::String& labelText, juce::String& name)
{
    static const juce::String editorName ("NameBox");

    juce::AlertWindow window (title, {}, juce::MessageBoxIconType::NoIcon);
    window.addTextEditor (editorName, name, labelText);
    window.addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey));
    window.addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    // The end-to-end test connection finds the prompt's parts by these ids.
    window.getTextEditor (editorName)->getProperties().set ("test-id", editorName);

    for (auto* child : window.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
            button->getProperties().set ("test-id", button->getButtonText());

    if (RunLoopHeadroom::settled (window.runModalLoop()) == 0)
        return false;

    name = window.getTextEditorContents (editorName);
    return true;
}
