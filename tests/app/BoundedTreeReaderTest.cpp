/*
 * Pins down which byte streams BoundedTreeReader turns into a tree, and which status and problem
 * text it gives for the others. Valid input is a ValueTree written by TreeStreamBytes::of;
 * malformed input is put together piece by piece, as no ValueTree would write it. readProject
 * reads such bytes from memory with the project type and optional limits, while the file tests
 * write them into a temporary folder and use readFile or readFileRoot. Problem texts are compared
 * word for word, so a reworded message in the reader needs the same change in the tables here.
 */
#include <gtest/gtest.h>

#include "TreeStreamBytes.h"

#include "app/BoundedTreeReader.h"

#include <sys/stat.h>

using velmora::test::TreeStreamBytes;

namespace
{
    const juce::Identifier projectType ("VelmoraProjectFile");

    BoundedTreeReader::Result readProject (const juce::MemoryBlock& bytes, const BoundedTreeReader::Limits& limits = {})
    {
        return BoundedTreeReader::read (bytes.getData(), bytes.getSize(), projectType, limits);
    }

    /** A project-typed tree with a value of every kind the stream has, nested lists among them. */
    juce::ValueTree everyKindOfValue()
    {
        juce::ValueTree root (projectType);
        root.setProperty ("int", 42, nullptr);
        root.setProperty ("negative", -7, nullptr);
        // 2^40 does not fit in 32 bits, so a reader that cut the value to an int would be noticed.
        root.setProperty ("int64", (juce::int64) 1 << 40, nullptr);
        root.setProperty ("double", 0.25, nullptr);
        root.setProperty ("true", true, nullptr);
        root.setProperty ("false", false, nullptr);
        // The literal is split before the "e" because a hex escape takes in every hex digit that
        // follows: "\x9fe" would be one escape, not a byte and a letter.
        root.setProperty ("text", juce::String (juce::CharPointer_UTF8 ("Gr\xc3\xbc\xc3\x9f" "e")), nullptr);
        root.setProperty ("emptyText", juce::String(), nullptr);
        // The length is given because the data starts with a zero byte, where a C string would
        // end.
        root.setProperty ("binary", juce::var (juce::MemoryBlock ("\0\1\2\3", 4)), nullptr);
        root.setProperty ("emptyBinary", juce::var (juce::MemoryBlock()), nullptr);
        root.setProperty ("void", juce::var(), nullptr);
        root.setProperty ("undefined", juce::var::undefined(), nullptr);
        // This has to stay the last property: the root test below cuts the stream two bytes before
        // the root's child count and relies on the cut falling inside this list, whose final bytes
        // are the kind and zero count of the innermost, empty list.
        root.setProperty ("list", juce::Array<juce::var> { 1, "two", juce::Array<juce::var> { 3.0, juce::Array<juce::var>() } }, nullptr);

        juce::ValueTree child ("Child");
        child.setProperty ("name", "inner", nullptr);
        child.appendChild (juce::ValueTree ("Grandchild"), nullptr);
        root.appendChild (child, nullptr);
        root.appendChild (juce::ValueTree ("Second"), nullptr);
        return root;
    }

    // The root counts as the first level: nestedTrees (8) runs the loop seven times, and
    // nestedTrees (1) is the root alone. A ValueTree is a handle to a shared node, so appending
    // through parent grows the tree that root returns.
    juce::ValueTree nestedTrees (int depth)
    {
        juce::ValueTree root (projectType);

        for (auto parent = root; --depth > 0;)
        {
            juce::ValueTree child ("T");
            parent.appendChild (child, nullptr);
            parent = child;
        }

        return root;
    }

    // Wraps from the inside out: a depth of 1 is a list holding one void value, a depth of 4 is
    // four lists around it, and a depth of 0 is the void value without a list.
    juce::var nestedLists (int depth)
    {
        juce::var value;

        for (int i = 0; i < depth; ++i)
            value = juce::Array<juce::var> { value };

        return value;
    }
}

TEST (BoundedTreeReader, ATreeOfEveryKindOfValueReadsBackAsWritten)
{
    const auto tree = everyKindOfValue();
    const auto result = readProject (TreeStreamBytes::of (tree));

    ASSERT_EQ (result.status, BoundedTreeReader::ok) << result.problem;
    EXPECT_TRUE (result.tree.isEquivalentTo (tree));
    EXPECT_TRUE (result.problem.isEmpty());
}

