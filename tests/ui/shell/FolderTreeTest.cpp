/*
 * Tests the folder tree from its data up to its mouse handling. Trees are written as short texts:
 * build() turns a text into folders and leaves, describe() turns the result back, and so most
 * expectations are a comparison of two strings. The plain tests work on a Tree without a window
 * and cover names, lookup, storing, reading and moving. Those on the ShownTree fixture put the
 * tree in a window and send clicks and drags, with helpers that answer the menus and dialogs. Rows
 * have no valid position until settle() has run after a change.
 */
#include "ui/shell/FolderItem.h"
#include "ui/shell/FolderTree.h"
#include "ui/shell/FolderTreeItem.h"

#include "MenuAnswerer.h"
#include "WidgetWindow.h"
#include "app/AlertAnswerer.h"

#include <gtest/gtest.h>

namespace
{
    using widgettest::MenuAnswerer;

    // A content item reduced to its name, which serves as its unique name too, so that tests can
    // look it up and print it. It fills its row with a colour different from a folder's, which the
    // painting test relies on.
    struct Leaf  : public FolderTreeItem
    {
        explicit Leaf (const juce::String& nameToUse) : name (nameToUse) {}

        juce::String getUniqueName() const override   { return name; }
        bool mightContainSubItems() override          { return false; }
        juce::var getDragSourceDescription() override { return "Leaf"; }
        void renameItem() override                    {}
        void paintItem (juce::Graphics& g, int, int) override   { g.fillAll (juce::Colour (0xff101010)); }

        juce::String name;
    };

    // Turns the hooks that FolderTree leaves to its subclasses into records: deletions and moves
    // are noted as text for the tests to compare.
    struct Tree  : public FolderTree
    {
        // The tree view does not own its root, and here the root is a member, destroyed before the
        // base class. The destructor therefore detaches it first; otherwise the view would be left
        // pointing to an item that is gone.
        Tree()          { setRootItem (&root); }
        ~Tree() override { setRootItem (nullptr); }

        void addFolder (const juce::String& folderName) override   { addNewFolder (&root, folderName); }

        // Notes whether the caller wanted a question asked, but asks none and deletes at once. The
        // name is read first because removeSubItem() with true destroys the folder, after which
        // the caller's pointer is dead. The root has no parent and so stays.
        void deleteFolder (FolderItem* folder, bool askFirst) override
        {
            deletions.add (folder->name + (askFirst ? " asked" : ""));

            if (auto* parent = folder->getParentItem())
                parent->removeSubItem (folder->getIndexInParent(), true);
        }

        // The unique name is noted, so a folder appears with its number: "G-2 0" is folder G with
        // number 2, now at index 0.
        void itemMoved (juce::TreeViewItem* item, int newIndex) override
        {
            moves.add (item->getUniqueName() + " " + juce::String (newIndex));
        }

        FolderItem root { "root" };
        juce::StringArray deletions, moves;
    };

    /** Fills a folder from a text such as "a b F[ c G[ ] ] d": leaves by name, folders by name with
        their content in brackets. Folders get idInt 1, 2, 3 ... in order. */
    void build (FolderItem& folder, const juce::String& text)
    {
        // A stack of the folders whose bracket is still open; the last one receives the next item.
        // For "a F[ b ] c" the leaf a goes to the given folder, F is added and pushed, b goes into
        // F, "]" pops F, and c goes to the given folder again. Tokens are split at spaces, so
        // brackets need a space after them.
        juce::Array<FolderItem*> open { &folder };
        int nextId = 1;

        for (auto& token : juce::StringArray::fromTokens (text, false))
        {
            if (token == "]")
                open.removeLast();
            else if (token.endsWith ("["))
            {
                auto* sub = open.getLast()->addSubFolder (token.dropLastCharacters (1));
                // Replaces the number the folder drew for itself, so that unique names such as
                // "F-1" can be written into the expectations.
                sub->idInt = nextId++;
                open.add (sub);
            }
            else if (token.isNotEmpty())
                open.getLast()->addSubItem (new Leaf (token));
        }
    }

