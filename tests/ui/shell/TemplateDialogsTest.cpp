/*
 * Tests the dialog that names a new template and the browser that starts a project from one, both
 * as bare components and as launched modal windows. Bare components serve for layout, listing and
 * painting; launched ones show what a button hands to the callback and that the window then goes.
 * The browser tests write their files into a temporary folder before the browser is made, then
 * dispatch messages until its list has the expected rows. Closing is asynchronous too, so each
 * check on a closed dialog follows a wait.
 */
#include <gtest/gtest.h>

#include "app/DispatchMessages.h"
#include "app/ProjectIDs.h"
#include "app/TreeStreamBytes.h"
#include "ui/shell/NewTemplateComponent.h"
#include "ui/shell/TemplateBrowser.h"
#include "ui/shell/WidgetWindow.h"
#include "ui/shell/NamedParts.h"

namespace
{
    using velmora::test::deliverPendingMessages;
    using velmora::test::dispatchMessagesUntil;

    // The upper limit of a wait in milliseconds; a wait ends as soon as its condition holds, so a
    // generous limit costs time only when a test fails.
    constexpr int waitMs = 20000;

    // Finds the first direct child that has both the type and the name; deeper descendants are not
    // searched.
    template <typename Type>
    Type& child (juce::Component& parent, const juce::String& name)
    {
        for (auto* c : parent.getChildren())
            if (auto* typed = dynamic_cast<Type*> (c); typed != nullptr && c->getName() == name)
                return *typed;

        // The function must return a reference, so it can't leave through a fatal assertion: it
        // records the failure and throws, which ends the test that asked.
        ADD_FAILURE() << "no child " << name;
        throw std::runtime_error ("missing child");
    }

    /** The dialog a launch opened, with its content, while it is open. */
    template <typename Content>
    struct OpenDialog
    {
        // Takes over the window a launch returned. Messages are delivered first, and the window
        // may close during that, hence the null check. The content stays null when it is not of
        // the expected type, so tests assert on it before they use it.
        explicit OpenDialog (juce::DialogWindow* w) : window (w)
        {
            deliverPendingMessages();
            content = window != nullptr ? dynamic_cast<Content*> (window->getContentComponent()) : nullptr;
        }

        // Ends a dialog that is still open, as after a failed assertion, and waits for it to go.
        // The launch callbacks refer to locals declared before the OpenDialog, which therefore
        // outlive it; keep that order in new tests.
        ~OpenDialog()
        {
            if (window != nullptr)
                window->exitModalState (0);

            dispatchMessagesUntil ([this] { return ! isOpen(); }, waitMs);
        }

        // The safe pointer turns null when the window is deleted, so being open means that the
        // window object still exists, not merely that it is visible.
        bool isOpen() const           { return window != nullptr; }

        /** Clicks a button that ends the dialog, and waits until the dialog has gone. */
        void clickToClose (const juce::String& name)
        {
            // The click is only posted here and runs once messages are dispatched. The content
            // must not be null.
            child<juce::Button> (*content, name).triggerClick();
            dispatchMessagesUntil ([this] { return ! isOpen(); }, waitMs);
        }

        juce::Component::SafePointer<juce::DialogWindow> window;
        // A plain pointer that is not cleared when the window goes: don't use it after the dialog
        // has closed.
        Content* content = nullptr;
    };

    //==============================================================================
    TEST (NewTemplateDialog, SaveHandsOverTheNameOrADefaultAndTheDescriptionThenCloses)
    {
        struct Case { const char* typedName; const char* expectedName; const char* description; };
        // The second row leaves the name empty and expects the default instead, while the empty
        // description is handed over as it is.
        const Case cases[] = {
            { "Show Base", "Show Base",    "two lines\nof words" },
            { "",          "New Template", "" },
        };

        for (auto& c : cases)
        {
            // Starts empty for each case, so a callback that never came fails the comparison below
            // instead of passing on the values of the case before.
            juce::StringArray saved;
            OpenDialog<NewTemplateComponent> dialog (NewTemplateComponent::launchAsync (
                [&] (const juce::String& name, const juce::String& description) { saved = { name, description }; }));

            ASSERT_NE (dialog.content, nullptr);
            EXPECT_EQ (dialog.window->getName(), "New Template");
            child<juce::TextEditor> (*dialog.content, "nameEditor").setText (c.typedName);
            child<juce::TextEditor> (*dialog.content, "descEditor").setText (c.description);
            dialog.clickToClose ("btnSave");

            EXPECT_EQ (saved, juce::StringArray ({ c.expectedName, c.description })) << c.typedName;
            EXPECT_FALSE (dialog.isOpen());
        }
    }

