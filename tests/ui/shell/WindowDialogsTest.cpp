#include <gtest/gtest.h>

#include "app/AlertAnswerer.h"
#include "ui/shell/WindowDialogs.h"

#include <optional>

using namespace velmora::test;

namespace
{
    /** The box's answer, once its callback has come; the box is answered by clicking the button. */
    template <typename Answer, typename Ask>
    std::optional<Answer> answerBox (const juce::String& buttonText, Ask&& ask)
    {
        AlertAnswerer answerer { juce::StringArray (buttonText) };
        std::optional<Answer> answer;
        ask ([&answer] (Answer a) { answer = a; });
        EXPECT_FALSE (answer.has_value()) << "the caller goes on before the user answers";
        dispatchMessagesUntil ([&] { return answer.has_value(); }, 20000);
        return answer;
    }
}

TEST (WindowDialogs, EachButtonOfTheBoxesReachesTheCallerAsItsAnswer)
{
    WindowDialogs dialogs;
    using Answer = UserDialogs::Answer;

    const auto okCancel = [&] (auto callback) { dialogs.askOkCancel (UserDialogs::Icon::question, "Remove?", "Really?", callback, "Remove", "Keep"); };
    EXPECT_EQ (answerBox<bool> ("Remove", okCancel), std::optional<bool> (true));
    EXPECT_EQ (answerBox<bool> ("Keep", okCancel), std::optional<bool> (false));

    const auto yesNoCancel = [&] (auto callback) { dialogs.askYesNoCancel (UserDialogs::Icon::question, "Save Project?", "Save?", callback); };
    const std::pair<const char*, Answer> buttons[] = { { "Yes", Answer::yes }, { "No", Answer::no }, { "Cancel", Answer::cancel } };

    for (const auto& [text, expected] : buttons)
        EXPECT_EQ (answerBox<Answer> (text, yesNoCancel), std::optional<Answer> (expected)) << text;
}

TEST (WindowDialogs, TheNamePromptHandsOnTheTextOnOkAndNothingOnCancel)
{
    WindowDialogs dialogs;

    for (const auto* button : { "OK", "Cancel" })
    {
        AlertAnswerer answerer { juce::StringArray (button) };
        answerer.beforeAnswer = [] (juce::AlertWindow& box) { box.getTextEditor ("NameBox")->setText ("Verse"); };

        std::optional<juce::String> name;
        dialogs.askForName ("Rename", "New Name", "Intro", [&name] (const juce::String& n) { name = n; });
        ASSERT_TRUE (dispatchMessagesUntil ([&] { return ! answerer.titles.isEmpty(); }, 20000)) << button;
        deliverPendingMessages();

        EXPECT_EQ (name, juce::String (button) == "OK" ? std::optional<juce::String> ("Verse") : std::nullopt) << button;
    }
}