// The counts in these streams promise far more than the bytes hold, or nest far deeper than a
// recursive reader's stack may bear, so the refusal has to come from checking the bytes before
// anything is allocated or descended into for them.
TEST (BoundedTreeReader, TheFramesOfTheMeasuredFaultsAreDamagedAndNeverReachTheFramework)
{
    struct Case { const char* what; juce::MemoryBlock bytes; const char* problem; };
    // The problem text shows which check refused a row, so a row cannot pass by failing for
    // another reason. In the first row the root makes 40,444 levels of the 40,443 trees inside it.
    // In the third the type with its zero takes 19 bytes and the count 5, which leaves nothing
    // after it, yet the limit on properties is what gets reported.
    const Case cases[] = {
        { "40,444 nested trees (202 KB)",
          TreeStreamBytes().text ("VelmoraProjectFile").number (0).number (1).nestedTrees (40443).getBytes(),
          "its trees nest deeper than 256 levels" },
        { "40,444 nested lists in one property",
          TreeStreamBytes().text ("VelmoraProjectFile").number (1).text ("p").nestedLists (40444).number (0).getBytes(),
          "its lists nest deeper than 64 levels" },
        { "24 bytes announcing 2^31-1 properties",
          TreeStreamBytes().text ("VelmoraProjectFile").number (std::numeric_limits<int>::max()).getBytes(),
          "a tree has more properties than the limit" },
        { "45 bytes announcing a huge list",
          TreeStreamBytes().text ("VelmoraProjectFile").number (1).text ("Parameters")
                           .number (std::numeric_limits<int>::max()).bytes ({ 7 }).number (std::numeric_limits<int>::max())
                           .bytes ({ 0, 0, 0, 0, 0, 0, 0, 0, 0 }).getBytes(),
          "it ends before its last value" },
        { "29 bytes announcing 2^30 children",
          TreeStreamBytes().text ("VelmoraProjectFile").number (0).number (1 << 30).text ("T").number (0).getBytes(),
          "it holds too many trees" },
        { "a list announcing more elements than its bytes",
          TreeStreamBytes().text ("VelmoraProjectFile").number (1).text ("p").number (7).bytes ({ 7 }).number (100000)
                           .bytes ({ 0, 0, 0, 0 }).number (0).getBytes(),
          "a count is larger than the bytes that follow" },
        { "a binary value announcing 2 GB",
          TreeStreamBytes().text ("VelmoraProjectFile").number (1).text ("chunk").number (std::numeric_limits<int>::max())
                           .bytes ({ 8, 1, 2, 3 }).getBytes(),
          "it ends before its last value" },
    };

    for (auto& c : cases)
    {
        const auto result = readProject (c.bytes);
        EXPECT_EQ (result.status, BoundedTreeReader::damaged) << c.what;
        EXPECT_EQ (result.problem, c.problem) << c.what;
        // A refusal hands out no partly read tree.
        EXPECT_FALSE (result.tree.isValid()) << c.what;
    }
}

// Checks both directions: a stream that stops anywhere too early and one that goes on by a single
// byte.
TEST (BoundedTreeReader, AStreamMustEndExactlyWhereTheBytesEnd)
{
    const auto bytes = TreeStreamBytes::of (everyKindOfValue());

    // Length 0 is left to the test of other kinds of file. The check is for "not ok" rather than
    // damaged because a cut within the first 18 bytes leaves the type name without its closing
    // zero, and then the bytes need not count as a project at all.
    for (size_t length = 1; length < bytes.getSize(); ++length)
    {
        const auto result = readProject (juce::MemoryBlock (bytes.getData(), length));
        EXPECT_NE (result.status, BoundedTreeReader::ok) << "cut to " << length << " of " << bytes.getSize();
    }

    // A zero is refused like the others, although by itself it would read as a valid empty count.
    for (const auto trailing : { 0, 1, 255 })
    {
        auto longer = bytes;
        const auto byte = (juce::uint8) trailing;
        longer.append (&byte, 1);

        const auto result = readProject (longer);
        EXPECT_EQ (result.status, BoundedTreeReader::damaged) << trailing;
        EXPECT_EQ (result.problem, "there are bytes after its end") << trailing;
    }
}

