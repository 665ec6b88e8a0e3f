// The key-command editor on a small command manager of its own: the live mappings it edits, the
// document OK writes to "KeyCommands.xml" for a table of edits, what the next start reads back, and
// closing without OK, a missing per-user folder and a file that cannot be written.

#include "app/AlertAnswerer.h"
#include "app/AppSupportFolder.h"
#include "app/DispatchMessages.h"
#include "app/KeyMappingsFile.h"
#include "ui/options/OptionsTestKit.h"
#include "ui/options/ShortcutEditor.h"
#include "ui/shell/NamedParts.h"

#include <gtest/gtest.h>

using namespace velmora::test;

namespace
{
    constexpr int shortcutEditorWaitMs = 10000;

    // The ids reach the written document as bare lower-case hex, so panic appears there as
    // "10ab03" and the expected entries must follow a change here.
    enum Commands
    {
        openWindow = 0x10ab01,      // default keys ctrl + M and F2
        showView   = 0x10ab02,      // default key F5
        panic      = 0x10ab03       // no default key
    };

    // These must equal the default keys given in getCommandInfo, since removal and lookup match a
    // key by comparing it.
    const juce::KeyPress ctrlM ('m', juce::ModifierKeys::ctrlModifier, 0);
    const juce::KeyPress f2 (juce::KeyPress::F2Key);
    const juce::KeyPress f5 (juce::KeyPress::F5Key);
    const juce::KeyPress f9 (juce::KeyPress::F9Key);

    struct Commander  : public juce::ApplicationCommandTarget
    {
        juce::ApplicationCommandTarget* getNextCommandTarget() override      { return nullptr; }
        void getAllCommands (juce::Array<juce::CommandID>& ids) override     { ids.addArray ({ openWindow, showView, panic }); }
        bool perform (const InvocationInfo&) override                        { return true; }

        void getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info) override
        {
            switch (id)
            {
                // The description, not the short name, ends up in the document's description
                // attribute, so "Opens the window" is repeated in the expected entries.
                case openWindow: info.setInfo ("Open Window", "Opens the window", "Test", 0); info.addDefaultKeypress ('m', juce::ModifierKeys::ctrlModifier);
                                 info.addDefaultKeypress (juce::KeyPress::F2Key, 0); break;
                case showView:   info.setInfo ("Show View", "Shows the view", "Test", 0); info.addDefaultKeypress (juce::KeyPress::F5Key, 0); break;
                case panic:      info.setInfo ("Panic", "Stops everything", "Test", 0); break;
                default:         break;
            }
        }
    };

    struct ShortcutEditorTest  : public ::testing::Test
    {
        ShortcutEditorTest()
        {
            // Registration comes first because the reset builds the mappings from the default keys
            // of the commands registered so far.
            commands.registerAllCommandsForTarget (&commander);
            commands.getKeyMappings()->resetToDefaultMappings();
            file.deleteFile();
        }

        ~ShortcutEditorTest() override
        {
            // The dialog has to go before the members do, as its editor works on mappings owned by
            // commands. After a normal close the SafePointer is null and the delete does nothing.
            // The recursive delete also removes the folder that one test puts in the file's place.
            delete dialog.getComponent();
            closeMessageBoxes();
            file.deleteRecursively();
        }

        juce::KeyPressMappingSet& mappings()   { return *commands.getKeyMappings(); }

        ShortcutEditor& launch()
        {
            // The SafePointer turns null when the dialog is deleted, which is what the tests wait
            // for to see it closed.
            dialog = ShortcutEditor::launch (commands, nullptr);
            jassert (dialog != nullptr);
            return *dynamic_cast<ShortcutEditor*> (dialog->getContentComponent());
        }

        void pressOk (ShortcutEditor& editor)
        {
            // triggerClick only posts the click, so messages must be dispatched before anything
            // happens. Once this returns with the dialog gone, the editor reference is dangling
            // and must not be used.
            optionstest::findByTestId<juce::Button> (editor, "btnOk")->triggerClick();
            ASSERT_TRUE (dispatchMessagesUntil ([this] { return dialog == nullptr; }, shortcutEditorWaitMs)) << "OK closes the dialog";
        }

        /** The elements of the written document as "TAG commandId description key". */
        juce::StringArray writtenEntries() const
        {
            juce::StringArray entries;

            // A missing or malformed file gives an empty list, just like a document without
            // entries, so a test expecting no entries must check the file separately.
            if (auto xml = juce::parseXML (file))
                for (auto* e : xml->getChildIterator())
                    entries.add (e->getTagName() + " " + e->getStringAttribute ("commandId") + " "
                                 + e->getStringAttribute ("description") + " " + e->getStringAttribute ("key"));

            return entries;
        }

        Commander commander;
        juce::ApplicationCommandManager commands;
        juce::File file { getAppSupportFile ("KeyCommands.xml") };
        juce::Component::SafePointer<juce::DialogWindow> dialog;
    };
}