    /** The content below an item in the same form. */
    juce::String describe (juce::TreeViewItem& item)
    {
        juce::StringArray parts;

        for (int i = 0; i < item.getNumSubItems(); ++i)
        {
            auto* sub = item.getSubItem (i);

            // An empty folder gets no second space: F gives "F[ ]" when empty and "F[ a ]" with
            // one leaf, exactly as build() takes them.
            if (auto* folder = dynamic_cast<FolderItem*> (sub))
                parts.add (folder->name + "[ " + describe (*folder) + (folder->getNumSubItems() > 0 ? " ]" : "]"));
            else
                parts.add (sub->getUniqueName());
        }

        return parts.joinIntoString (" ");
    }

    // Searches depth first and returns the first folder of that name in tree order, or null. The
    // start item itself is not considered, so the root cannot be found this way.
    FolderItem* findFolder (juce::TreeViewItem& start, const juce::String& name)
    {
        for (int i = 0; i < start.getNumSubItems(); ++i)
        {
            if (auto* folder = dynamic_cast<FolderItem*> (start.getSubItem (i)))
            {
                if (folder->name == name)
                    return folder;

                if (auto* found = findFolder (*folder, name))
                    return found;
            }
        }

        return nullptr;
    }

    // Folders are tried first, by plain name, then content items by unique name; a folder would
    // hide a leaf of the same name. The name must exist in the tree, as the result is
    // dereferenced.
    juce::TreeViewItem& findItem (Tree& tree, const juce::String& name)
    {
        if (auto* folder = findFolder (tree.root, name))
            return *folder;

        auto* item = FolderTree::findItemByUniqueName (&tree.root, name);
        jassert (item != nullptr);
        return *item;
    }

    /** A tree in a window, inside a drag-and-drop container as the program's panels hold it. */
    struct ShownTree  : public ::testing::Test
    {
        struct Container  : public juce::Component, public juce::DragAndDropContainer {};

        // Builds the content, places the tree and opens the window, then settles so that rows have
        // positions when it returns. Called once at the start of a test.
        void show (const juce::String& content)
        {
            build (tree.root, content);
            container.addAndMakeVisible (tree);
            tree.setBounds (0, 0, 200, 300);
            window = std::make_unique<widgettest::Window> (container, juce::Rectangle<int> (0, 0, 200, 300));
            settle();
        }

        /** The tree lays its rows out in a message of its own after a change. */
        static void settle()   { velmora::test::deliverPendingMessages(); }

        /** The row of an item in the coordinates of the component that takes the tree's mouse events. */
        juce::Rectangle<int> rowOf (juce::TreeViewItem& item)  { return item.getItemPosition (false); }

        // Mouse events have to go to the component inside the viewport, since that is the one that
        // lays out the rows.
        juce::Component& rows()   { return *tree.getViewport()->getViewedComponent(); }

        // Clicks xInItem pixels from the item's left edge, which moves right with its depth, and
        // 10 pixels down, the middle of a row 20 high.
        void clickRow (juce::TreeViewItem& item, int xInItem, juce::ModifierKeys::Flags button = juce::ModifierKeys::leftButtonModifier,
                       juce::ModifierKeys keys = {})
        {
            widgettest::click (rows(), rowOf (item).getTopLeft() + juce::Point<int> (xInItem, 10), button, keys);
        }

        // Destroyed from the bottom up: the window goes before the container it shows, and the
        // container before the tree it holds as a child.
        Tree tree;
        Container container;
        std::unique_ptr<widgettest::Window> window;
    };
}

TEST (FolderTree, NamesFoldersUniquelyAndDragsThemByTheirNumber)
{
    struct Case { const char* name; int id; const char* unique; const char* drag; };

    // A negative number keeps its sign after the separating dash, hence "A--7", and an empty name
    // leaves just "-0".
    for (const auto& c : { Case { "A", 7, "A-7", "ListFolder7" }, Case { "A", -7, "A--7", "ListFolder-7" },
                           Case { "", 0, "-0", "ListFolder0" } })
    {
        FolderItem folder (c.name);
        folder.idInt = c.id;
        EXPECT_EQ (folder.getUniqueName(), c.unique);
        EXPECT_EQ (folder.getDragSourceDescription().toString(), c.drag);
    }

    FolderItem first ("A"), second ("A");
    // No number is set here, so two folders of one name can differ only by the numbers they drew
    // when constructed.
    EXPECT_NE (first.getUniqueName(), second.getUniqueName()) << "fresh folders draw their own numbers";
    EXPECT_FALSE (first.popupMenuDisabled);
    EXPECT_EQ (first.getItemHeight(), 20);
    EXPECT_TRUE (first.mightContainSubItems());
}

