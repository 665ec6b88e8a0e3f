/*
 * Routes the program's questions to whichever dialog object is installed, through one file-wide
 * pointer. While that pointer is null, getCurrent() falls back to an object that declines at once,
 * so callers need no null check of their own.
 */
#include "app/UserDialogs.h"

namespace
{
    /** Declines each question at once, as a user who cancels every box would. */
    class DeclinedDialogs final  : public UserDialogs
    {
    public:
        void askForName (const juce::String&, const juce::String&, const juce::String&,
                         std::function<void (const juce::String&)>) override                        {}
        // The answer comes before this call returns, so a caller must not count on its callback
        // running later.
        void askOkCancel (Icon, const juce::String&, const juce::String&, std::function<void (bool)> onAnswer,
                          const juce::String&, const juce::String&) override                         { if (onAnswer) onAnswer (false); }
        void askYesNoCancel (Icon, const juce::String&, const juce::String&,
                             std::function<void (Answer)> onAnswer) override                         { if (onAnswer) onAnswer (Answer::cancel); }
        void showMessage (Icon, const juce::String&, const juce::String&) override                    {}
        void chooseFileToOpen (const juce::String&, const juce::File&, const juce::String&,
                               std::function<void (const juce::File&)>) override                     {}
        void chooseFileToSave (const juce::String&, const juce::File&, const juce::String&,
                               std::function<void (const juce::File&)>) override                     {}
        void askForNewTemplate (std::function<void (const juce::String&, const juce::String&)>) override {}
        void chooseTemplate (const juce::File&, std::function<void (const juce::File&)>) override      {}
    };

    // Not owned: whoever installs an instance must clear or replace this before destroying it.
    UserDialogs* current = nullptr;
}

UserDialogs& UserDialogs::getCurrent()
{
    // Built on the first call and kept until the program exits, so the returned reference stays
    // valid.
    static DeclinedDialogs declined;
    return current != nullptr ? *current : declined;
}

void UserDialogs::setCurrent (UserDialogs* dialogs) noexcept
{
    current = dialogs;
}
