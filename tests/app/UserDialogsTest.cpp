/*
 * Removes the installed dialogs for a moment and checks what each question then does with its
 * callback.
 */
#include <gtest/gtest.h>

#include "app/UserDialogs.h"

#include <optional>

TEST (UserDialogs, WithNoneInstalledEveryQuestionIsDeclined)
{
    auto* installed = &UserDialogs::getCurrent();
    UserDialogs::setCurrent (nullptr);

    auto& dialogs = UserDialogs::getCurrent();
    // An empty optional means the callback was not called, which a plain false could not tell from
    // a declined question. The name and file callbacks, in contrast, must stay uncalled.
    std::optional<bool> ok;
    std::optional<UserDialogs::Answer> answer;
    bool named = false, chosen = false;

    dialogs.askOkCancel (UserDialogs::Icon::warning, "Replace?", "", [&] (bool a) { ok = a; });
    dialogs.askYesNoCancel (UserDialogs::Icon::question, "Save?", "", [&] (UserDialogs::Answer a) { answer = a; });
    dialogs.askForName ("Name", "", "x", [&] (const juce::String&) { named = true; });
    dialogs.chooseFileToOpen ("Open", {}, "*", [&] (const juce::File&) { chosen = true; });

    EXPECT_EQ (ok, std::optional<bool> (false));
    EXPECT_EQ (answer, std::optional<UserDialogs::Answer> (UserDialogs::Answer::cancel));
    EXPECT_FALSE (named);
    EXPECT_FALSE (chosen);

    // The setting outlives this test, so the former dialogs are put back.
    UserDialogs::setCurrent (installed);
}
