/*
 * Checks which XML BoundedXmlReader accepts, which it refuses and what reason it gives. Helpers
 * build texts that sit at a limit or just past it, and parse or readFile answers with a tree, or
 * with null and a problem string. Accepted texts are compared with the framework's own parser or
 * measured for depth, while refused ones are matched against the expected reason. The file tests
 * reuse one temporary path for each kind of file in turn, so their steps depend on order. The
 * budget tests also put a time bound on costly inputs.
 */
#include <gtest/gtest.h>

#include "app/BoundedXmlReader.h"

#include <sys/stat.h>
#include <unistd.h>

namespace
{
    // Puts all the opening tags first and then all the closing ones, so depth is the number of
    // nested elements: nested (2) gives "<a><a></a></a>". A caller that passes another tag name in
    // open must pass the matching close as well; attributes in open need no change to it.
    juce::String nested (int depth, const juce::String& open = "<a>", const juce::String& close = "</a>")
    {
        return juce::String::repeatedString (open, depth) + juce::String::repeatedString (close, depth);
    }

    // The problem field is only a fragment of the expected message, since the test looks for it
    // with contains. The rest of a message may be reworded without touching the table.
    struct Refusal { const char* what; juce::String text; const char* problem; };
}

TEST (BoundedXmlReader, ReadsWhatTheFrameworkWritesAsTheFrameworkDoes)
{
    juce::XmlElement root ("PROPERTIES");
    auto* value = root.createNewChildElement ("VALUE");
    value->setAttribute ("name", "text");
    value->setAttribute ("val", "quotes \" ' ampersand & angles < > line\nbreak \xc3\xa9");
    auto* inner = root.createNewChildElement ("VALUE");
    inner->setAttribute ("name", "xml");
    inner->createNewChildElement ("DEVICESETUP")->createNewChildElement ("CHANNEL")->addTextElement ("text & <more>");

    // The leading comment holds three opening tags that are never closed. If the reader counted
    // them, the text would end with elements still open and be refused.
    const auto text = "<!-- written by hand: <a><a><a> -->\n" + root.toString() + "\n<!-- trailing -->";
    juce::String problem;
    auto ours = BoundedXmlReader::parse (text, problem);

    ASSERT_NE (ours, nullptr) << problem;
    EXPECT_TRUE (problem.isEmpty());
    // Passing false makes the order of attributes matter too. The tree is compared with the
    // framework's reading of the same text, and then with the tree the text was written from, so
    // neither a shared parsing error nor a difference between the parsers goes unnoticed.
    EXPECT_TRUE (ours->isEquivalentTo (juce::parseXML (text).get(), false));
    EXPECT_TRUE (ours->isEquivalentTo (&root, false));

    // Nesting up to the limit reads; comments, CDATA, processing instructions and attribute values
    // never count, whatever they hold.
    EXPECT_NE (BoundedXmlReader::parse (nested (BoundedXmlReader::maxDepth)), nullptr);
    // The real depth here is 11: r and the ten elements of nested (10). The runs of 500 sit in a
    // value and in CDATA, and the tags in the processing instruction have no closing partner, so
    // counting them would upset the balance.
    EXPECT_NE (BoundedXmlReader::parse ("<?xml version=\"1.0\"?><r a=\"" + nested (500) + "\" b='&lt;&#60;&#x3c;'>"
                                        "<![CDATA[" + nested (500) + "]]><?pi <a><a> ?>" + nested (10)
                                        + "<e/><e x = \"1\" /></r>"), nullptr);
}