TEST (BoundedTreeReader, BytesTheFrameworksWriterNeverMakesAreDamaged)
{
    // Leaves the stream right after the root's type, so each row goes on with the count of
    // properties, or with a malformed number in its place.
    auto project = [] { return TreeStreamBytes().text ("VelmoraProjectFile"); };

    struct Case { const char* what; juce::MemoryBlock bytes; const char* problem; };
    // A value's stated size includes its kind byte, so an int takes 5 and a bool 1. The short list
    // states 5 bytes but uses 4: one for the kind, two for the count of 1 and one for a void
    // element. The long list states 4, but its element, a size in two bytes and the kind of true,
    // brings it to 6. In the nameless property the zero after the count of 1 reads as an empty
    // name.
    const Case cases[] = {
        { "a child without a type",   project().number (0).number (1).bytes ({ 0, 0, 0, 0 }).getBytes(),
          "a tree or property has no name" },
        { "a property without a name", project().number (1).number (0).number (0).number (0).getBytes(),
          "a tree or property has no name" },
        { "an int of six bytes",      project().number (1).text ("p").number (6).bytes ({ 1, 0, 0, 0, 0, 0 }).number (0).getBytes(),
          "a value's size does not match its kind" },
        { "a bool with content",      project().number (1).text ("p").number (2).bytes ({ 2, 0 }).number (0).getBytes(),
          "a value's size does not match its kind" },
        { "an unknown kind",          project().number (1).text ("p").number (1).bytes ({ 10 }).number (0).getBytes(),
          "a value has an unknown kind" },
        { "a text without its zero",  project().number (1).text ("p").number (3).bytes ({ 5, 'a', 'b' }).number (0).getBytes(),
          "a text value is not closed" },
        { "a list shorter than its size", project().number (1).text ("p").number (5).bytes ({ 7 }).number (1).number (0)
                                                   .bytes ({ 0 }).number (0).getBytes(),
          "a list is shorter than its stated size" },
        { "a list longer than its size", project().number (1).text ("p").number (4).bytes ({ 7 }).number (1).number (1)
                                                  .bytes ({ 2 }).number (0).getBytes(),
          "a list holds more than its stated size" },
        { "a number of five bytes",   project().bytes ({ 5, 1, 0, 0, 0, 0 }).number (0).getBytes(),
          "a number has a malformed size" },
        { "a negative count",         project().number (-1).number (0).getBytes(),
          "a count or size is negative" },
        { "a negative value size",    project().number (1).text ("p").number (-5).bytes ({ 1, 0, 0, 0, 0 }).number (0).getBytes(),
          "a count or size is negative" },
    };

    for (auto& c : cases)
    {
        const auto result = readProject (c.bytes);
        EXPECT_EQ (result.status, BoundedTreeReader::damaged) << c.what;
        EXPECT_EQ (result.problem, c.problem) << c.what;
    }
}

// Here the bytes do not begin with a tree of the wanted type, which is told apart from a project
// that is broken further in.
TEST (BoundedTreeReader, BytesWithoutATreeOfTheTypeAreAnotherKindOfFile)
{
    // The first row has no bytes at all and the fourth begins with an empty type. The last type is
    // only the beginning of the wanted one, so the comparison has to cover the whole name.
    const juce::MemoryBlock cases[] = {
        {},
        TreeStreamBytes().bytes ({ '<', '?', 'x', 'm', 'l' }).getBytes(),
        TreeStreamBytes::of (juce::ValueTree ("VelmoraChain")),
        TreeStreamBytes().number (0).number (0).number (0).getBytes(),
        TreeStreamBytes().text ("VelmoraProject").number (0).number (0).getBytes(),
    };

    for (auto& bytes : cases)
        EXPECT_EQ (readProject (bytes).status, BoundedTreeReader::otherKind) << bytes.toString();

    const auto chain = TreeStreamBytes::of (juce::ValueTree ("VelmoraChain"));
    // Calls read directly because readProject asks for the project type each time; the empty
    // Identifier lifts that condition.
    EXPECT_EQ (BoundedTreeReader::read (chain.getData(), chain.getSize(), {}).status, BoundedTreeReader::ok)
        << "without a type any tree is read";
}