    TEST (NewTemplateDialog, CancelClosesWithoutSaving)
    {
        bool saved = false;
        OpenDialog<NewTemplateComponent> dialog (NewTemplateComponent::launchAsync ([&] (auto&, auto&) { saved = true; }));
        ASSERT_NE (dialog.content, nullptr);

        // A name is typed first, so that there is something a wrong save could hand over.
        child<juce::TextEditor> (*dialog.content, "nameEditor").setText ("Show Base");
        dialog.clickToClose ("btnCancel");

        EXPECT_FALSE (saved);
        EXPECT_FALSE (dialog.isOpen());
    }

    /** The bounds of the named children of a content laid out at that size. */
    struct LayoutCase { const char* child; juce::Rectangle<int> bounds; };

    // Sets the size, which makes the content lay itself out at once, and then compares each named
    // child. No window or message loop is needed.
    void expectLayout (juce::Component& content, int width, int height, std::initializer_list<LayoutCase> cases)
    {
        content.setSize (width, height);

        for (const auto& c : cases)
            EXPECT_EQ (child<juce::Component> (content, c.child).getBounds(), c.bounds) << c.child << " at " << width << " x " << height;
    }

    TEST (TemplateDialogLayouts, BothDialogsPlaceTheirPartsFromTheirSize)
    {
        NewTemplateComponent newTemplate ([] (auto&, auto&) {});

        // Two sizes tell fixed offsets from those that follow the size: Save stays at x = 50 in
        // both, while Cancel moves from 400 - 200 = 200 to 640 - 200 = 440.
        for (auto [w, h] : { std::pair (400, 200), std::pair (640, 300) })
            expectLayout (newTemplate, w, h, { { "nameEditor", { 10, 47, w - 20, 24 } },
                                               { "descEditor", { 11, 100, w - 20, 63 } },
                                               { "btnSave",    { 50, h - 30, 150, 24 } },
                                               { "btnCancel",  { w - 200, h - 30, 150, 24 } } });

        // A temporary file is only a unique path until something is written to it, so the browser
        // gets a folder that doesn't exist and has nothing to list.
        juce::TemporaryFile noFolder;
        TemplateBrowser browser ([] (const juce::File&) {}, noFolder.getFile());

        // At 400 x 400 New Project spans x from 155 to 319, where Cancel begins, and the list ends
        // at 56 + 280 = 336, 9 pixels above the buttons at 345.
        for (auto [w, h] : { std::pair (400, 400), std::pair (520, 610) })
            expectLayout (browser, w, h, { { "newButton",    { w - 245, h - 55, 164, 48 } },
                                           { "cancelButton", { w - 81, h - 55, 78, 48 } },
                                           { "templateList", { 2, 56, w - 4, h - 120 } } });

        // Both fill their background with the dialogs' grey.
        for (juce::Component* content : { (juce::Component*) &newTemplate, (juce::Component*) &browser })
            EXPECT_EQ (content->createComponentSnapshot ({ 0, 0, 4, 4 }, false).getPixelAt (1, 1), juce::Colour (0xff313131));
    }

