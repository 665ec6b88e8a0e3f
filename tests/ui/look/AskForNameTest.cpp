/*
 * Checks the name prompt by driving its real window: what it shows, and how it answers its buttons
 * and keys. askWith() opens the prompt, lets the test act on it through helpers that find its
 * children by their test id, then runs the message loop until it has closed. A press only starts
 * the closing, so the outcome can be read only after that wait.
 */
#include "LookTestHelpers.h"

#include "app/AlertAnswerer.h"
#include "ui/look/AskForName.h"

namespace
{
    juce::Component* findInPrompt (juce::Component& parent, const juce::String& id)
    {
        // Looks at direct children only; null when none of them has the id.
        for (auto* child : parent.getChildren())
            if (child->getProperties()["test-id"].toString() == id)
                return child;

        return nullptr;
    }

    // Asks for a name and hands the prompt to `answer`; true when the prompt answered with a name. A
    // prompt that `answer` cannot close is cancelled, so that a fault fails the test instead of hanging it.
    bool askWith (juce::String& name, std::function<void (juce::AlertWindow&)> answer)
    {
        bool accepted = false;
        // The callback writes to locals of askWith() by reference, so the prompt has to be closed
        // before the method returns.
        askForNameAsync ("Rename Snapshot", "Snapshot Name:", name, [&] (const juce::String& entered)
        {
            accepted = true;
            name = entered;
        });

        // The prompt is expected to be modal as soon as askForNameAsync() returns, before any
        // message runs.
        auto* prompt = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
        EXPECT_NE (prompt, nullptr);

        if (prompt == nullptr)
            return false;

        // Becomes null when the window is deleted, which tells a prompt that has closed from one
        // still waiting for an answer.
        juce::Component::SafePointer<juce::AlertWindow> open (prompt);
        answer (*prompt);
        EXPECT_TRUE (velmora::test::awaitBoxesClosed (5000));

        if (open != nullptr)
        {
            open->exitModalState (0);
            velmora::test::awaitBoxesClosed();
        }

        return accepted;
    }

    void pressButton (juce::AlertWindow& prompt, const char* testId)
    {
        auto* button = dynamic_cast<juce::Button*> (findInPrompt (prompt, testId));
        ASSERT_NE (button, nullptr) << testId;
        // triggerClick() posts the click, so nothing happens until askWith() runs the message
        // loop.
        button->triggerClick();
    }

    void typeName (juce::AlertWindow& prompt, const juce::String& text)
    {
        auto* editor = dynamic_cast<juce::TextEditor*> (findInPrompt (prompt, "NameBox"));
        ASSERT_NE (editor, nullptr);
        editor->setText (text);
    }

    // As a key press reaching the prompt: its buttons answer to their shortcut keys.
    void pressKey (juce::Component& prompt, int keyCode)
    {
        EXPECT_TRUE (prompt.keyPressed (juce::KeyPress (keyCode)));
    }

    TEST (AskForName, ShowsTitleLabelAndCurrentName)
    {
        juce::String name ("Old Name");

        askWith (name, [] (juce::AlertWindow& prompt)
        {
            EXPECT_EQ (prompt.getName(), "Rename Snapshot");
            EXPECT_EQ (prompt.getTextEditorContents ("NameBox"), "Old Name");
            EXPECT_NE (findInPrompt (prompt, "NameBox"), nullptr);
            EXPECT_NE (findInPrompt (prompt, "OK"), nullptr);
            EXPECT_NE (findInPrompt (prompt, "Cancel"), nullptr);
            pressButton (prompt, "Cancel");
        });
    }

    TEST (AskForName, AnswersWithTheTextOrNothing)
    {
        struct Case
        {
            const char* how;
            std::function<void (juce::AlertWindow&)> answer;
            bool accepted;
            const char* nameAfter;
        };

        // An empty name confirmed with OK is still an answer: it is accepted and the name becomes
        // empty. After Cancel or Escape the callback must not run, so the typed text is dropped
        // and "Old Name" stays.
        const Case cases[] = {
            { "OK after typing",      [] (auto& p) { typeName (p, "New Name"); pressButton (p, "OK"); },     true,  "New Name" },
            { "OK with an empty box", [] (auto& p) { typeName (p, {}); pressButton (p, "OK"); },             true,  "" },
            { "Return",               [] (auto& p) { typeName (p, "Typed"); pressKey (p, juce::KeyPress::returnKey); },
                                      true, "Typed" },
            { "Cancel after typing",  [] (auto& p) { typeName (p, "New Name"); pressButton (p, "Cancel"); }, false, "Old Name" },
            { "Escape",               [] (auto& p) { typeName (p, "Typed"); pressKey (p, juce::KeyPress::escapeKey); },
                                      false, "Old Name" },
        };

        for (const auto& c : cases)
        {
            juce::String name ("Old Name");
            EXPECT_EQ (askWith (name, c.answer), c.accepted) << c.how;
            EXPECT_EQ (name, c.nameAfter) << c.how;
        }
    }
}