TEST (BoundedTreeReader, EachLimitHoldsAtItsValueAndRefusesOneMore)
{

    // The names P0, P1 and so on are distinct within a tree, so n calls make n properties instead
    // of overwriting one.
    auto withProperties = [] (int n)
    {
        juce::ValueTree t (projectType);

        for (int i = 0; i < n; ++i)
            t.setProperty ("P" + juce::String (i), i, nullptr);

        return t;
    };

    // A tree with the first count of properties and a child for each further count.
    auto withPropertiesIn = [withProperties] (std::initializer_list<int> counts)
    {
        auto t = withProperties (*counts.begin());

        for (auto n = counts.begin() + 1; n != counts.end(); ++n)
            t.appendChild (withProperties (*n), nullptr);

        return t;
    };

    // The root is a tree as well, so this makes n + 1 of them: withChildren (4) just meets a limit
    // of 5 trees.
    auto withChildren = [] (int n)
    {
        juce::ValueTree t (projectType);

        for (int i = 0; i < n; ++i)
            t.appendChild (juce::ValueTree ("C"), nullptr);

        return t;
    };

    auto withList = [] (const juce::var& list)
    {
        juce::ValueTree t (projectType);
        t.setProperty ("p", list, nullptr);
        return t;
    };

    using Limits = BoundedTreeReader::Limits;

    // set lowers a single limit and the others keep their defaults, so the two trees of a row
    // differ only in which side of that limit they are on.
    struct Case { const char* what; std::function<void (Limits&)> set; juce::ValueTree atLimit, beyond; const char* problem; };
    // The rows for properties in all count over the whole project: 2 + 3 = 5 fits, 2 + 2 + 2 = 6
    // does not. For the lookups, count for each property those before it in its own tree: { 3, 2,
    // 1 } gives 3 + 1 + 0 = 4 and { 3, 3 } gives 3 + 3 = 6, against a limit of 4. For the values
    // the list itself counts too, so five elements make 6.
    const Case cases[] = {
        { "tree depth", [] (Limits& l) { l.maxTreeDepth = 8; },         nestedTrees (8), nestedTrees (9),
          "its trees nest deeper than 8 levels" },
        { "list depth", [] (Limits& l) { l.maxArrayDepth = 4; },        withList (nestedLists (4)), withList (nestedLists (5)),
          "its lists nest deeper than 4 levels" },
        { "properties", [] (Limits& l) { l.maxPropertiesPerTree = 3; }, withProperties (3), withProperties (4),
          "a tree has more properties than the limit" },
        { "properties in all", [] (Limits& l) { l.maxProperties = 5; }, withPropertiesIn ({ 2, 3 }), withPropertiesIn ({ 2, 2, 2 }),
          "its trees hold more than 5 properties" },
        { "lookups",    [] (Limits& l) { l.maxPropertyLookups = 4; },   withPropertiesIn ({ 3, 2, 1 }), withPropertiesIn ({ 3, 3 }),
          "its trees hold too many properties to look up" },
        { "trees",      [] (Limits& l) { l.maxTrees = 5; },             withChildren (4), withChildren (5),
          "it holds too many trees" },
        { "values",     [] (Limits& l) { l.maxValues = 6; },            withList (juce::Array<juce::var> { 1, 2, 3, 4, 5 }),
                                                                        withList (juce::Array<juce::var> { 1, 2, 3, 4, 5, 6 }),
          "it holds more than 6 values" },
    };

    for (auto& c : cases)
    {
        // Made anew for each row, so a limit lowered by one does not carry over to the next.
        Limits limits;
        c.set (limits);

        const auto atLimit = readProject (TreeStreamBytes::of (c.atLimit), limits);
        EXPECT_EQ (atLimit.status, BoundedTreeReader::ok) << c.what << ": " << atLimit.problem;
        // Being accepted is not enough: at the limit nothing may be dropped from the tree either.
        EXPECT_TRUE (atLimit.tree.isEquivalentTo (c.atLimit)) << c.what;

        const auto beyond = readProject (TreeStreamBytes::of (c.beyond), limits);
        EXPECT_EQ (beyond.status, BoundedTreeReader::damaged) << c.what;
        EXPECT_EQ (beyond.problem, c.problem) << c.what;
    }

    // The limit on bytes has no row in the table because it has to be taken from the size of the
    // written stream: the exact size passes and one byte less is refused.
    const auto bytes = TreeStreamBytes::of (everyKindOfValue());
    Limits limits;
    limits.maxBytes = (juce::int64) bytes.getSize();
    EXPECT_EQ (readProject (bytes, limits).status, BoundedTreeReader::ok);

    limits.maxBytes = (juce::int64) bytes.getSize() - 1;
    EXPECT_EQ (readProject (bytes, limits).status, BoundedTreeReader::damaged);
}

