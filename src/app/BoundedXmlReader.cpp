/*
 * Decides whether XML text may reach the framework's parser, and runs that parser only on text
 * that passed. A file goes through checks on its kind, its size and its bytes, then becomes a
 * string and meets the same parse as text handed in directly. There a scan walks the characters
 * with a single cursor, gathers names and counts against the budget, the names enter the string
 * pool, and the document is built last. Each step relies on the one before it, so their order
 * matters. A refusal travels back as a clause in words, and an empty clause means the step
 * succeeded.
 */
#include "app/BoundedXmlReader.h"
#include "app/DistinctNames.h"
#include "engine/RegularFile.h"

namespace
{
    // The framework's parser's own test for tag and attribute names.
    bool isIdentifierChar (juce::juce_wchar c)
    {
        return juce::CharacterFunctions::isLetterOrDigit (c) || c == '_' || c == '-' || c == ':' || c == '.';
    }

    /*  One pass over the text that follows the framework's parser step by step, counting open elements
        instead of descending. Wherever the parser would give up, take a guess or skip an unknown span
        (entities other than the five named and the numeric ones, declarations, a missing tag name),
        the text is refused: only there could the two readings part.
    */
    class StructureScan
    {
    public:
        StructureScan (const juce::String& text, BoundedXmlReader::Budget budgetToUse, DistinctNames& namesFound)
            : input (text.getCharPointer()), budget (budgetToUse), names (namesFound) {}

        juce::String run()
        {
            // Also steps over an XML declaration, since skipSpace treats "<? ... ?>" as space.
            if (! skipSpace())
                return "it holds no element";

            if (*input != '<')
                return "it holds text before its first element";

            ++input;

            // A DOCTYPE ends here: its '!' cannot begin a name, so a text that declares its own
            // entities is refused before any of them is used.
            if (auto problem = openElement(); problem.isNotEmpty())
                return problem;

            // Each turn consumes one attribute, one tag end or one stretch of content. The loop
            // stops once the root element is closed, and what follows it is not scanned.
            while (depth > 0)
            {
                auto problem = inTag ? readInsideTag() : readContent();

                if (problem.isNotEmpty())
                    return problem;
            }

            return {};
        }

    private:
        juce::String openElement()
        {
            if (! isIdentifierChar (*input))
                return "it holds a tag without a name";

            if (auto problem = readName(); problem.isNotEmpty())
                return problem;

            // Counted before the test, so with a limit of 64 the 64th open element passes and the
            // 65th is refused.
            if (++depth > BoundedXmlReader::maxDepth)
                return "its elements nest more than " + juce::String (BoundedXmlReader::maxDepth) + " deep";

            inTag = true;
            // One counter serves all levels, because an element's attributes all come before its
            // first child and are never resumed after it.
            attributesOfElement = 0;
            return {};
        }

        juce::String readInsideTag()
        {
            if (! skipSpace())
                return "it ends inside a tag";

            auto c = *input;

            // An element closed in its own tag never has content, so the depth drops here and the
            // scan goes on in the parent's content. A '/' without '>' falls through to the stray
            // character below.
            if (c == '/' && input[1] == '>')
            {
                input += 2;
                --depth;
                inTag = false;
                return {};
            }

            if (c == '>')
            {
                ++input;
                inTag = false;
                return {};
            }

            if (! isIdentifierChar (c))
                return "it holds a stray character in a tag";

            if (auto problem = readName(); problem.isNotEmpty())
                return problem;

            if (++attributesOfElement > budget.attributesPerElement)
                return "an element holds more than " + juce::String (budget.attributesPerElement) + " attributes";

            if (++attributes > budget.attributes)
                return "it holds more than " + juce::String (budget.attributes) + " attributes";

            // A value tree made of the element looks each attribute up among those before it.
            if ((attributeLookups += attributesOfElement - 1) > budget.attributeLookups)
                return "it holds too many attributes to look up";

            if (! skipSpace() || *input != '=')
                return "it holds an attribute without a value";

            ++input;

            if (! skipSpace() || (*input != '"' && *input != '\''))
                return "it holds an attribute value without quotes";

            auto quote = input.getAndAdvance();

            // Only the quote that opened the value ends it: in 'a"b' the double quote is plain
            // text, and so are '<' and '>'.
            for (;;)
            {
                auto q = *input;

                if (q == 0)
                    return "it ends inside an attribute value";

                if (q == quote)
                {
                    ++input;
                    return {};
                }

                if (q == '&')
                {
                    if (! skipEntity())
                        return "it holds an unknown entity";
                }
                else
                {
                    ++input;
                }
            }
        }

