#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/**
    The questions the program's model puts to the user: a name, a confirmation, a choice of three, a file,
    a template.

    The model asks through the current instance and goes on in the callback; nothing waits, so no message
    loop runs inside a half-done operation. The window installs the instance that shows boxes at start;
    until one is installed (a model without a window, as in tests) every question is declined: the
    callback gets Cancel, or is not called where only a positive answer calls it. Message thread only.
*/
class UserDialogs
{
public:
    virtual ~UserDialogs() = default;

    enum class Icon { none, info, question, warning };
    enum class Answer { yes, no, cancel };

    /** A prompt pre-filled with `name`: "OK" (or Return) calls onOk with the entered text, even when it
        is empty, as the caller decides what an empty name means; "Cancel" (or Escape) calls nothing. */
    virtual void askForName (const juce::String& title, const juce::String& labelText, const juce::String& name,
                             std::function<void (const juce::String&)> onOk) = 0;

    /** A box with two buttons; onAnswer gets true for the first ("OK" unless given). */
    virtual void askOkCancel (Icon icon, const juce::String& title, const juce::String& message,
                              std::function<void (bool)> onAnswer,
                              const juce::String& okText = {}, const juce::String& cancelText = {}) = 0;

    /** A box with "Yes", "No" and "Cancel". */
    virtual void askYesNoCancel (Icon icon, const juce::String& title, const juce::String& message,
                                 std::function<void (Answer)> onAnswer) = 0;

    /** A box with one button, that asks nothing. */
    virtual void showMessage (Icon icon, const juce::String& title, const juce::String& message) = 0;

    /** A file to open or to save: onChosen is called only when the user picks one. */
    virtual void chooseFileToOpen (const juce::String& title, const juce::File& initial, const juce::String& patterns,
                                   std::function<void (const juce::File&)> onChosen) = 0;
    virtual void chooseFileToSave (const juce::String& title, const juce::File& initial, const juce::String& patterns,
                                   std::function<void (const juce::File&)> onChosen) = 0;

    /** The "New Template" dialog: onSave gets the name and the description typed; a dialog closed
        otherwise calls nothing. */
    virtual void askForNewTemplate (std::function<void (const juce::String& name, const juce::String& description)> onSave) = 0;

    /** The template browser over the folder: onChosen gets the template chosen, or no file for the
        empty project; a dialog closed otherwise calls nothing. */
    virtual void chooseTemplate (const juce::File& templatesFolder, std::function<void (const juce::File&)> onChosen) = 0;

    /** The installed instance, or one that declines every question. */
    static UserDialogs& getCurrent();

    /** Installs the instance the model asks from now on (null: none); the caller keeps it alive while
        it is installed. */
    static void setCurrent (UserDialogs* dialogs) noexcept;
};
