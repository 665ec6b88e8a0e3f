#pragma once

#include "app/UserDialogs.h"

#include <deque>

namespace velmora::test
{
    /** The model's questions answered from a script, without a window: while it lives it is the installed
        instance. Each question is noted by its title and takes the next answer in the list; with the list
        used up it is declined. A name prompt takes the answer's text (no text: cancelled), a box of two
        buttons "ok" or "cancel" ("later": the box stays open, its callback kept in openQuestion), a box
        of three "yes", "no" or "cancel", a file chooser or the template browser a full path (no text:
        cancelled; "later": the chooser stays open, its callback kept in openChooser), the "New
        Template" dialog "name|description" (no text: cancelled). */
    class ScriptedDialogs final  : public UserDialogs
    {
    public:
        explicit ScriptedDialogs (std::initializer_list<juce::String> script = {})  : answers (script)
        {
            previous = &UserDialogs::getCurrent();
            UserDialogs::setCurrent (this);
        }

        ~ScriptedDialogs() override   { UserDialogs::setCurrent (previous); }

        void answer (const juce::String& text)    { answers.push_back (text); }

        /** The titles of the questions and messages, in order. */
        juce::StringArray titles;

        /** The messages of the boxes, in order. */
        juce::StringArray messages;

        /** The callback of the box of two buttons answered "later", for the test to answer when it likes. */
        std::function<void (bool)> openQuestion;

        /** The callback of the chooser answered "later", for the test to choose a file when it likes. */
        std::function<void (const juce::File&)> openChooser;

        void askForName (const juce::String& title, const juce::String&, const juce::String&,
                         std::function<void (const juce::String&)> onOk) override
        {
            if (const auto text = next (title, {}); text.isNotEmpty() && onOk != nullptr)
                onOk (text);
        }

        void askOkCancel (Icon, const juce::String& title, const juce::String& message, std::function<void (bool)> onAnswer,
                          const juce::String&, const juce::String&) override
        {
            const auto text = next (title, message);

            if (text == "later")
                openQuestion = std::move (onAnswer);
            else if (onAnswer != nullptr)
                onAnswer (text == "ok");
        }

        void askYesNoCancel (Icon, const juce::String& title, const juce::String& message,
                             std::function<void (Answer)> onAnswer) override
        {
            const auto text = next (title, message);

            if (onAnswer != nullptr)
                onAnswer (text == "yes" ? Answer::yes : text == "no" ? Answer::no : Answer::cancel);
        }

        void showMessage (Icon, const juce::String& title, const juce::String& message) override
        {
            titles.add (title);
            messages.add (message);
        }

        void chooseFileToOpen (const juce::String& title, const juce::File&, const juce::String&,
                               std::function<void (const juce::File&)> onChosen) override    { choose (title, std::move (onChosen)); }

        void chooseFileToSave (const juce::String& title, const juce::File&, const juce::String&,
                               std::function<void (const juce::File&)> onChosen) override    { choose (title, std::move (onChosen)); }

        /** The name and description come as one answer, "name|description". */
        void askForNewTemplate (std::function<void (const juce::String&, const juce::String&)> onSave) override
        {
            if (const auto text = next ("New Template", {}); text.isNotEmpty() && onSave != nullptr)
                onSave (text.upToFirstOccurrenceOf ("|", false, false), text.fromFirstOccurrenceOf ("|", false, false));
        }

        void chooseTemplate (const juce::File&, std::function<void (const juce::File&)> onChosen) override
        {
            choose ("New Project", std::move (onChosen));
        }

    private:
        juce::String next (const juce::String& title, const juce::String& message)
        {
            titles.add (title);
            messages.add (message);

            if (answers.empty())
                return {};

            auto text = answers.front();
            answers.pop_front();
            return text;
        }

        void choose (const juce::String& title, std::function<void (const juce::File&)> onChosen)
        {
            const auto path = next (title, {});

            if (path == "later")
                openChooser = std::move (onChosen);
            else if (path.isNotEmpty() && onChosen != nullptr)
                onChosen (juce::File (path));
        }

        std::deque<juce::String> answers;
        UserDialogs* previous = nullptr;
    };
}