    // Every part by its name and text, the fixed labels with their places and fonts.
    TEST (TemplateDialogParts, BothDialogsNameTheirPartsAndPlaceTheirLabels)
    {
        NewTemplateComponent newTemplate ([] (auto&, auto&) {});
        // An empty text is a requirement of its own: the editors must start out empty. A row that
        // leaves the text out, like the browser's list, is matched by name alone.
        widgettest::expectNamedParts (newTemplate, { { "nameEditor", "" },
                                                     { "nameLabel", "Template Name:", juce::Rectangle<int> (6, 23, 150, 24) },
                                                     { "descEditor", "" },
                                                     { "descLabel", "Description:", juce::Rectangle<int> (7, 76, 150, 24) },
                                                     { "new label", "New Template", juce::Rectangle<int> (2, 0, 150, 24) },
                                                     { "btnSave", "Save" },
                                                     { "btnCancel", "Cancel" } });

        EXPECT_EQ (child<juce::TextEditor> (newTemplate, "nameEditor").getTooltip(), "Name of the new template");
        EXPECT_EQ (child<juce::TextEditor> (newTemplate, "descEditor").getTooltip(), "Describe the template");
        EXPECT_FALSE (child<juce::TextEditor> (newTemplate, "nameEditor").isMultiLine());
        // Return has to break the line in the description, as descriptions may have more than one
        // line.
        EXPECT_TRUE (child<juce::TextEditor> (newTemplate, "descEditor").getReturnKeyStartsNewLine());

        juce::TemporaryFile noFolder;
        TemplateBrowser browser ([] (const juce::File&) {}, noFolder.getFile());
        widgettest::expectNamedParts (browser, { { "newButton", "New Project" },
                                                 { "cancelButton", "Cancel" },
                                                 { "templateList" },
                                                 { "projectLabel", "New Project", juce::Rectangle<int> (4, 2, 164, 24) },
                                                 { "tempLabel", "Templates:", juce::Rectangle<int> (4, 32, 150, 24) } });
        EXPECT_EQ (child<juce::ListBox> (browser, "templateList").getRowHeight(), 48);

        // Each entry names the content, the label in it and the height of its font.
        const std::pair<juce::Component*, std::pair<const char*, float>> fonts[] = {
            { &newTemplate, { "new label", 20.0f } }, { &newTemplate, { "nameLabel", 15.0f } }, { &newTemplate, { "descLabel", 15.0f } },
            { &browser, { "projectLabel", 24.0f } }, { &browser, { "tempLabel", 15.0f } } };

        for (const auto& [content, font] : fonts)
        {
            auto& label = child<juce::Label> (*content, font.first);
            EXPECT_EQ (label.getFont().getHeight(), font.second) << font.first;
            EXPECT_EQ (label.getJustificationType(), juce::Justification::centredLeft) << font.first;
            EXPECT_FALSE (label.isEditable()) << font.first;
        }
    }

    //==============================================================================
    struct TemplateBrowsing  : public ::testing::Test
    {
        juce::TemporaryFile folderName;
        // Initialised from the member above it, so the two must stay in this order.
        juce::File folder = folderName.getFile();

        // A fatal failure here keeps the test body from running without its folder.
        void SetUp() override     { ASSERT_TRUE (folder.createDirectory()); }
        void TearDown() override  { folder.deleteRecursively(); }

        // Writes a project that consists of a root with two properties and returns its file. The
        // stream is closed on return, so the file is complete by the time the caller goes on. An
        // output stream appends to a file that exists, so a rewrite has to delete the old one
        // first.
        juce::File writeProject (const juce::String& fileName, const juce::String& description)
        {
            juce::ValueTree root (ProjectIDs::velmoraProjectFile);
            root.setProperty (ProjectIDs::isTemplate, true, nullptr);
            root.setProperty (ProjectIDs::description, description, nullptr);

            auto file = folder.getChildFile (fileName);
            juce::FileOutputStream out (file);
            root.writeToStream (out);
            return file;
        }

        /** The rows once the listing has found the expected number of files. */
        static juce::ValueTree rowsWhenListed (TemplateBrowser& browser, int numFiles)
        {
            // One more than the files, for the "Empty Project" row. The count may be reached while
            // messages are still waiting; these are delivered as well, so that a surplus row would
            // show up. A timeout is not reported here, so callers check the number of rows
            // themselves.
            dispatchMessagesUntil ([&browser, numFiles] { return browser.getTemplateList().getNumChildren() >= numFiles + 1; }, waitMs);
            deliverPendingMessages();
            return browser.getTemplateList();
        }
    };