        juce::String readContent()
        {
            if (! skipSpace())
                return "it ends before all its elements are closed";

            if (*input == '<')
            {
                auto c1 = input[1];

                if (c1 == '/')
                {
                    // The closing name is not compared with the opening one; only the depth
                    // counts. It cannot fall below zero, because content is read only while an
                    // element is open.
                    auto end = input.indexOf ((juce::juce_wchar) '>');

                    if (end < 0)
                        return "it ends inside a closing tag";

                    input += end + 1;
                    --depth;
                    return {};
                }

                if (c1 == '!')
                {
                    // Comments were already passed over by skipSpace, so only a CDATA section may
                    // follow "<!" here. The 9 characters skipped next are the whole of
                    // "<![CDATA[".
                    if (juce::CharacterFunctions::compareUpTo (input + 2, juce::CharPointer_ASCII ("[CDATA["), 7) != 0)
                        return "it holds a declaration inside an element";

                    input += 9;
                    return skipPast ("]]>") ? juce::String() : juce::String ("it ends inside a CDATA section");
                }

                ++input;
                return openElement();
            }

            // Character data runs up to the next tag. That '<' is left unread, so the next call to
            // readContent sees it and tells a child from a closing tag; a comment amid the text is
            // stepped over without leaving the loop.
            for (;;)
            {
                auto c = *input;

                if (c == 0)
                    return "it ends before all its elements are closed";

                if (c == '<')
                {
                    if (! isCommentStart())
                        return {};

                    input += 4;

                    if (! skipPast ("-->"))
                        return "it ends inside a comment";
                }
                else if (c == '&')
                {
                    if (! skipEntity())
                        return "it holds an unknown entity";
                }
                else
                {
                    ++input;
                }
            }
        }

        // The parser's whitespace step, which also passes over comments and processing instructions.
        bool skipSpace()
        {
            // Repeats until neither space, comment nor instruction is left, as they may follow
            // each other in any mixture. False means the text ran out, also inside an unclosed
            // comment; each caller words that by where it stood.
            for (;;)
            {
                input.incrementToEndOfWhitespace();

                if (input.isEmpty())
                    return false;

                if (isCommentStart())
                {
                    input += 4;

                    if (! skipPast ("-->"))
                        return false;

                    continue;
                }

                if (*input == '<' && input[1] == '?')
                {
                    input += 2;

                    if (! skipPast ("?>"))
                        return false;

                    continue;
                }

                return true;
            }
        }

        // Callers test the first character beforehand, so a name is never empty. The length handed
        // on is a distance between addresses, not a count of characters, which differ for letters
        // beyond ASCII.
        juce::String readName()
        {
            const auto* start = input.getAddress();

            while (isIdentifierChar (*input))
                ++input;

            return names.add (start, (size_t) (input.getAddress() - start));
        }

        bool isCommentStart() const
        {
            return *input == '<' && input[1] == '!' && input[2] == '-' && input[3] == '-';
        }

        bool skipPast (const char* end)
        {
            auto index = input.indexOf (juce::CharPointer_ASCII (end));

            if (index < 0)
                return false;

            // The index and the cursor's += both count characters. Adding strlen, which counts
            // bytes, is right only because the end marks passed in are ASCII.
            input += index + (int) std::strlen (end);
            return true;
        }

        // Only the forms whose end the parser finds at the semicolon; it reads any other one past quotes
        // and tags to the next semicolon in the text.
        bool skipEntity()
        {
            ++input;

            for (auto* name : { "amp;", "quot;", "apos;", "lt;", "gt;" })
            {
                auto length = (int) std::strlen (name);

                if (input.compareIgnoreCaseUpTo (juce::CharPointer_ASCII (name), length) == 0)
                {
                    input += length;
                    return true;
                }
            }

            if (*input != '#')
                return false;

            ++input;
            auto hex = *input == 'x' || *input == 'X';
            auto maxDigits = hex ? 8 : 12;
            input += hex ? 1 : 0;

            // One turn more than the digits allowed leaves room for the semicolon: "&#65;" takes
            // '6' at 0, '5' at 1 and ends at 2. "&#;" is refused, while "&#x;" passes without a
            // digit. The end of the text is no digit either and returns false with the cursor
            // beyond it, so the scan must stop after a false result.
            for (int digits = 0; digits <= maxDigits; ++digits)
            {
                auto c = input.getAndAdvance();

                if (c == ';')
                    return hex || digits > 0;

                if (hex ? juce::CharacterFunctions::getHexDigitValue (c) < 0 : ! juce::CharacterFunctions::isDigit (c))
                    return false;
            }

            return false;
        }

        // Points into the caller's string without owning it, so the string must outlive the scan.
        juce::String::CharPointerType input;
        const BoundedXmlReader::Budget budget;
        // Owned by the caller, who can still enter the names into the pool once the scan is over.
        DistinctNames& names;
        int depth = 0, attributesOfElement = 0, attributes = 0;
        // Needs 64 bits, as the default limit of 8000000000 does not fit an int. Four attributes
        // add 0 + 1 + 2 + 3 = 6, which is 4 * 3 / 2.
        juce::int64 attributeLookups = 0;
        bool inTag = false;
    };