TEST (BoundedXmlReader, RefusesWhatCouldTakeTheParserDeeperThanTheLimitOrIsDamaged)
{
    const auto limit = BoundedXmlReader::maxDepth;

    // Depth cases are built from limit + 1, so they stay one step past the boundary if maxDepth
    // changes. The other rows each hold one construct or one kind of damage, so the expected
    // fragment shows which check refused the text.
    const Refusal cases[] = {
        { "the reported 40,444 nested trees",   nested (40444),                            "nest more than" },
        { "one past the limit",                 nested (limit + 1),                        "nest more than" },
        { "deep with attributes",               nested (limit + 1, "<a x=\"1\">"),         "nest more than" },
        { "unclosed deep",                      juce::String::repeatedString ("<a>", 100000), "nest more than" },

        // Spans the parser reads differently from a plain scan: each would hide the depth after it.
        { "unknown entity in a value",          "<r a=\"&x\"></r>\"" + nested (limit + 1) + ";\">", "unknown entity" },
        { "unknown entity in text",             "<r>&x;</r>",                              "unknown entity" },
        { "long numeric entity",                "<r>&#1111111111111;</r>",                 "unknown entity" },
        { "quote without a name",               "<p><a \"" + nested (limit + 1) + "\"></a></p>", "stray character" },
        { "attribute without quotes",           "<r a=1/>",                                "without quotes" },
        { "attribute without value",            "<r a/>",                                  "without a value" },
        { "doctype",                            "<!DOCTYPE r [<!ENTITY x \"<a><a>\">]><r>&x;</r>", "tag without a name" },
        { "declaration inside",                 "<r><!ENTITY x \"y\"></r>",                "declaration" },
        { "tag without a name",                 "<r>< a></a></r>",                         "tag without a name" },

        // Damaged files.
        { "empty",                              "",                                        "holds no element" },
        { "text only",                          "settings",                                "text before" },
        { "truncated in a tag",                 "<PROPERTIES><VALUE name=\"a",             "ends inside" },
        { "truncated in text",                  "<PROPERTIES><VALUE name=\"a\" val=\"1\"/>", "before all its elements are closed" },
        { "unterminated comment",               "<r><!-- </r>",                            "before all its elements are closed" },
        { "unterminated CDATA",                 "<r><![CDATA[ </r>",                       "CDATA" },
    };

    // The EXPECT checks let the remaining rows run after one fails, and c.what names the row. A
    // new problem string for each row keeps the message of an earlier row from satisfying the
    // check.
    for (auto& c : cases)
    {
        juce::String problem;
        EXPECT_EQ (BoundedXmlReader::parse (c.text, problem), nullptr) << c.what;
        EXPECT_TRUE (problem.contains (c.problem)) << c.what << ": " << problem;
    }
}

namespace
{
    // createTempFile only picks an unused name and creates nothing, so a test has to create the
    // folder before it puts a file there. The destructor also runs when an ASSERT leaves the test
    // early, so the folder is removed then too.
    struct BoundedXmlFileReading  : public ::testing::Test
    {
        ~BoundedXmlFileReading() override  { folder.deleteRecursively(); }

        // Expects that nothing is read and returns the reason. The string starts empty, so an
        // empty result means the reader gave no reason, which is how "nothing to read" differs
        // from a refusal.
        juce::String readProblem (const juce::File& file)
        {
            juce::String problem;
            EXPECT_EQ (BoundedXmlReader::readFile (file, problem), nullptr);
            return problem;
        }

        // Must stay declared before file: members are initialised in order of declaration, and
        // file is derived from folder.
        juce::File folder { juce::File::createTempFile ("bounded") };
        juce::File file { folder.getChildFile ("settings.xml") };
    };
}