    TEST_F (TemplateBrowsing, ListsEmptyProjectFirstThenEveryVisibleFileWithWhatItCarries)
    {
        const auto show = writeProject ("Show Base.RACK2", "two cue lists");
        const auto notes = folder.getChildFile ("Notes.txt");
        ASSERT_TRUE (notes.replaceWithText ("not a project"));
        // Its name begins with a dot, and the listing has to leave it out: only two files are
        // waited for below.
        writeProject (".Hidden.RACK2", "hidden");

        TemplateBrowser browser ([] (const juce::File&) {}, folder);
        const auto rows = rowsWhenListed (browser, 2);

        ASSERT_EQ (rows.getNumChildren(), 3);
        EXPECT_EQ (rows.getChild (0)["Name"].toString(), "Empty Project");
        EXPECT_EQ (rows.getChild (0)["Path"].toString(), "");

        // Keyed by name, so that the test doesn't depend on the order in which the files are
        // listed.
        std::map<juce::String, juce::ValueTree> byName;

        for (int i = 1; i < rows.getNumChildren(); ++i)
            byName[rows.getChild (i)["Name"].toString()] = rows.getChild (i);

        // Checked before the lookups, because operator[] would add an empty tree for a missing
        // name.
        ASSERT_EQ (byName.count ("Show Base"), 1u);
        EXPECT_EQ (byName["Show Base"]["Path"].toString(), show.getFullPathName());
        EXPECT_EQ (byName["Show Base"][ProjectIDs::description].toString(), "two cue lists");
        EXPECT_TRUE ((bool) byName["Show Base"][ProjectIDs::isTemplate]);

        ASSERT_EQ (byName.count ("Notes"), 1u);
        EXPECT_EQ (byName["Notes"]["Path"].toString(), notes.getFullPathName());
        EXPECT_FALSE (byName["Notes"].hasProperty (ProjectIDs::description));
        EXPECT_EQ (browser.getNumRows(), 3);
    }

    // Files that only look like projects are listed by name, without what they claim to carry.
    TEST_F (TemplateBrowsing, CraftedFilesAreListedByNameWithoutBeingRead)
    {
        // Trees nested far deeper than any project: a reader that recurses per level runs out of stack.
        {
            juce::FileOutputStream out (folder.getChildFile ("Deep.RACK2"));
            // Written by hand in the order of a stored tree: type name, number of properties,
            // properties, number of children, children. Building such a tree in memory would
            // itself need 200000 nested objects.
            out.writeString (ProjectIDs::velmoraProjectFile.toString());
            out.writeCompressedInt (0);

            for (int level = 0; level < 200000; ++level)
            {
                // Each level announces one child and then begins it: a type name and no
                // properties. The number of its own children comes from the next round, or for the
                // innermost from the zero after the loop.
                out.writeCompressedInt (1);
                out.writeString ("t");
                out.writeCompressedInt (0);
            }

            out.writeCompressedInt (0);
        }

        writeProject ("Fine.RACK2", "small show");

        // A description beside a name in an overlong form, which is not UTF-8 text.
        {
            // The root announces two properties: a well-formed description, then one with the
            // malformed name and an empty value. The last zero is the number of children. The good
            // description comes first, so a reader that kept what it had before the bad name would
            // show it.
            const auto bytes = velmora::test::TreeStreamBytes().text (ProjectIDs::velmoraProjectFile.toString()).number (2)
                                   .text (ProjectIDs::description.toString()).value ("not text").rawName ("\xc1\xb9").number (0)
                                   .number (0).getBytes();
            ASSERT_TRUE (folder.getChildFile ("Overlong.RACK2").replaceWithData (bytes.getData(), bytes.getSize()));
        }

        TemplateBrowser browser ([] (const juce::File&) {}, folder);
        const auto rows = rowsWhenListed (browser, 3);
        ASSERT_EQ (rows.getNumChildren(), 4);

        for (int i = 1; i < rows.getNumChildren(); ++i)
        {
            const auto row = rows.getChild (i);
            const auto name = row["Name"].toString();
            EXPECT_EQ (row[ProjectIDs::description].toString(), name == "Fine" ? "small show" : "") << name;
            // "Fine" has Name, Path and the two properties of its root, which makes 4; the crafted
            // files have Name and Path only, which makes 2.
            EXPECT_EQ (row.getNumProperties(), name == "Fine" ? 4 : 2) << name;
        }
    }

