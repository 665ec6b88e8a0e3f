/*
 * Builds a one-field prompt and runs it modally without blocking the caller. askForNameAsync
 * creates the window through createNamePrompt, which passes it to prepareTextPrompt, and the
 * answer arrives in a modal callback from the message loop.
 */
#include "ui/look/AskForName.h"

namespace
{
    const juce::String editorName ("NameBox");

    std::unique_ptr<juce::AlertWindow> createNamePrompt (const juce::String& title, const juce::String& labelText,
                                                         const juce::String& name)
    {
        auto window = std::make_unique<juce::AlertWindow> (title, juce::String(), juce::MessageBoxIconType::NoIcon);
        window->addTextEditor (editorName, name, labelText);
        window->addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey));
        window->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
        // Comes last because it looks up the field and walks the buttons, which must have been
        // added by then.
        prepareTextPrompt (*window, editorName);
        return window;
    }
}

void prepareTextPrompt (juce::AlertWindow& prompt, const juce::String& editorName)
{
    auto* field = prompt.getTextEditor (editorName);
    jassert (field != nullptr);

    // The end-to-end test connection finds the prompt's parts by these ids.
    field->getProperties().set ("test-id", editorName);
    // Lower numbers come first in the focus order, so the field's 1 precedes the 2 given to each
    // button below.
    field->setExplicitFocusOrder (1);

    for (auto* child : prompt.getChildren())
    {
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
        {
            button->getProperties().set ("test-id", button->getButtonText());
            button->setExplicitFocusOrder (2);
        }
    }
}

void askForNameAsync (const juce::String& title, const juce::String& labelText, const juce::String& name,
                      std::function<void (const juce::String&)> onOk)
{
    // Ownership passes to the modal manager: the final true given to enterModalState makes it
    // delete the window on dismissal.
    auto* window = createNamePrompt (title, labelText, name).release();
    juce::Component::SafePointer<juce::AlertWindow> prompt (window);

    // The modal manager calls back before it deletes the prompt, so its text is still there.
    window->enterModalState (true, juce::ModalCallbackFunction::create ([prompt, onOk] (int result)
    {
        // OK returns 1 and Cancel 0, the values given to addButton.
        if (result != 0 && prompt != nullptr && onOk != nullptr)
            onOk (prompt->getTextEditorContents (editorName));
    }), true);
}