TEST_F (ShortcutEditorTest, HasTheMappingEditorWithItsResetButtonAndOkAtTheBottomRight)
{
    auto& editor = launch();
    EXPECT_EQ (dialog->getName(), "Edit Keyboard Shortcuts");
    EXPECT_EQ (editor.getWidth(), 500);
    EXPECT_EQ (editor.getHeight(), 600);

    auto* map = optionstest::findByTestId<juce::KeyMappingEditorComponent> (editor, "mapEditor");
    ASSERT_NE (map, nullptr);
    EXPECT_EQ (&map->getMappings(), &mappings()) << "the editor works on the live mappings";

    // Despite its name, reset is the OK button here; the mapping editor's own reset button is
    // looked up by its text further down.
    auto* reset = optionstest::findByTestId<juce::Button> (editor, "btnOk");
    ASSERT_NE (reset, nullptr);
    EXPECT_EQ (reset->getButtonText(), "OK");
    widgettest::expectNamedParts (editor, { { "mapEditor", {}, {} }, { "btnOk", juce::String ("OK"), {} } });

    bool hasResetButton = false;

    for (auto* c : map->getChildren())
        if (auto* b = dynamic_cast<juce::TextButton*> (c))
            hasResetButton = hasResetButton || b->getButtonText() == "reset to defaults";

    EXPECT_TRUE (hasResetButton);

    // The first size is the starting one, the second shows that the layout follows a resize. At
    // 500 x 600 the mappings take 565 rows and the button sits at (394, 573), leaving 6 pixels to
    // its right and 3 below.
    for (auto size : { juce::Point<int> (500, 600), juce::Point<int> (700, 450) })
    {
        editor.setSize (size.x, size.y);
        EXPECT_EQ (map->getBounds(), juce::Rectangle<int> (0, 0, size.x, size.y - 35));
        EXPECT_EQ (reset->getBounds(), juce::Rectangle<int> (size.x - 106, size.y - 27, 100, 24));
    }
}