    // A template is as large as its plug-ins' states make it: one of 80 MB shows its description and
    // every property of its root, as any project the program can open does.
    TEST_F (TemplateBrowsing, ALargeTemplateShowsWhatItsRootCarries)
    {
        {
            juce::ValueTree root (ProjectIDs::velmoraProjectFile);
            root.setProperty (ProjectIDs::isTemplate, true, nullptr);
            root.setProperty (ProjectIDs::description, "festival rig", nullptr);
            // A property that the other templates here don't have, to show that the row takes over
            // what the root carries and not a fixed selection.
            root.setProperty ("count", 7, nullptr);
            juce::ValueTree state ("PluginState");
            // 80 << 20 is 83886080 bytes. The state sits in a child, so the root's properties come
            // before it in the stream.
            state.setProperty ("chunk", juce::MemoryBlock ((size_t) 80 << 20, true), nullptr);
            root.appendChild (state, nullptr);

            juce::FileOutputStream out (folder.getChildFile ("Festival.RACK2"));
            root.writeToStream (out);
        }

        // Makes sure that the large state really reached the disk, as the test would prove nothing
        // with a small file.
        ASSERT_GT (folder.getChildFile ("Festival.RACK2").getSize(), juce::int64 (80) << 20);

        TemplateBrowser browser ([] (const juce::File&) {}, folder);
        const auto row = rowsWhenListed (browser, 1).getChild (1);

        EXPECT_EQ (row["Name"].toString(), "Festival");
        EXPECT_EQ (row[ProjectIDs::description].toString(), "festival rig");
        EXPECT_TRUE ((bool) row[ProjectIDs::isTemplate]);
        EXPECT_EQ ((int) row["count"], 7);
        EXPECT_EQ (row.getNumChildren(), 0) << "the root's properties only";
    }

    // The listing changes at every step of its scan: a file is read once for each path, size and
    // modification time, so that a rewrite that keeps both shows what was read before, and a change
    // of either is read again.
    TEST_F (TemplateBrowsing, EachFileIsReadOnceForItsSizeAndModificationTime)
    {
        const auto file = writeProject ("Show.RACK2", "first");
        TemplateBrowser browser ([] (const juce::File&) {}, folder);

        // Calls the listener directly, as a step of the scan would, so that the list is up to date
        // on return without waiting for messages.
        const auto descriptionShown = [&browser]
        {
            browser.changeListenerCallback (nullptr);
            return browser.getTemplateList().getChild (1)[ProjectIDs::description].toString();
        };

        ASSERT_EQ (rowsWhenListed (browser, 1).getNumChildren(), 2);
        ASSERT_EQ (descriptionShown(), "first");

        // Deleting comes first because writing would append to the old file, and the time is set
        // last because writing changes it.
        const auto rewrite = [&] (const juce::String& description, juce::Time modified)
        {
            ASSERT_TRUE (file.deleteFile());
            writeProject ("Show.RACK2", description);
            ASSERT_TRUE (file.setLastModificationTime (modified));
        };

        // Both are taken before the first rewrite, as the values to keep or to change from.
        const auto firstWritten = file.getLastModificationTime();
        const auto size = file.getSize();

        // "third" has five letters like "first", so the size stays the same and with the time put
        // back nothing tells the two files apart.
        rewrite ("third", firstWritten);
        ASSERT_EQ (file.getSize(), size);
        EXPECT_EQ (descriptionShown(), "first") << "the same size and time: not read again";

        rewrite ("third", firstWritten + juce::RelativeTime::seconds (5));
        EXPECT_EQ (descriptionShown(), "third") << "a new modification time";

        // The time is that of the rewrite before, so only the size differs: 13 characters instead
        // of 5.
        rewrite ("a longer text", firstWritten + juce::RelativeTime::seconds (5));
        EXPECT_EQ (descriptionShown(), "a longer text") << "a new size";
    }