TEST_F (BoundedXmlFileReading, MissingFilesAndFoldersAreNothingToReadWhileOtherFilesAreRefusedWithAReason)
{
    ASSERT_TRUE (folder.createDirectory());
    EXPECT_TRUE (readProblem (file).isEmpty());

    // A folder now stands at the very path where a file is expected. It has to be deleted again
    // before the pipe can be made under the same name.
    ASSERT_TRUE (file.createDirectory());
    EXPECT_TRUE (readProblem (file).isEmpty());
    ASSERT_TRUE (file.deleteRecursively());

    // A pipe is refused without being opened, which would wait for a writer for ever.
    ASSERT_EQ (::mkfifo (file.getFullPathName().toRawUTF8(), 0600), 0);
    EXPECT_EQ (readProblem (file), "it is not a regular file");
    ASSERT_TRUE (file.deleteFile());

    // The length is given by hand because the text holds a zero byte, where a string function
    // would stop counting: six characters up to the opening quote, the zero, and three more make
    // 10.
    ASSERT_TRUE (file.replaceWithData ("<r a=\"\0\"/>", 10));
    EXPECT_EQ (readProblem (file), "it holds a zero byte");

    // The bytes 0xff and 0xfe occur in no valid UTF-8 sequence. The length is 6 + 2 + 3 = 11.
    ASSERT_TRUE (file.replaceWithData ("<r a=\"\xff\xfe\"/>", 11));
    EXPECT_EQ (readProblem (file), "it is not UTF-8 text");

    // An existing file of no bytes is refused with a reason, unlike a missing file, which gives
    // none.
    ASSERT_TRUE (file.replaceWithText ({}));
    EXPECT_EQ (readProblem (file), "it is empty");

    // Sparse, so the test costs no disk space. A value tree's file (a chain's) may be as large as a
    // project.
    ASSERT_EQ (::truncate (file.getFullPathName().toRawUTF8(), (off_t) BoundedXmlReader::maxFileBytes + 1), 0);
    // The file is one byte past maxFileBytes, the limit that holds when no budget is passed.
    EXPECT_EQ (readProblem (file), "it is larger than 64 MB");

    const auto valueTreeLimit = BoundedXmlReader::valueTreeBudget().fileBytes;
    // 1 << 30 is 1,073,741,824 bytes, the 1024 MB named in the message below. Changing the budget
    // means changing both.
    EXPECT_EQ (valueTreeLimit, juce::int64 (1) << 30);
    ASSERT_EQ (::truncate (file.getFullPathName().toRawUTF8(), (off_t) valueTreeLimit + 1), 0);
    juce::String tooLarge;
    EXPECT_EQ (BoundedXmlReader::readFile (file, tooLarge, BoundedXmlReader::valueTreeBudget()), nullptr);
    EXPECT_EQ (tooLarge, "it is larger than 1024 MB");

    const char withByteOrderMark[] = "\xef\xbb\xbf<r><a/></r>";
    // The size leaves out the literal's terminating zero. Written to the file, it would have the
    // text refused for holding a zero byte rather than test the byte order mark.
    ASSERT_TRUE (file.replaceWithData (withByteOrderMark, sizeof (withByteOrderMark) - 1));
    juce::String problem;
    auto xml = BoundedXmlReader::readFile (file, problem);
    ASSERT_NE (xml, nullptr) << problem;
    EXPECT_EQ (xml->getTagName(), "r");
}

namespace
{
    // Counts the root as depth 1, as the limit does, so nested (n) measures n. It walks with its
    // own stack instead of recursing, so a deep tree uses no call stack here.
    int depthOf (const juce::XmlElement& root)
    {
        int deepest = 0;
        std::vector<std::pair<const juce::XmlElement*, int>> stack { { &root, 1 } };

        while (! stack.empty())
        {
            // The pair is copied out, not referenced, because pop_back destroys the stack's entry
            // and emplace_back may move the rest.
            auto [element, depth] = stack.back();
            stack.pop_back();
            deepest = std::max (deepest, depth);

            for (auto* child : element->getChildIterator())
                stack.emplace_back (child, depth + 1);
        }

        return deepest;
    }

    // Makes one to three random edits, each applied to the result of the one before: replace a
    // character, insert a run of opening tags, insert a character, or cut the text off.
    juce::String mutate (juce::String text, juce::Random& random)
    {
        static const juce::String interesting ("<>/\"'&;!-?[]= a#x0");
        // Three tags past the limit and never closed. The run is too deep where it counts as
        // elements, but is plain content inside a comment or a value.
        const auto deepRun = juce::String::repeatedString ("<a>", BoundedXmlReader::maxDepth + 3);

        for (int edits = 1 + random.nextInt (3); --edits >= 0;)
        {
            // The + 1 lets an edit land at the very end. It also keeps the range at least 1 once a
            // cut has left the text empty, as nextInt needs a positive limit.
            const auto at = random.nextInt (text.length() + 1);

            switch (random.nextInt (4))
            {
                case 0:  text = text.substring (0, at) + interesting[random.nextInt (interesting.length())] + text.substring (at + 1); break;
                case 1:  text = text.substring (0, at) + deepRun + text.substring (at); break;
                case 2:  text = text.substring (0, at) + interesting[random.nextInt (interesting.length())] + text.substring (at); break;
                default: text = text.substring (0, at); break;
            }
        }

        return text;
    }
}

