/*
 * Lets code that knows only the UserDialogs interface ask the user something without blocking.
 * Each call returns before there is an answer, so a caller that needs one goes on in the function
 * it passes, and whatever that function refers to must still exist when it runs. The open file
 * chooser is the only state kept between calls.
 */
#pragma once

#include "app/UserDialogs.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The model's questions as the program's boxes, prompts and file choosers, each shown without waiting. */
class WindowDialogs final  : public UserDialogs
{
public:
    WindowDialogs();
    ~WindowDialogs() override;

    void askForName (const juce::String& title, const juce::String& labelText, const juce::String& name,
                     std::function<void (const juce::String&)> onOk) override;
    /* True means OK, false means Cancel; an empty button text gives the default one. */
    void askOkCancel (Icon icon, const juce::String& title, const juce::String& message,
                      std::function<void (bool)> onAnswer,
                      const juce::String& okText, const juce::String& cancelText) override;
    void askYesNoCancel (Icon icon, const juce::String& title, const juce::String& message,
                         std::function<void (Answer)> onAnswer) override;
    void showMessage (Icon icon, const juce::String& title, const juce::String& message) override;
    /* The callback is not run when the user cancels, here and in chooseFileToSave. */
    void chooseFileToOpen (const juce::String& title, const juce::File& initial, const juce::String& patterns,
                           std::function<void (const juce::File&)> onChosen) override;
    void chooseFileToSave (const juce::String& title, const juce::File& initial, const juce::String& patterns,
                           std::function<void (const juce::File&)> onChosen) override;
    void askForNewTemplate (std::function<void (const juce::String&, const juce::String&)> onSave) override;
    void chooseTemplate (const juce::File& templatesFolder, std::function<void (const juce::File&)> onChosen) override;

private:
    /* The flags are those of juce::FileBrowserComponent and decide between opening and saving. */
    void chooseFile (const juce::String& title, const juce::File& initial, const juce::String& patterns, int flags,
                     std::function<void (const juce::File&)> onChosen);

    /** The chooser that is open: the framework's asynchronous chooser lives as long as its object. */
    std::unique_ptr<juce::FileChooser> chooser;

    JUCE_DECLARE_NON_COPYABLE (WindowDialogs)
};