TEST (FolderTree, StartsAsAnIndentedMultiSelectTreeWithoutRootOrButtons)
{
    Tree tree;
    EXPECT_TRUE (tree.getName().isEmpty());
    EXPECT_TRUE (tree.isMultiSelectEnabled());
    EXPECT_FALSE (tree.isRootItemVisible());
    EXPECT_FALSE (tree.areOpenCloseButtonsVisible());
    EXPECT_EQ (tree.getIndentSize(), 10);
}

TEST (FolderTree, FindsContentItemsAtAnyDepthButNeverFolders)
{
    Tree tree;
    // build() numbers the folders F 1, G 2 and F2 3, so the lookup of G below uses "G-2".
    build (tree.root, "a F[ b G[ c ] ] F2[ ]");

    for (auto name : { "a", "b", "c" })
        EXPECT_EQ (FolderTree::findItemByUniqueName (&tree.root, name), &findItem (tree, name)) << name;

    // The folder's exact unique name is asked for, so null means that folders are passed over and
    // not that the name was wrong.
    EXPECT_EQ (FolderTree::findItemByUniqueName (&tree.root, findFolder (tree.root, "G")->getUniqueName()), nullptr);
    EXPECT_EQ (FolderTree::findItemByUniqueName (&tree.root, "d"), nullptr);
    EXPECT_EQ (FolderTree::findItemByUniqueName (findFolder (tree.root, "G"), "b"), nullptr) << "only below the start";
}

TEST (FolderTree, WritesAndReadsBackNestedFoldersWithItemsAtEveryLevel)
{
    Tree stored;
    build (stored.root, "a F1[ b F2[ c d ] e ] f F3[ ]");
    // Negative numbers are stored as well, to show that the sign survives both in the number and
    // in the ID made from it.
    stored.root.idInt = -42;
    findFolder (stored.root, "F2")->idInt = -9;

    juce::ValueTree uiComp ("uiComp");
    stored.root.writeToTree (uiComp);

    // The stored form.
    EXPECT_EQ (uiComp["ID"].toString(), "root--42");
    EXPECT_EQ ((int) uiComp["idInt"], -42);
    EXPECT_EQ (uiComp["name"].toString(), "root");
    EXPECT_EQ (uiComp["contentType"].toString(), "folder");
    // One child for each direct item of the root: a, F1, f and F3. What lies in F1 and F2 is
    // nested below them.
    ASSERT_EQ (uiComp.getNumChildren(), 4);
    EXPECT_EQ (uiComp.getChild (0).getType().toString(), "contenta");
    EXPECT_EQ (uiComp.getChild (0)["ID"].toString(), "a");
    EXPECT_EQ (uiComp.getChild (0)["contentType"].toString(), "item");
    // A content item is stored by reference, with just its ID and its kind; nothing of the item
    // itself is written.
    EXPECT_EQ (uiComp.getChild (0).getNumProperties(), 2);
    EXPECT_EQ (uiComp.getChild (1).getType().toString(), "sub");
    EXPECT_EQ (uiComp.getChild (1)["ID"].toString(), "F1-1");
    EXPECT_EQ (uiComp.getChild (1).getChild (1)["ID"].toString(), "F2--9");

    // Read into a tree that holds the same items, all at the top, in another order.
    Tree restored;
    // The leaves must exist before reading, since the stored tree holds only their names. Reading
    // creates the folders and moves the leaves into them, whatever their order was.
    build (restored.root, "f e d c b a");
    restored.root.readFromTree (uiComp, &restored.root);

    EXPECT_EQ (describe (restored.root), describe (stored.root));
    EXPECT_EQ (describe (restored.root), "a F1[ b F2[ c d ] e ] f F3[ ]");
    EXPECT_EQ (restored.root.idInt, -42);
    EXPECT_EQ (restored.root.name, "root");

    for (auto name : { "F1", "F2", "F3" })
        EXPECT_EQ (findFolder (restored.root, name)->idInt, findFolder (stored.root, name)->idInt) << name;

    // And again through the text the project file holds.
    Tree fromXml;
    build (fromXml.root, "a b c d e f");
    // After a trip through XML the properties are strings, so this also covers reading the number
    // and names from text.
    fromXml.root.readFromTree (juce::ValueTree::fromXml (uiComp.toXmlString()), &fromXml.root);
    EXPECT_EQ (describe (fromXml.root), describe (stored.root));
}

