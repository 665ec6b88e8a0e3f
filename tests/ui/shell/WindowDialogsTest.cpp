/*
 * Drives the message boxes, the name prompt and the JUCE file chooser through WindowDialogs. The
 * boxes answer through callbacks, so their tests set up an AlertAnswerer first, ask, and then pump
 * messages until the result has come in. The file dialog is not answered: its test finds it as the
 * current modal component, inspects its parts and closes it itself.
 */
#include <gtest/gtest.h>

#include "app/AlertAnswerer.h"
#include "app/FileChooserAnswerer.h"
#include "ui/look/TarnwickLookAndFeel.h"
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
        // Asking must return at once: an answer that is already here would mean that the callback
        // ran inside the call.
        EXPECT_FALSE (answer.has_value()) << "the caller goes on before the user answers";
        dispatchMessagesUntil ([&] { return answer.has_value(); }, 20000);
        // Still empty after a time-out. That differs from an optional holding false, so a missing
        // answer cannot pass for a click on "Keep".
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
        // The text is typed in both cases, so with "Cancel" there is a changed name that must not
        // reach the callback.
        answerer.beforeAnswer = [] (juce::AlertWindow& box) { box.getTextEditor ("NameBox")->setText ("Verse"); };

        std::optional<juce::String> name;
        dialogs.askForName ("Rename", "New Name", "Intro", [&name] (const juce::String& n) { name = n; });
        ASSERT_TRUE (dispatchMessagesUntil ([&] { return ! answerer.titles.isEmpty(); }, 20000)) << button;
        // A title only shows that the answerer has met the box. The callback may still be queued,
        // so the queue is emptied before the name is read.
        deliverPendingMessages();

        // On "Cancel" the optional must stay empty: a callback with an empty string would fail
        // here too.
        EXPECT_EQ (name, juce::String (button) == "OK" ? std::optional<juce::String> ("Verse") : std::nullopt) << button;
    }
}

// The program's own file dialog, as a new account sees it: the documents folder does not exist yet.
// The chooser starts in the nearest folder that does, with an empty name (a suggested project name
// stays), and its "file:" caption reads dark on the dialog's light background.
TEST (WindowDialogs, TheFileDialogStartsWithoutAFolderAsNameAndItsCaptionReads)
{
    if (! FileChooserAnswerer::isAvailable())
        GTEST_SKIP() << "the desktop has a file dialog of its own";

    TarnwickLookAndFeel look;
    juce::LookAndFeel::setDefaultLookAndFeel (&look);

    juce::TemporaryFile temporary;
    const auto home = temporary.getFile();
    ASSERT_TRUE (home.createDirectory());
    const auto documents = home.getChildFile ("Documents");
    ASSERT_FALSE (documents.exists());

    struct Case { juce::File initial; juce::String name; juce::File folder; };

    // A missing folder falls back to its parent and leaves the name empty, a file not yet made
    // keeps its name, and an existing folder is opened itself. All three end up in home.
    for (const auto& c : { Case { documents, {}, home },
                           Case { home.getChildFile ("Show.rack2"), "Show.rack2", home },
                           Case { home, {}, home } })
    {
        WindowDialogs dialogs;
        dialogs.chooseFileToSave ("Save project", c.initial, "*.rack2", [] (const juce::File&) {});

        juce::FileChooserDialogBox* box = nullptr;
        // The chooser opens while messages run, so its box is looked for on each pass until it is
        // both modal and showing.
        ASSERT_TRUE (dispatchMessagesUntil ([&box]
        {
            box = dynamic_cast<juce::FileChooserDialogBox*> (juce::Component::getCurrentlyModalComponent());
            return box != nullptr && box->isShowing();
        }, 10000)) << c.initial.getFullPathName();

        // Searches depth first, as the browser may sit several levels down in the box. It is a
        // std::function because a lambda held by auto could not call itself by name.
        std::function<juce::FileBrowserComponent* (juce::Component&)> findBrowser = [&] (juce::Component& parent) -> juce::FileBrowserComponent*
        {
            for (auto* child : parent.getChildren())
            {
                if (auto* found = dynamic_cast<juce::FileBrowserComponent*> (child))
                    return found;

                if (auto* found = findBrowser (*child))
                    return found;
            }

            return nullptr;
        };

        auto* browser = findBrowser (*box);
        ASSERT_NE (browser, nullptr);
        EXPECT_EQ (browser->getRoot(), c.folder) << c.initial.getFullPathName();

        juce::Label* caption = nullptr;
        juce::TextEditor* nameField = nullptr;

        for (auto* child : browser->getChildren())
        {
            if (auto* label = dynamic_cast<juce::Label*> (child); label != nullptr && label->getText() == "file:")
                caption = label;

            if (auto* field = dynamic_cast<juce::TextEditor*> (child))
                nameField = field;
        }

        ASSERT_NE (caption, nullptr);
        ASSERT_NE (nameField, nullptr);
        EXPECT_EQ (nameField->getText(), c.name) << c.initial.getFullPathName();

        // Read off the screen: the caption's darkest text pixel against the background beside it.
        const auto image = box->createComponentSnapshot (box->getLocalArea (caption, caption->getLocalBounds()));
        const auto background = box->getBackgroundColour();
        // Starting at the background means that a caption with no darker pixel gives a difference
        // of 0 and fails. With a background of brightness 0.9, say, some text pixel must be darker
        // than 0.4.
        auto darkest = background;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getPerceivedBrightness() < darkest.getPerceivedBrightness())
                    darkest = image.getPixelAt (x, y);

        EXPECT_GT (background.getPerceivedBrightness() - darkest.getPerceivedBrightness(), 0.5f)
            << "text " << darkest.toString() << " on " << background.toString();

        // Ends this case's box while its WindowDialogs still exists, so that the next case does
        // not find the old box as the modal component.
        box->exitModalState (0);
        dispatchMessages();
    }

    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