TEST (BoundedXmlReader, WhatItAcceptsFromMutatedFilesNeverNestsPastTheLimit)
{
    juce::XmlElement settings ("PROPERTIES");
    auto* device = settings.createNewChildElement ("VALUE");
    device->setAttribute ("name", "AudioMidiSettings");
    auto* setup = device->createNewChildElement ("DEVICESETUP");
    setup->setAttribute ("deviceType", "JACK & \"more\"");
    setup->createNewChildElement ("MIDIINPUT")->setAttribute ("name", "in <1>");
    auto* text = settings.createNewChildElement ("VALUE");
    text->setAttribute ("name", "text");
    text->setAttribute ("val", "a 'b' \"c\" <d> &e;");
    // The comments and the processing instruction give the edits more kinds of span to break open
    // or to swallow what follows.
    const auto original = "<!-- c --><?pi x?>" + settings.toString() + "<!-- end -->";

    // The fixed seed gives the same 4000 texts on every run, so a failure can be repeated.
    juce::Random random (19);
    int accepted = 0;

    for (int i = 0; i < 4000; ++i)
    {
        const auto text = mutate (original, random);

        if (auto xml = BoundedXmlReader::parse (text))
        {
            ++accepted;
            ASSERT_LE (depthOf (*xml), BoundedXmlReader::maxDepth) << text;
        }
    }

    // The depth check runs only on accepted texts. Without this minimum the test would pass even
    // if the reader refused everything.
    EXPECT_GT (accepted, 100) << "the mutations should leave many files readable";
}

// Attributes cost their readers time with the square of an element's count: each element and the whole
// text have a budget, which holds at its value and refuses one more.
TEST (BoundedXmlReader, AttributesKeepToTheBudgetOfEachElementAndOfTheWholeText)
{
    // Written through a stream, which grows its buffer by halves: a string appended to 200,000 times
    // would copy itself each time.
    auto element = [] (int attributes)
    {
        juce::MemoryOutputStream text;
        text << "<e";

        for (int i = 0; i < attributes; ++i)
            text << " a" << i << "=\"" << i << "\"";

        text << "/>";
        return text.toString();
    };

    const BoundedXmlReader::Budget budget { 3, 5 };

    struct Case { const char* what; juce::String text; const char* problem; };
    // With 3 attributes allowed in an element and 5 in the text, the first row uses 2 + 3 = 5 and
    // passes, while the third reaches 2 + 3 + 1 = 6. In the last row r has a single attribute,
    // whose value merely looks like an element with ten.
    const Case cases[] = {
        { "at both budgets",    "<r a=\"1\" b=\"2\">" + element (3) + "</r>",                  nullptr },
        { "one more in one",    "<r>" + element (4) + "</r>",                                  "an element holds more than 3 attributes" },
        { "one more in all",    "<r a=\"1\" b=\"2\">" + element (3) + element (1) + "</r>",    "it holds more than 5 attributes" },
        { "values never count", "<r a=\"" + element (10).replace ("\"", "'") + "\"/>",         nullptr },
    };

    for (const auto& c : cases)
    {
        juce::String problem;
        const auto xml = BoundedXmlReader::parse (c.text, problem, budget);
        EXPECT_EQ (xml != nullptr, c.problem == nullptr) << c.what << ": " << problem;
        // A juce::String made from a null pointer is empty, so for the accepted rows this also
        // checks that no problem was reported.
        EXPECT_EQ (problem, juce::String (c.problem)) << c.what;
    }

    // The lookups of each attribute among those before it in its element: 3 + 1 + 0 hold at a budget
    // of 4, 3 + 3 do not.
    const BoundedXmlReader::Budget lookups { 3, 100, 65536, 4 };
    // An element of n attributes costs n * (n - 1) / 2 lookups, as the first has none before it: 0
    // + 1 + 2 = 3 for three attributes. The other two budgets are wide enough that only the
    // lookups decide.
    EXPECT_NE (BoundedXmlReader::parse ("<r>" + element (3) + element (2) + element (1) + "</r>", lookups), nullptr);
    juce::String problem;
    EXPECT_EQ (BoundedXmlReader::parse ("<r>" + element (3) + element (3) + "</r>", problem, lookups), nullptr);
    EXPECT_EQ (problem, "it holds too many attributes to look up");

    // The reported chain file and filter presets of one element of 200,000 attributes are refused at once.
    const auto huge = "<r>" + element (200000) + "</r>";

    for (const auto& b : { BoundedXmlReader::Budget(), BoundedXmlReader::valueTreeBudget() })
    {
        const auto started = juce::Time::getMillisecondCounterHiRes();
        EXPECT_EQ (BoundedXmlReader::parse (huge, b), nullptr);
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 10000.0) << "it took 32 s before the budgets";
    }

    // A value tree's file of 100 elements of 16,384 attributes each is refused at once too; one of 100
    // elements of 2,000 (a chain's snapshots of instruments) is read.
    for (const auto [perElement, readable] : { std::pair { 16384, false }, std::pair { 2000, true } })
    {
        juce::MemoryOutputStream text;
        text << "<r>";

        for (int i = 0; i < 100; ++i)
            text << element (perElement);

        text << "</r>";

        const auto started = juce::Time::getMillisecondCounterHiRes();
        EXPECT_EQ (BoundedXmlReader::parse (text.toString(), BoundedXmlReader::valueTreeBudget()) != nullptr, readable) << perElement;
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 10000.0) << perElement;
    }
}