TEST (FolderTree, ReadingForgivesMissingNamesAndUnknownItems)
{
    // Builds a stored folder by hand; a void name or id leaves that property out altogether, which
    // differs from storing an empty one.
    const auto folderNode = [] (const char* type, juce::var name, juce::var id)
    {
        juce::ValueTree node (type);
        node.setProperty ("contentType", "folder", nullptr);

        if (! name.isVoid()) node.setProperty ("name", name, nullptr);
        if (! id.isVoid())   node.setProperty ("idInt", id, nullptr);

        return node;
    };

    // Builds a stored content item. An empty id or a null contentType leaves the property out.
    const auto content = [] (const char* id, const char* contentType = "item")
    {
        juce::ValueTree node ("content" + juce::String (id));

        if (juce::String (id).isNotEmpty())  node.setProperty ("ID", id, nullptr);
        if (contentType != nullptr)          node.setProperty ("contentType", contentType, nullptr);

        return node;
    };

    auto top = folderNode ("uiComp", {}, {});                 // no name, no number
    auto named = folderNode ("sub", "Named", 5);
    auto nameless = folderNode ("whatever", {}, {});
    named.appendChild (content ("b"), nullptr);
    named.appendChild (content ("ghost"), nullptr);            // names no item
    named.appendChild (content ("c", "other"), nullptr);       // any other kind is content
    // Leaf c is listed in Named and again here. The second mention moves it out of Named, which is
    // why Named ends up with b alone.
    nameless.appendChild (content ("c", nullptr), nullptr);    // so is one without a kind: read last, it wins
    nameless.appendChild (content (""), nullptr);
    top.appendChild (named, nullptr);
    top.appendChild (nameless, nullptr);

    Tree tree;
    build (tree.root, "a b c d");
    // The root drew its own number, and the stored top has none, so this one must still be there
    // after reading.
    const auto rootId = tree.root.idInt;
    tree.root.readFromTree (top, &tree.root);

    // Items the stored tree does not mention stay, ahead of what was read.
    EXPECT_EQ (describe (tree.root), "a d Named[ b ] Unknown Folder[ c ]");
    // The root takes the fallback name too, because the stored top carries no name; its number, by
    // contrast, is kept.
    EXPECT_EQ (tree.root.name, "Unknown Folder");
    EXPECT_EQ (tree.root.idInt, rootId);
    EXPECT_EQ (findFolder (tree.root, "Named")->idInt, 5);

    // A missing or empty stored tree changes nothing visible.
    Tree untouched;
    build (untouched.root, "a F[ b ]");
    // A default ValueTree is invalid: it has no type, properties or children.
    untouched.root.readFromTree (juce::ValueTree(), &untouched.root);
    EXPECT_EQ (describe (untouched.root), "a F[ b ]");
}

TEST (FolderTree, ReadsFoldersOnlySoDeepAndLeavesWhatLiesBelowWhereItIs)
{
    // Has to be greater than FolderItem::maxReadDepth, or the limit would not be reached and the
    // deep item would be found in place.
    constexpr int storedDepth = 3000;
    juce::ValueTree top ("uiComp");
    // A ValueTree is a handle to shared data. Appending through node therefore extends the tree
    // under top, and assigning node below only moves the handle one level down.
    auto node = top;

    for (int level = 1; level <= storedDepth; ++level)
    {
        juce::ValueTree sub ("sub");
        sub.setProperty ("contentType", "folder", nullptr);
        sub.setProperty ("name", "L" + juce::String (level), nullptr);
        node.appendChild (sub, nullptr);
        node = sub;

        if (level == 3 || level == storedDepth)
        {
            // Stored without a contentType, which reading takes as content.
            juce::ValueTree item ("content");
            item.setProperty ("ID", level == 3 ? "shallow" : "deep", nullptr);
            node.appendChild (item, nullptr);
        }
    }

    Tree tree;
    build (tree.root, "shallow deep");
    tree.root.readFromTree (top, &tree.root);

    int depth = 0;

    // Walks down the chain of folders. No level holds more than one folder, so next is
    // unambiguous, and the walk ends at the first folder without a subfolder. The root is counted
    // as well, hence depth - 1 in the check.
    for (juce::TreeViewItem* folder = &tree.root; folder != nullptr; ++depth)
    {
        juce::TreeViewItem* next = nullptr;

        for (int i = 0; i < folder->getNumSubItems(); ++i)
            if (dynamic_cast<FolderItem*> (folder->getSubItem (i)) != nullptr)
                next = folder->getSubItem (i);

        folder = next;
    }

    EXPECT_EQ (depth - 1, FolderItem::maxReadDepth) << "folders below the root";
    EXPECT_EQ (findItem (tree, "shallow").getParentItem(), findFolder (tree.root, "L3"));
    // Its stored place lies below the limit, so the leaf is not moved and remains directly under
    // the root.
    EXPECT_EQ (findItem (tree, "deep").getParentItem(), &tree.root);
}