    TEST_F (TemplateBrowsing, AnEmptyFolderShowsOnlyTheEmptyProject)
    {
        TemplateBrowser browser ([] (const juce::File&) {}, folder);
        // With no files the wait is for a single row, the "Empty Project" one; the count below
        // then shows that nothing else was added.
        const auto rows = rowsWhenListed (browser, 0);

        ASSERT_EQ (rows.getNumChildren(), 1);
        EXPECT_EQ (rows.getChild (0)["Name"].toString(), "Empty Project");
    }

    TEST_F (TemplateBrowsing, NewProjectHandsOverTheSelectedRowsFileOrAnEmptyOneThenCloses)
    {
        const auto show = writeProject ("Show Base.RACK2", "");

        struct Case { int selectedRow; bool expectsTemplate; };

        // -1 selects nothing and 0 is "Empty Project"; both hand over an empty File. Row 1 is the
        // one template in the folder.
        for (auto c : { Case { -1, false }, Case { 0, false }, Case { 1, true } })
        {
            // Tells a callback that never came, which leaves this without a value, from one that
            // handed over an empty File.
            std::optional<juce::File> chosen;
            OpenDialog<TemplateBrowser> dialog (TemplateBrowser::launchAsync ([&] (const juce::File& f) { chosen = f; }, folder));
            ASSERT_NE (dialog.content, nullptr);
            EXPECT_EQ (dialog.window->getName(), "New Project");
            ASSERT_EQ (rowsWhenListed (*dialog.content, 1).getNumChildren(), 2);

            child<juce::ListBox> (*dialog.content, "templateList").selectRow (c.selectedRow);
            dialog.clickToClose ("newButton");

            ASSERT_TRUE (chosen.has_value()) << c.selectedRow;
            EXPECT_EQ (*chosen, c.expectsTemplate ? show : juce::File()) << c.selectedRow;
            EXPECT_FALSE (dialog.isOpen());
        }
    }

