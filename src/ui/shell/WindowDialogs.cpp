/*
 * Puts the model's questions to the user in alert boxes, prompts and file choosers, and passes the
 * answer to the caller's function later. The two boxes with a choice turn the number of the
 * pressed button into the answer, and report a cancel too. Both file questions go through
 * chooseFile with different flags; it owns the open chooser and stays silent when the user
 * cancels. Name and template questions are handed on to other components together with the
 * caller's function.
 */
#include "ui/shell/WindowDialogs.h"
#include "ui/look/AskForName.h"
#include "ui/shell/NewTemplateComponent.h"
#include "ui/shell/TemplateBrowser.h"

namespace
{
    // The switch has no default: none, and a value outside the list, end at the NoIcon return.
    juce::MessageBoxIconType toBoxIcon (UserDialogs::Icon icon)
    {
        switch (icon)
        {
            case UserDialogs::Icon::info:      return juce::MessageBoxIconType::InfoIcon;
            case UserDialogs::Icon::question:  return juce::MessageBoxIconType::QuestionIcon;
            case UserDialogs::Icon::warning:   return juce::MessageBoxIconType::WarningIcon;
            case UserDialogs::Icon::none:      break;
        }

        return juce::MessageBoxIconType::NoIcon;
    }

    /** Where a chooser starts. A folder that does not exist (the documents folder of a new account)
        would be taken for a file of that name and fill the name field: the chooser starts in the
        nearest folder above it that exists, with an empty name. A file named with one of the
        patterns' extensions is a suggested name and stays. */
    juce::File startingPoint (const juce::File& initial, const juce::String& patterns)
    {
        // The stars are dropped to make a suffix list, "*.abc;*.xyz" becoming ".abc;.xyz". The
        // test for a non-empty extension matters for the pattern "*": its list is empty, which a
        // name without extension, such as a missing folder's, would match.
        if (initial == juce::File() || initial.isDirectory() || initial.existsAsFile()
             || (initial.getFileExtension().isNotEmpty() && initial.hasFileExtension (patterns.removeCharacters ("*"))))
            return initial;

        auto folder = initial.getParentDirectory();

        // With /home/a/Documents missing and /home/a present, the result is /home/a. The root is
        // its own parent, which ends the loop when no folder on the path exists.
        while (! folder.isDirectory() && folder != folder.getParentDirectory())
            folder = folder.getParentDirectory();

        return folder;
    }
}

WindowDialogs::WindowDialogs() = default;
WindowDialogs::~WindowDialogs() = default;

void WindowDialogs::askForName (const juce::String& title, const juce::String& labelText, const juce::String& name,
                                std::function<void (const juce::String&)> onOk)
{
    askForNameAsync (title, labelText, name, std::move (onOk));
}

void WindowDialogs::askOkCancel (Icon icon, const juce::String& title, const juce::String& message,
                                 std::function<void (bool)> onAnswer,
                                 const juce::String& okText, const juce::String& cancelText)
{
    // The first button answers 1 and the second 0. An empty button text stands for the translated
    // default.
    juce::AlertWindow::showAsync (juce::MessageBoxOptions().withIconType (toBoxIcon (icon)).withTitle (title).withMessage (message)
                                      .withButton (okText.isEmpty() ? TRANS ("OK") : okText)
                                      .withButton (cancelText.isEmpty() ? TRANS ("Cancel") : cancelText),
                                  [onAnswer] (int result)
                                  {
                                      if (onAnswer != nullptr)
                                          onAnswer (result != 0);
                                  });
}

void WindowDialogs::askYesNoCancel (Icon icon, const juce::String& title, const juce::String& message,
                                    std::function<void (Answer)> onAnswer)
{
    // The box's buttons answer 1, 2 and 0, in their order.
    juce::AlertWindow::showAsync (juce::MessageBoxOptions().withIconType (toBoxIcon (icon)).withTitle (title).withMessage (message)
                                      .withButton (TRANS ("Yes")).withButton (TRANS ("No")).withButton (TRANS ("Cancel")),
                                  [onAnswer] (int result)
                                  {
                                      // Only 1 and 2 are named; all else counts as cancel, so a
                                      // box closed without a choice is not taken for a no.
                                      if (onAnswer != nullptr)
                                          onAnswer (result == 1 ? Answer::yes : result == 2 ? Answer::no : Answer::cancel);
                                  });
}

void WindowDialogs::showMessage (Icon icon, const juce::String& title, const juce::String& message)
{
    juce::AlertWindow::showMessageBoxAsync (toBoxIcon (icon), title, message);
}

void WindowDialogs::chooseFileToOpen (const juce::String& title, const juce::File& initial, const juce::String& patterns,
                                      std::function<void (const juce::File&)> onChosen)
{
    chooseFile (title, initial, patterns, juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                std::move (onChosen));
}

void WindowDialogs::chooseFileToSave (const juce::String& title, const juce::File& initial, const juce::String& patterns,
                                      std::function<void (const juce::File&)> onChosen)
{
    // The overwrite flag makes the chooser ask before it returns a file that exists.
    chooseFile (title, initial, patterns, juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                            | juce::FileBrowserComponent::warnAboutOverwriting,
                std::move (onChosen));
}

void WindowDialogs::askForNewTemplate (std::function<void (const juce::String&, const juce::String&)> onSave)
{
    NewTemplateComponent::launchAsync (std::move (onSave));
}

void WindowDialogs::chooseTemplate (const juce::File& templatesFolder, std::function<void (const juce::File&)> onChosen)
{
    TemplateBrowser::launchAsync (std::move (onChosen), templatesFolder);
}

void WindowDialogs::chooseFile (const juce::String& title, const juce::File& initial, const juce::String& patterns,
                                int flags, std::function<void (const juce::File&)> onChosen)
{
    // One chooser at a time, as with the framework's modal chooser: a second request replaces the first.
    chooser = std::make_unique<juce::FileChooser> (title, startingPoint (initial, patterns), patterns);
    // The launch returns at once. Replacing or destroying the chooser while it is open also drops
    // its callback, so the caller of a replaced request hears nothing.
    chooser->launchAsync (flags, [onChosen] (const juce::FileChooser& fc)
    {
        // A cancelled chooser gives an empty File.
        if (const auto file = fc.getResult(); file != juce::File() && onChosen != nullptr)
            onChosen (file);
    });
}