// A project of 100 trees of 32,768 distinct properties each held the message thread for half a minute
// in the framework's reader; the default budgets refuse it before that reader starts.
TEST (BoundedTreeReader, ManyPropertiesAreRefusedByTheDefaultBudgetsInAMoment)
{
    struct Case { const char* what; int numTrees, propertiesPerTree; };
    // These make 3,276,800 and 1,638,400 properties. Only the status and the time are checked, not
    // which budget refuses, so the default budgets can shift against each other without a change
    // here.
    const Case cases[] = { { "100 trees of 32,768", 100, 32768 }, { "100 trees of 16,384", 100, 16384 } };

    for (const auto& c : cases)
    {
        TreeStreamBytes bytes;
        // The stream is written directly because building such trees by setProperty would search
        // the earlier names of the tree for each new one, the very cost this test is about. The
        // root has no properties, and its count of children must match the loop below.
        bytes.text (projectType.toString()).number (0).number (c.numTrees);

        for (int t = 0; t < c.numTrees; ++t)
        {
            bytes.text ("T").number (c.propertiesPerTree);

            for (int p = 0; p < c.propertiesPerTree; ++p)
                bytes.text ("p" + juce::String (p)).number (0);

            // Closes each "T" with a zero count of children; without it the next tree's type would
            // be read as that count.
            bytes.number (0);
        }

        const auto started = juce::Time::getMillisecondCounterHiRes();
        const auto result = readProject (bytes.getBytes(), {});
        const auto elapsedMs = juce::Time::getMillisecondCounterHiRes() - started;

        EXPECT_EQ (result.status, BoundedTreeReader::damaged) << c.what;
        // The bound leaves room for a slow machine and still lies far below the half minute that
        // the framework's reader needed.
        EXPECT_LT (elapsedMs, 5000.0) << c.what;
    }

    // What the program writes stays well inside: a snapshot of a plug-in with 10,000 parameters, many
    // times, and the 1.2 million parameter values of 100 global snapshots of six instruments of 2,000
    // parameters each.
    for (const auto [numSnapshots, numParameters] : { std::pair { 10, 10000 }, std::pair { 600, 2000 } })
    {
        juce::ValueTree project (projectType);
        juce::ValueTree snapshot ("S");

        // The names are the same in every snapshot, so 600 snapshots of 2000 parameters hold
        // 1,200,000 properties but only 2002 distinct names, the two types included. That keeps
        // the project clear of the budget for names.
        for (int p = 0; p < numParameters; ++p)
            snapshot.setProperty ("p" + juce::String (p), p, nullptr);

        // A tree can have only one parent, so each place in the project needs a copy of its own.
        for (int i = 0; i < numSnapshots; ++i)
            project.appendChild (snapshot.createCopy(), nullptr);

        const auto result = readProject (TreeStreamBytes::of (project), {});
        EXPECT_EQ (result.status, BoundedTreeReader::ok) << numSnapshots << ": " << result.problem;
    }
}