// The insert index counts places before anything is taken out. With "a b c d e" and b dropped at
// 4, the line is in front of e; once b is out, that place is index 3, giving "a c d b e".
TEST (FolderTree, MovesItemsToTheDropLineInSelectionOrder)
{
    struct Case { const char* start; const char* items; const char* into; int insertIndex; const char* result; const char* moves; };

    // The indices noted in the last column are those of the finished order. For "a c" dropped at
    // 5, both moved items stood before the line, so they start at 5 - 2 = 3 and become "a 3, c 4".
    // An item whose direct parent is also in the list is not moved by itself, but one with an
    // unlisted folder in between is.
    const Case cases[] = {
        { "a b c d e",      "b",     "root", 4,  "a c d b e",          "b 3" },          // down inside one folder
        { "a b c d e",      "d",     "root", 1,  "a d b c e",          "d 1" },          // up
        { "a b c d e",      "a c",   "root", 5,  "b d e a c",          "a 3, c 4" },
        { "a b c d",        "b c",   "root", 2,  "a b c d",            "b 1, c 2" },     // onto their own place
        { "a b c",          "c a",   "root", 1,  "c a b",              "c 0, a 1" },     // selection order
        { "a b F[ x y ]",   "a b",   "F",    1,  "F[ x a b y ]",       "a 1, b 2" },     // into another folder
        { "a F[ x ]",       "a",     "F",    -1, "F[ x a ]",           "a 1" },          // -1 appends
        { "a F[ x ]",       "a",     "F",    9,  "F[ x a ]",           "a 1" },
        { "F[ x G[ y ] ] z", "G y",  "root", 0,  "G[ y ] F[ x ] z",    "G-2 0" },        // a child goes with its parent
        { "F[ G[ x ] ] z",  "F G x", "root", 2,  "z F[ G[ x ] ]",      "F-1 1" },        // each with its direct parent
        { "F[ G[ x ] ] z",  "F x",   "root", 2,  "z F[ G[ ] ] x",      "F-1 1, x 2" },   // its own folder stays: out of it
        { "F[ G[ x ] ] z",  "x F",   "root", 0,  "x F[ G[ ] ] z",      "x 0, F-1 1" },
        { "a b",            "",      "root", 0,  "a b",                "" },
    };

    for (const auto& c : cases)
    {
        Tree tree;
        build (tree.root, c.start);

        juce::Array<juce::TreeViewItem*> items;

        // The order of the names in the case becomes the order of the selection, which decides the
        // order after the move.
        for (auto& name : juce::StringArray::fromTokens (c.items, false))
            items.add (&findItem (tree, name));

        // findFolder() does not look at its start item, so the root needs a case of its own.
        auto* target = juce::String (c.into) == "root" ? &tree.root : findFolder (tree.root, c.into);
        target->moveItems (items, c.insertIndex);

        EXPECT_EQ (describe (tree.root), c.result) << c.start << ": " << c.items << " to " << c.insertIndex;
        EXPECT_EQ (tree.moves.joinIntoString (", "), c.moves) << c.start << ": " << c.items << " to " << c.insertIndex;
    }
}