    TEST_F (TemplateBrowsing, RowsShowTheNameAboveTheDescriptionInTheirColoursAndTheSelectionAsAnOverlay)
    {
        // Either file may come first in the list: both have a name and a description, and the
        // checks look at colours, not at words.
        writeProject ("Show Base.RACK2", "two cue lists");
        writeProject ("Tour.RACK2", "four chains");
        TemplateBrowser browser ([] (const juce::File&) {}, folder);
        browser.setSize (400, 400);
        ASSERT_EQ (rowsWhenListed (browser, 2).getNumChildren(), 3);

        auto& list = child<juce::ListBox> (browser, "templateList");
        list.selectRow (1);

        // Row 1 selected, row 2 not; each 48 pixels high, the name in the upper half, the description below.
        const auto image = list.createComponentSnapshot (list.getLocalBounds(), false);
        // Without the scroll position, which fits the image because the list isn't scrolled: three
        // rows of 48 take 144 of its 280 pixels.
        const auto rowTop = [&] (int row) { return list.getRowPosition (row, false).getY(); };

        // Leaves room for rounding in the blend, up to 2 of 255 steps in each channel.
        const auto channelsNear = [] (juce::Colour a, juce::Colour b)
        {
            return std::abs (a.getRed() - b.getRed()) <= 2 && std::abs (a.getGreen() - b.getGreen()) <= 2
                    && std::abs (a.getBlue() - b.getBlue()) <= 2;
        };

        /** The brightest and the darkest pixel of an area of a row. */
        const auto extremes = [&] (int row, juce::Rectangle<int> area)
        {
            // Starts with the extremes the wrong way round, so that the first pixel replaces both.
            std::pair<float, float> brightestDarkest { 0.0f, 1.0f };

            for (auto y = area.getY(); y < area.getBottom(); ++y)
                for (auto x = area.getX(); x < area.getRight(); ++x)
                {
                    const auto b = image.getPixelAt (x, rowTop (row) + y).getBrightness();
                    brightestDarkest = { juce::jmax (brightestDarkest.first, b), juce::jmin (brightestDarkest.second, b) };
                }

            return brightestDarkest;
        };

        const juce::Colour plain (0xff3c3c3c);
        // The overlay's alpha of 0x80 is about one half, so the result lies midway: red goes from
        // 60 towards 169 and ends near 115, and the whole colour is about (115, 120, 127).
        const auto selected = plain.overlaidWith (juce::Colour (0x80a9b3c2));
        // Well to the right of the text areas, which end at x = 158, so these samples show the
        // background alone.
        const auto rightEdge = list.getVisibleRowWidth() - 10;

        EXPECT_TRUE (channelsNear (image.getPixelAt (rightEdge, rowTop (2) + 20), plain)) << image.getPixelAt (rightEdge, rowTop (2) + 20).toDisplayString (true);
        EXPECT_TRUE (channelsNear (image.getPixelAt (rightEdge, rowTop (1) + 20), selected)) << image.getPixelAt (rightEdge, rowTop (1) + 20).toDisplayString (true);
        EXPECT_EQ (image.getPixelAt (rightEdge, rowTop (2)), juce::Colours::black) << "the row's outline";

        // Relative to the top of a row: the name is sought from 4 to 24 and the description from
        // 26 to 46, clear of the outline.
        const juce::Rectangle<int> nameArea (8, 4, 150, 20), descriptionArea (8, 26, 150, 20);

        // Unselected: a white name, a description no brighter than its grey.
        EXPECT_GT (extremes (2, nameArea).first, 0.95f) << "no white name";
        // The text is lighter than the background, so its brightest pixel is the text colour
        // itself, 150 / 255 or about 0.59; smoothed edges are darker.
        EXPECT_NEAR (extremes (2, descriptionArea).first, juce::Colour (0xff969696).getBrightness(), 0.02f);

        // Selected: a black name and a description in 0xff0f0f0f, both darker than the overlay.
        EXPECT_LT (extremes (1, nameArea).second, 0.03f) << "no black name";
        // Here the text is darker than the overlay, so the darkest pixel counts: 15 / 255 is about
        // 0.06.
        EXPECT_NEAR (extremes (1, descriptionArea).second, juce::Colour (0xff0f0f0f).getBrightness(), 0.03f);
        EXPECT_LT (extremes (1, descriptionArea).first, selected.getBrightness() + 0.02f) << "nothing white in the selected row";
    }

    TEST_F (TemplateBrowsing, ADoubleClickOnARowOnlySelectsIt)
    {
        writeProject ("Show Base.RACK2", "");
        bool chose = false;
        OpenDialog<TemplateBrowser> dialog (TemplateBrowser::launchAsync ([&] (const juce::File&) { chose = true; }, folder));
        ASSERT_NE (dialog.content, nullptr);
        ASSERT_EQ (rowsWhenListed (*dialog.content, 1).getNumChildren(), 2);
        // This click goes through simulated pointer input and not through triggerClick, so the
        // window must be on screen with a native peer first.
        ASSERT_TRUE (dispatchMessagesUntil ([&] { return dialog.window->isShowing() && dialog.window->getPeer() != nullptr; }, waitMs));

        auto& list = child<juce::ListBox> (*dialog.content, "templateList");
        widgettest::click (list, list.getRowPosition (1, true).getCentre(), juce::ModifierKeys::leftButtonModifier, {}, 2);
        // Gives a callback or a closing that the double click might have set off the chance to
        // happen before the checks that neither did.
        deliverPendingMessages();

        EXPECT_EQ (list.getSelectedRow(), 1);
        EXPECT_FALSE (chose) << "a double click chose the template";
        EXPECT_TRUE (dialog.isOpen()) << "a double click closed the dialog";
    }

    TEST_F (TemplateBrowsing, CancelClosesWithoutAChoice)
    {
        bool chose = false;
        OpenDialog<TemplateBrowser> dialog (TemplateBrowser::launchAsync ([&] (const juce::File&) { chose = true; }, folder));
        ASSERT_NE (dialog.content, nullptr);

        // Returns once the window has gone, so a choice handed over while closing would already be
        // recorded.
        dialog.clickToClose ("cancelButton");

        EXPECT_FALSE (chose);
        EXPECT_FALSE (dialog.isOpen());
    }
}