// Covers what readFile decides from the file itself before its content matters: whether it exists,
// is a regular file and is small enough.
TEST (BoundedTreeReader, AFileIsReadOnlyWhenItIsARegularFileWithinTheSizeLimit)
{
    // createTempFile only picks an unused name, which is why the folder can still be created under
    // it.
    const auto folder = juce::File::createTempFile ("bounded-reader");
    ASSERT_TRUE (folder.createDirectory());

    const auto project = folder.getChildFile ("Show.rack2");
    const auto bytes = TreeStreamBytes::of (everyKindOfValue());
    ASSERT_TRUE (project.replaceWithData (bytes.getData(), bytes.getSize()));

    const auto fifo = folder.getChildFile ("Pipe.rack2");
    // The owner may read and write the pipe, so the refusal below comes from its being a pipe and
    // not from missing permission.
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);

    EXPECT_EQ (BoundedTreeReader::readFile (project, projectType).status, BoundedTreeReader::ok);
    EXPECT_EQ (BoundedTreeReader::readFile (folder.getChildFile ("Missing.rack2"), projectType).status, BoundedTreeReader::unreadable);
    EXPECT_EQ (BoundedTreeReader::readFile (folder, projectType).status, BoundedTreeReader::unreadable);
    EXPECT_EQ (BoundedTreeReader::readFile (fifo, projectType).status, BoundedTreeReader::unreadable) << "never opened: the open would block";

    BoundedTreeReader::Limits limits;
    limits.maxBytes = 1024 * 1024;
    // Judged by their content, 2 MB of zeros would be another kind of file, since they begin with
    // an empty type. The damaged status therefore shows that the size is checked first.
    ASSERT_TRUE (project.replaceWithData (juce::HeapBlock<char> (2 * 1024 * 1024, true), 2 * 1024 * 1024));
    const auto tooLarge = BoundedTreeReader::readFile (project, projectType, limits);
    EXPECT_EQ (tooLarge.status, BoundedTreeReader::damaged);
    EXPECT_EQ (tooLarge.problem, "it is larger than 1 MB");

    folder.deleteRecursively();
}

// The root alone is read: its type and properties, never what follows them (so neither its size nor
// damage there counts); the first bytes tell a file of another kind.
TEST (BoundedTreeReader, TheRootOfAFileIsReadWithoutWhatFollowsIt)
{
    const auto folder = juce::File::createTempFile ("bounded-reader-root");
    ASSERT_TRUE (folder.createDirectory());

    // Children are removed from a copy, and what is left is the tree that readFileRoot should
    // return: the type and all properties, with no children.
    auto rootAlone = everyKindOfValue().createCopy();
    rootAlone.removeAllChildren (nullptr);
    auto head = TreeStreamBytes::of (rootAlone);
    head.setSize (head.getSize() - 1);      // without its zero count of children

    // 2 MB after the root, above the 1 MB limit: one child whose type never ends.
    BoundedTreeReader::Limits limits;
    limits.maxBytes = 1024 * 1024;
    // Room for the root without its child count, one byte to begin that count, and 2 MB of filler.
    // The filling has to come before the copy, which overwrites the start of it.
    juce::MemoryBlock damagedBelow (head.getSize() + 1 + 2 * 1024 * 1024);
    damagedBelow.fillWith (0x41);
    damagedBelow.copyFrom (head.getData(), 0, head.getSize());
    // This is the size byte of the child count. The count itself is the filler byte after it, and
    // the first child's type then runs on through the filler with no zero to close it.
    damagedBelow[head.getSize()] = 1;

    const auto project = folder.getChildFile ("Show.rack2");
    ASSERT_TRUE (project.replaceWithData (damagedBelow.getData(), damagedBelow.getSize()));
    const auto root = BoundedTreeReader::readFileRoot (project, projectType, limits);
    ASSERT_EQ (root.status, BoundedTreeReader::ok) << root.problem;
    EXPECT_TRUE (root.tree.isEquivalentTo (rootAlone));
    // The same file is refused when read whole, so the success above is due to reading only the
    // root.
    EXPECT_EQ (BoundedTreeReader::readFile (project, projectType, limits).status, BoundedTreeReader::damaged);

    // A whole file's root is the same.
    const auto whole = TreeStreamBytes::of (everyKindOfValue());
    ASSERT_TRUE (project.replaceWithData (whole.getData(), whole.getSize()));
    EXPECT_TRUE (BoundedTreeReader::readFileRoot (project, projectType).tree.isEquivalentTo (rootAlone));

    auto cut = head;
    // Takes away the kind and the count of the empty list that ends the last property, so the
    // damage lies within the root itself and must be noticed.
    cut.setSize (head.getSize() - 2);
    // Twice the byte limit and without a single zero, so the search for the end of the type has to
    // give up by itself. The answer is still another kind of file, not a file that is too large.
    juce::MemoryBlock text (2 * 1024 * 1024);
    text.fillWith ((juce::uint8) 'x');

    struct Case { const char* what; juce::MemoryBlock bytes; BoundedTreeReader::Status status; };
    const Case cases[] =
    {
        { "another type",          TreeStreamBytes::of (juce::ValueTree ("Snapshot")),  BoundedTreeReader::otherKind },
        { "text without a zero",   text,                                                BoundedTreeReader::otherKind },
        { "cut in its last value", cut,                                                 BoundedTreeReader::damaged },
    };

    for (const auto& c : cases)
    {
        ASSERT_TRUE (project.replaceWithData (c.bytes.getData(), c.bytes.getSize()));
        EXPECT_EQ (BoundedTreeReader::readFileRoot (project, projectType, limits).status, c.status) << c.what;
    }

    // Reading the root has the same rule as reading the whole file: a pipe, a folder and a missing
    // file are unreadable, and the pipe must not make the test hang.
    const auto fifo = folder.getChildFile ("Pipe.rack2");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);

    for (const auto& file : { fifo, folder, folder.getChildFile ("Missing.rack2") })
        EXPECT_EQ (BoundedTreeReader::readFileRoot (file, projectType).status, BoundedTreeReader::unreadable) << file.getFileName();

    folder.deleteRecursively();
}