TEST_F (ShownTree, PaintsTwentyPixelRowsDarkOrSelected)
{
    show ("F[ ] G[ ] a");
    auto& g = findItem (tree, "G");
    g.setSelected (true, true);
    // Delivers the pending messages first, so that the snapshot shows rows already laid out.
    settle();

    // The rows lie at y 0 to 19, 20 to 39 and 40 to 59, so y 10, 30 and 50 are their middles. At x
    // 190 the sample is far to the right of the short names.
    const auto image = tree.createComponentSnapshot (tree.getLocalBounds());
    EXPECT_EQ (image.getPixelAt (190, 10).getARGB(), 0xff282828u) << "F";
    EXPECT_EQ (image.getPixelAt (190, 30).getARGB(), 0xffa9b3c2u) << "G, selected";
    EXPECT_EQ (image.getPixelAt (190, 50).getARGB(), 0xff101010u) << "a content row";
    // The last line of F and the first of G: together they pin the row height to 20 pixels.
    EXPECT_EQ (image.getPixelAt (190, 19).getARGB(), 0xff282828u);
    EXPECT_EQ (image.getPixelAt (190, 20).getARGB(), 0xffa9b3c2u);

    // The closed triangle, light on the dark row.
    const auto triangle = image.getPixelAt (rowOf (findItem (tree, "F")).getX() + 9, 11);
    EXPECT_GT (triangle.getBrightness(), 0.8f) << triangle.toDisplayString (true);
}

TEST_F (ShownTree, ALeftClickOnTheTriangleTogglesTheFolder)
{
    show ("F[ a ] G[ b ]");
    auto& f = findItem (tree, "F");

    struct Case { int x; juce::ModifierKeys keys; bool toggles; };

    const juce::ModifierKeys ctrl (juce::ModifierKeys::ctrlModifier);

    // The triangle's area ends between x 19 and x 20, with or without Ctrl. The folder is not
    // reset between cases, so the state before each click is read afresh and the expectation is
    // stated as a change.
    for (const auto& c : { Case { 19, {}, true }, Case { 20, {}, false }, Case { 2, {}, true }, Case { 60, {}, false },
                           Case { 10, ctrl, true }, Case { 19, ctrl, true }, Case { 20, ctrl, false } })
    {
        const auto wasOpen = f.isOpen();
        clickRow (f, c.x, juce::ModifierKeys::leftButtonModifier, c.keys);
        EXPECT_EQ (f.isOpen(), c.toggles ? ! wasOpen : wasOpen) << "x " << c.x << " keys " << c.keys.getRawFlags();
        // dismissAllActiveMenus() returns true if a menu was open, so false shows that the click
        // brought none.
        EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus()) << "x " << c.x << " keys " << c.keys.getRawFlags();
    }

    // A right click on the triangle opens no folder.
    const auto wasOpen = f.isOpen();
    // The right click does bring the folder's menu; waiting for it shows that the click arrived,
    // so the unchanged state is not just a click that missed.
    widgettest::MenuAnswerer menus ({});
    clickRow (f, 5, juce::ModifierKeys::rightButtonModifier);
    EXPECT_TRUE (menus.waitForMenus());
    EXPECT_EQ (f.isOpen(), wasOpen);
}