TEST_F (ShortcutEditorTest, OkWritesTheDifferencesFromTheDefaultsThatTheNextStartRestores)
{
    struct Case
    {
        const char* name;
        std::function<void (juce::KeyPressMappingSet&)> edit;
        juce::StringArray expected;
    };

    // Added keys come out as MAPPING and missing default keys as UNMAPPING, with the MAPPING
    // entries first. Moving F5 from showView to openWindow therefore gives two entries, one for
    // each command. The last case ends on the defaults, so its earlier edits leave no entry.
    const Case cases[] = {
        { "no change", [] (auto&) {}, {} },
        { "added key", [] (auto& m) { m.addKeyPress (panic, f9); }, { "MAPPING 10ab03 Stops everything F9" } },
        { "removed default key", [] (auto& m) { m.removeKeyPress (ctrlM); }, { "UNMAPPING 10ab01 Opens the window ctrl + M" } },
        { "moved key", [] (auto& m) { m.removeKeyPress (f5); m.addKeyPress (openWindow, f5); },
          { "MAPPING 10ab01 Opens the window F5", "UNMAPPING 10ab02 Shows the view F5" } },
        { "reset to defaults", [] (auto& m) { m.addKeyPress (panic, f9); m.clearAllKeyPresses (showView); m.resetToDefaultMappings(); }, {} },
    };

    for (const auto& c : cases)
    {
        // All cases share one command manager and one path. Without this reset and delete, edits
        // from the case before would show up as differences, and its old file would satisfy the
        // existence check.
        mappings().resetToDefaultMappings();
        file.deleteFile();

        auto& editor = launch();
        // The edit happens while the dialog is open, as a user's would, and goes straight into the
        // live mappings.
        c.edit (mappings());
        pressOk (editor);

        ASSERT_TRUE (file.existsAsFile()) << c.name;
        const auto text = file.loadFileAsString();
        EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n")) << c.name;

        // Even with no differences a document is expected, consisting of the root element alone.
        auto xml = juce::parseXML (file);
        ASSERT_NE (xml, nullptr) << c.name;
        EXPECT_EQ (xml->getTagName(), "KEYMAPPINGS");
        EXPECT_EQ (xml->getStringAttribute ("basedOnDefaults"), "1");
        EXPECT_EQ (writtenEntries(), c.expected) << c.name;

        // The next start: defaults first, then the stored differences.
        const auto edited = mappings().createXml (false);
        // The full set of mappings was captured in edited just before. Without this reset the
        // edits would still be in memory, and the comparison would pass even if nothing were read
        // from the file.
        mappings().resetToDefaultMappings();
        KeyMappingsFile::restore (mappings());
        EXPECT_TRUE (mappings().createXml (false)->isEquivalentTo (edited.get(), false)) << c.name;
    }
}

TEST_F (ShortcutEditorTest, EscapeKeepsTheEditsUntilQuitWithoutWritingAnything)
{
    launch();
    mappings().removeKeyPress (ctrlM);
    mappings().addKeyPress (panic, f9);

    // Calling through the Component base still reaches the dialog's own handler, because
    // keyPressed is virtual.
    static_cast<juce::Component*> (dialog.getComponent())->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    ASSERT_TRUE (dispatchMessagesUntil ([this] { return dialog == nullptr; }, shortcutEditorWaitMs));

    // exists() is also true for a folder, so this demands that nothing at all was created at the
    // path.
    EXPECT_FALSE (file.exists());
    EXPECT_EQ (mappings().findCommandForKeyPress (f9), panic) << "the edits are in force at once";
    // Zero means that no command has the key. F2 still opens the window, since only one of that
    // command's two default keys was removed.
    EXPECT_EQ (mappings().findCommandForKeyPress (ctrlM), 0);
    EXPECT_EQ (mappings().findCommandForKeyPress (f2), openWindow);
}

TEST_F (ShortcutEditorTest, OkCreatesAMissingPerUserFolder)
{
    // The fixture worked out the path in file beforehand, so the later checks look in the same
    // place after the folder is gone.
    ASSERT_TRUE (getAppSupportFolder().deleteRecursively());

    auto& editor = launch();
    mappings().addKeyPress (panic, f9);
    pressOk (editor);

    EXPECT_TRUE (file.existsAsFile());
    EXPECT_EQ (writtenEntries(), juce::StringArray ("MAPPING 10ab03 Stops everything F9"));
}

TEST_F (ShortcutEditorTest, AFileThatCannotBeWrittenIsSaidInWordsAndTheEditsStayInForce)
{
    // A folder with something in it, where the file belongs, cannot be replaced by a file.
    ASSERT_TRUE (file.getChildFile ("kept").create());

    auto& editor = launch();
    mappings().addKeyPress (panic, f9);
    // pressOk also asserts that the dialog closes, so a failed write must not keep it open.
    pressOk (editor);

    juce::StringArray shown;
    // Each poll closes the boxes it finds and stores what it got in shown, so the poll that ends
    // the wait leaves its texts for the comparison below.
    ASSERT_TRUE (dispatchMessagesUntil ([&] { return ! (shown = closeMessageBoxes()).isEmpty(); }, shortcutEditorWaitMs)) << "no message about the failure";
    EXPECT_EQ (shown, juce::StringArray ("Keyboard shortcuts not saved"));
    // The failed write must leave the folder in place rather than delete it to make room.
    EXPECT_TRUE (file.isDirectory());
    EXPECT_EQ (mappings().findCommandForKeyPress (f9), panic);
}