// Every distinct name enters the framework's global string pool, which moves every later name to make
// room: 163,840 names in descending order held the message thread for 43 s. The budget refuses such a
// file at once, and what it admits is read in a moment whatever the order of its names.
TEST (BoundedTreeReader, DistinctNamesKeepToTheirBudgetAndAnyOrderOfThemReadsInAMoment)
{
    auto descendingNames = [] (const char* prefix, int numTrees, int perTree)
    {
        TreeStreamBytes bytes;
        bytes.text (projectType.toString()).number (0).number (numTrees);
        // Counts down across all trees, so no name repeats: ten trees of 16,384 use 9999999 down
        // to 9836160. All of these have seven digits, so their order as text is the same as their
        // order as numbers.
        int next = 9999999;

        for (int t = 0; t < numTrees; ++t)
        {
            bytes.text ("T").number (perTree);

            for (int p = 0; p < perTree; ++p)
                bytes.text (prefix + juce::String (next--)).number (0);

            bytes.number (0);
        }

        return bytes.getBytes();
    };

    struct Case { const char* what; juce::MemoryBlock bytes; BoundedTreeReader::Status status; };
    // The second row has 4 * 16383 = 65,532 property names, which with "T" and the project type
    // make 65,534, just under the budget of 65,536. Its prefix differs from the first row's, so
    // its names cannot already be in the string pool, which lasts as long as the process.
    const Case cases[] = {
        { "10 trees of 16,384 descending names", descendingNames ("d", 10, 16384), BoundedTreeReader::damaged },
        { "65,534 descending names with the types", descendingNames ("e", 4, 16383), BoundedTreeReader::ok },
    };

    for (const auto& c : cases)
    {
        const auto started = juce::Time::getMillisecondCounterHiRes();
        const auto result = readProject (c.bytes);
        const auto elapsedMs = juce::Time::getMillisecondCounterHiRes() - started;

        EXPECT_EQ (result.status, c.status) << c.what << ": " << result.problem;
        // A refusal comes from the first pass alone; the framework's reader took 43 s over these names.
        if (c.status == BoundedTreeReader::damaged)
            EXPECT_LT (elapsedMs, 15000.0) << c.what;
    }

    // Shows that the budget for names was the reason, and not the number of properties in a tree
    // or in all.
    EXPECT_EQ (readProject (cases[0].bytes).problem, "it holds more than 65536 distinct names");

    // Names repeated in many trees, and the type names, count once each.
    BoundedTreeReader::Limits limits;
    // Exactly what the project below uses: its own type, "T" and "a". The three children bring no
    // further names, only different values.
    limits.maxDistinctNames = 3;
    juce::ValueTree project (projectType);

    for (int i = 0; i < 3; ++i)
        project.appendChild (juce::ValueTree ("T").setProperty ("a", i, nullptr), nullptr);

    EXPECT_EQ (readProject (TreeStreamBytes::of (project), limits).status, BoundedTreeReader::ok);

    // getChild returns a handle to the node inside the project, so this changes the project
    // itself. "b" is the fourth distinct name, although only one tree has it.
    project.getChild (2).setProperty ("b", 0, nullptr);
    const auto beyond = readProject (TreeStreamBytes::of (project), limits);
    EXPECT_EQ (beyond.status, BoundedTreeReader::damaged);
    EXPECT_EQ (beyond.problem, "it holds more than 3 distinct names");
}