    std::unique_ptr<juce::XmlElement> parseBytes (const juce::MemoryBlock& data, juce::String& problem, BoundedXmlReader::Budget budget)
    {
        auto* bytes = static_cast<const char*> (data.getData());
        auto size = data.getSize();

        if (size == 0)
        {
            problem = "it is empty";
            return {};
        }

        // The parser would stop at a zero byte and never see the rest.
        if (std::memchr (bytes, 0, size) != nullptr)
        {
            problem = "it holds a zero byte";
            return {};
        }

        // The size is passed as an int, here and when the string is made, so a file budget has to
        // stay below 2 GiB; the largest set here is 1 << 30.
        if (! juce::CharPointer_UTF8::isValidString (bytes, (int) size))
        {
            problem = "it is not UTF-8 text";
            return {};
        }

        // The size test comes first because the mark is three bytes long. A file of nothing but
        // the mark becomes an empty text, which the scan refuses as holding no element.
        if (size >= 3 && juce::CharPointer_UTF8::isByteOrderMark (bytes))
        {
            bytes += 3;
            size -= 3;
        }

        return BoundedXmlReader::parse (juce::String::fromUTF8 (bytes, (int) size), problem, budget);
    }
}

// The lookups bind before the total does: an element of 16384 attributes costs 134209536 of them,
// so 59 such elements fit into 8000000000 and the 60th does not, at fewer than a million
// attributes. Limits not set here keep their defaults.
BoundedXmlReader::Budget BoundedXmlReader::valueTreeBudget()
{
    Budget budget;
    budget.attributesPerElement = 16384;
    budget.attributes = 16000000;
    budget.fileBytes = juce::int64 (1) << 30;
    return budget;
}

std::unique_ptr<juce::XmlElement> BoundedXmlReader::readFile (const juce::File& file, juce::String& problem)
{
    return readFile (file, problem, Budget());
}

std::unique_ptr<juce::XmlElement> BoundedXmlReader::parse (const juce::String& text, juce::String& problem)
{
    return parse (text, problem, Budget());
}

std::unique_ptr<juce::XmlElement> BoundedXmlReader::parse (const juce::String& text)
{
    return parse (text, Budget());
}

juce::String BoundedXmlReader::checkStructure (const juce::String& text, Budget budget)
{
    // The names are gathered only to be counted; this check does not enter them into the pool.
    DistinctNames names (budget.distinctNames);
    return StructureScan (text, budget, names).run();
}

std::unique_ptr<juce::XmlElement> BoundedXmlReader::parse (const juce::String& text, juce::String& problem, Budget budget)
{
    DistinctNames names (budget.distinctNames);
    problem = StructureScan (text, budget, names).run();

    if (problem.isNotEmpty())
        return {};

    // Has to come after the scan, which gathers the names, and before the parser, which would
    // otherwise enter them in the order of the text. The result stays in scope until the parse is
    // done.
    const auto pooledNames = names.enterIntoPool();

    if (! pooledNames)
    {
        problem = DistinctNames::tooManyNewNames;
        return {};
    }

    juce::XmlDocument document (text);
    auto xml = document.getDocumentElement();

    // The scan leaves some faults to the parser, so text that passed it can still fail here.
    if (xml == nullptr)
        problem = "it is not well-formed XML (" + document.getLastParseError() + ")";

    return xml;
}

std::unique_ptr<juce::XmlElement> BoundedXmlReader::parse (const juce::String& text, Budget budget)
{
    juce::String problem;
    return parse (text, problem, budget);
}

std::unique_ptr<juce::XmlElement> BoundedXmlReader::readFile (const juce::File& file, juce::String& problem, Budget budget)
{
    // Cleared first because an empty problem beside a null result tells the caller that there is
    // no file.
    problem.clear();

    // A folder in the file's place holds nothing to read (and makes a save fail, which is told then).
    if (! file.existsAsFile())
        return {};

    // A pipe or a device would block the read or never end.
    if (! RegularFile::exists (file))
    {
        problem = "it is not a regular file";
        return {};
    }

    juce::FileInputStream in (file);

    if (! in.openedOk())
    {
        problem = "it cannot be opened (" + in.getStatus().getErrorMessage() + ")";
        return {};
    }

    const auto tooLarge = "it is larger than " + juce::String (budget.fileBytes / (1024 * 1024)) + " MB";

    // A file too large is not read at all; one byte more than allowed tells one that grows meanwhile.
    if (in.getTotalLength() > budget.fileBytes)
    {
        problem = tooLarge;
        return {};
    }

    juce::MemoryBlock data;
    // A file of exactly the budget passes: with 67108864 bytes allowed, up to 67108865 are
    // requested, and only a block that holds the extra one is refused.
    in.readIntoMemoryBlock (data, (ssize_t) budget.fileBytes + 1);

    if ((juce::int64) data.getSize() > budget.fileBytes)
    {
        problem = tooLarge;
        return {};
    }

    return parseBytes (data, problem, budget);
}