// The menu comes with a click without the left button: a right click, Ctrl or not, or another button
// with Ctrl. The left button never opens it, Ctrl or not.
TEST_F (ShownTree, ClicksWithoutTheLeftButtonOfferRenameAndDelete)
{
    show ("F[ a ] G[ ]");
    auto& f = *findFolder (tree.root, "F");

    struct Case { juce::ModifierKeys::Flags button; juce::ModifierKeys keys; bool disabled; int menus; };

    const Case cases[] = {
        { juce::ModifierKeys::rightButtonModifier,  {},                                 false, 1 },
        { juce::ModifierKeys::rightButtonModifier,  juce::ModifierKeys::ctrlModifier,   false, 1 },
        { juce::ModifierKeys::middleButtonModifier, juce::ModifierKeys::ctrlModifier,   false, 1 },
        { juce::ModifierKeys::middleButtonModifier, {},                                 false, 0 },
        { juce::ModifierKeys::leftButtonModifier,   juce::ModifierKeys::ctrlModifier,   false, 0 },
        { juce::ModifierKeys::leftButtonModifier,   {},                                 false, 0 },
        { juce::ModifierKeys::rightButtonModifier,  {},                                 true,  0 },
        { juce::ModifierKeys::middleButtonModifier, juce::ModifierKeys::ctrlModifier,   true,  0 },
    };

    // Every click lands at x 60, clear of the triangle, so that only the buttons, the keys and the
    // disabled flag decide the outcome.
    for (const auto& c : cases)
    {
        f.popupMenuDisabled = c.disabled;
        widgettest::MenuAnswerer answerer ({});
        clickRow (f, 60, c.button, c.keys);

        // The menu is on the screen as soon as the click returns, or never.
        if (c.menus > 0)
            EXPECT_TRUE (answerer.waitForMenus (c.menus));
        else
            EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus());

        EXPECT_EQ (answerer.menus.size(), c.menus) << (int) c.button << " " << c.keys.getRawFlags() << " " << c.disabled;

        if (c.menus > 0)
            EXPECT_EQ (answerer.menus[0], "Rename Folder, Delete Folder And Content");
    }

    // The last case left the menu disabled, and the parts below need it again.
    f.popupMenuDisabled = false;

    {
        widgettest::MenuAnswerer answerer ("Delete Folder And Content");
        clickRow (findItem (tree, "G"), 60, juce::ModifierKeys::rightButtonModifier);
        EXPECT_TRUE (answerer.waitForMenus());
        // "asked" shows that the menu passes askFirst as true, leaving the question to the tree.
        // The Tree here deletes without asking, so G is gone straight away.
        EXPECT_EQ (tree.deletions.joinIntoString (", "), "G asked");
        EXPECT_EQ (describe (tree.root), "F[ a ]");
    }

    struct Rename { const char* answer; const char* typed; const char* name; };

    // The three rounds work on the same folder and build on one another: it becomes "Songs",
    // Cancel keeps that name, and an empty name confirmed with OK is accepted.
    for (const auto& r : { Rename { "OK", "Songs", "Songs" }, Rename { "Cancel", "Other", "Songs" }, Rename { "OK", "", "" } })
    {
        widgettest::MenuAnswerer menu ("Rename Folder");
        velmora::test::AlertAnswerer dialog ({ r.answer });
        juce::String shown;
        dialog.beforeAnswer = [&] (juce::AlertWindow& box)
        {
            // The box's contents must be read before the next line overwrites them; they are
            // compared with the old name below.
            shown = box.getTextEditorContents ("NameBox");
            box.getTextEditor ("NameBox")->setText (r.typed);
        };

        // Straight to the folder: a menu and a dialog in the middle of a gesture sent through the
        // peer make the gesture's closing events arrive as a second press.
        const auto before = f.name;
        f.itemClicked (widgettest::rightClickOn (rows()));
        EXPECT_TRUE (menu.waitForMenus());
        EXPECT_TRUE (dialog.awaitAnswers());

        EXPECT_EQ (dialog.titles.joinIntoString (", "), "Rename Folder");
        EXPECT_EQ (shown, before);
        EXPECT_EQ (f.name, r.name) << r.answer << " " << r.typed;
    }

    // A folder deleted while its name is asked for takes no answer.
    widgettest::MenuAnswerer menu ("Rename Folder");
    velmora::test::AlertAnswerer dialog ({ "OK" });
    // The folder is destroyed while its dialog is still open and before OK is given. From then on
    // f refers to nothing and must not be used, which is why the last check looks at the tree
    // alone.
    dialog.beforeAnswer = [&] (juce::AlertWindow& box)
    {
        box.getTextEditor ("NameBox")->setText ("Late");
        tree.deleteFolder (&f, false);
    };

    f.itemClicked (widgettest::rightClickOn (rows()));
    EXPECT_TRUE (menu.waitForMenus());
    EXPECT_TRUE (dialog.awaitAnswers());
    // Empty because G was deleted earlier and leaf a went together with F.
    EXPECT_EQ (describe (tree.root), "");
}