// A settings file of 163,840 distinct attribute names in descending order delayed the start by 71 s:
// each name enters the framework's string pool. The names of elements and attributes together keep to
// a budget, and a text within it reads in a moment.
TEST (BoundedXmlReader, DistinctNamesKeepToTheirBudgetAndAnyOrderOfThemReadsInAMoment)
{
    auto descendingNames = [] (const char* prefix, int numElements, int perElement)
    {
        juce::MemoryOutputStream text;
        text << "<PROPERTIES>";
        // Counts down across all the elements, so no attribute name is repeated. Even after 160 *
        // 1,024 = 163,840 names the number still has seven digits, so the names descend as text
        // and not just as numbers.
        int next = 9999999;

        for (int e = 0; e < numElements; ++e)
        {
            text << "<VALUE";

            for (int a = 0; a < perElement; ++a)
                text << " " << prefix << next-- << "=\"\"";

            text << "/>";
        }

        text << "</PROPERTIES>";
        return text.toString();
    };

    struct Case { const char* what; juce::String text; const char* problem; };
    const Case cases[] = {
        { "160 elements of 1,024 descending names", descendingNames ("d", 160, 1024), "it holds more than 65536 distinct names" },
        { "65,534 descending names with the tags",  descendingNames ("e", 64, 1023), nullptr },
    };

    for (const auto& c : cases)
    {
        const auto started = juce::Time::getMillisecondCounterHiRes();
        juce::String problem;
        const auto xml = BoundedXmlReader::parse (c.text, problem);
        // Taken before the checks, so the time covers the parse alone.
        const auto elapsedMs = juce::Time::getMillisecondCounterHiRes() - started;

        EXPECT_EQ (xml != nullptr, c.problem == nullptr) << c.what << ": " << problem;
        EXPECT_EQ (problem, juce::String (c.problem)) << c.what;
        // A refusal comes from the first pass alone; the framework's reader took 43 s over these names.
        if (c.problem != nullptr)
            EXPECT_LT (elapsedMs, 15000.0) << c.what;
    }

    // Tags and attributes count together, repeated names once; one distinct name more is refused.
    BoundedXmlReader::Budget budget;
    // The first text holds r, e, a and b, exactly four names although a and b each occur twice.
    // Renaming the last b to c makes five.
    budget.distinctNames = 4;
    juce::String problem;
    EXPECT_NE (BoundedXmlReader::parse ("<r a=\"1\"><e a=\"2\" b=\"3\"/><e b=\"4\"/></r>", problem, budget), nullptr) << problem;
    EXPECT_EQ (BoundedXmlReader::parse ("<r a=\"1\"><e a=\"2\" b=\"3\"/><e c=\"4\"/></r>", problem, budget), nullptr);
    EXPECT_EQ (problem, "it holds more than 4 distinct names");
}