TEST_F (ShownTree, AsksForTheNameOfANewFolderWhenItHasNone)
{
    show ("a");

    struct Case { const char* given; const char* answer; const char* typed; const char* result; };

    // A null answer marks the case in which no dialog may appear: a name that is given is used
    // directly. An empty name confirmed with OK adds no folder, unlike renaming, which accepts
    // one.
    const Case cases[] = {
        { "Given",  nullptr,  nullptr,   "a Given[ ]" },
        { "",       "OK",     "Songs",   "a Songs[ ]" },
        { "",       "OK",     "",        "a" },
        { "",       "Cancel", "Songs",   "a" },
    };

    for (const auto& c : cases)
    {
        // Removes the folder that the previous case may have added, so each case starts from the
        // single leaf.
        tree.root.clearSubItems();
        build (tree.root, "a");
        settle();

        // The helper needs an answer even where no dialog is expected.
        velmora::test::AlertAnswerer dialog ({ c.answer != nullptr ? c.answer : "Cancel" });
        juce::String shown;
        dialog.beforeAnswer = [&] (juce::AlertWindow& box)
        {
            shown = box.getTextEditorContents ("NameBox");
            box.getTextEditor ("NameBox")->setText (c.typed);
        };

        tree.addFolder (c.given);

        // Waiting is limited to the cases with a dialog, since in the others there is no answer to
        // wait for.
        if (c.answer != nullptr)
            EXPECT_TRUE (dialog.awaitAnswers());

        // For a given name this check is what catches a dialog that should not have come: the
        // titles must be empty.
        EXPECT_EQ (dialog.titlesAfterNextLook().joinIntoString (", "), c.answer != nullptr ? "New Folder" : "") << c.given;
        EXPECT_EQ (shown, c.answer != nullptr ? "New Folder" : "");
        EXPECT_EQ (describe (tree.root), c.result) << c.given << " " << (c.typed != nullptr ? c.typed : "");
    }
}

TEST_F (ShownTree, DropsMoveTheSelectionButNeverIntoItself)
{
    // The numbers given are F 1, G 2, H 3 and I 4, which the recorded moves below use.
    show ("a b F[ x ] G[ H[ I[ ] ] ]");
    auto& a = findItem (tree, "a");
    auto& b = findItem (tree, "b");
    auto& f = findItem (tree, "F");
    auto& g = findItem (tree, "G");
    auto& i = findItem (tree, "I");

    // Select a and b, then drag b onto the middle of a closed folder: both go into it, in order.
    clickRow (a, 40);
    clickRow (b, 40, juce::ModifierKeys::leftButtonModifier, juce::ModifierKeys::shiftModifier);
    widgettest::drag (rows(), rowOf (b).getTopLeft() + juce::Point<int> (40, 10), rows(), rowOf (f).getTopLeft() + juce::Point<int> (40, 10));
    // The drag is over only when the container says so, so the tree must not be compared before
    // that.
    ASSERT_TRUE (velmora::test::dispatchMessagesUntil ([this] { return ! container.isDragAndDropActive(); }, 10000));
    // F is closed, so its middle takes the drop into the folder, at the front: a and b come before
    // x, at indices 0 and 1.
    EXPECT_EQ (describe (tree.root), "F[ a b x ] G[ H[ I[ ] ] ]");
    EXPECT_EQ (tree.moves.joinIntoString (", "), "a 0, b 1");

    // A folder onto one two levels inside itself: refused.
    g.setOpen (true);
    findItem (tree, "H").setOpen (true);
    settle();
    tree.moves.clear();
    widgettest::drag (rows(), rowOf (g).getTopLeft() + juce::Point<int> (40, 10), rows(), rowOf (i).getTopLeft() + juce::Point<int> (40, 10));
    ASSERT_TRUE (velmora::test::dispatchMessagesUntil ([this] { return ! container.isDragAndDropActive(); }, 10000));
    EXPECT_TRUE (g.isSelected());
    EXPECT_EQ (describe (tree.root), "F[ a b x ] G[ H[ I[ ] ] ]");
    EXPECT_TRUE (tree.moves.isEmpty());

    // A folder and, added with Ctrl, a folder two levels inside it: the one between them is not chosen
    // and stays in the moved folder, so the inner one is taken out of it and moves too.
    clickRow (i, 40, juce::ModifierKeys::leftButtonModifier, juce::ModifierKeys::ctrlModifier);
    // G and I, but not H. A wrong count stops the test here, since the drag below would then move
    // something else.
    ASSERT_EQ (tree.getNumSelectedItems(), 2);
    EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus()) << "Ctrl with the left button opened the menu";
    widgettest::drag (rows(), rowOf (g).getTopLeft() + juce::Point<int> (40, 10), rows(), rowOf (f).getTopLeft() + juce::Point<int> (40, 10));
    ASSERT_TRUE (velmora::test::dispatchMessagesUntil ([this] { return ! container.isDragAndDropActive(); }, 10000));
    EXPECT_EQ (describe (tree.root), "F[ G[ H[ ] ] I[ ] a b x ]");
    EXPECT_EQ (tree.moves.joinIntoString (", "), "G-2 0, I-4 1");
}
