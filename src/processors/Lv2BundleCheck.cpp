#include "processors/Lv2BundleCheck.h"
#include "engine/RegularFile.h"

namespace
{
    /** Follows Turtle's comments, IRIs and strings, which may hold brackets that open nothing. */
    class NestingScan
    {
    public:
        /** False once the nesting passes the limit. */
        bool feed (const char* data, size_t size)
        {
            for (size_t i = 0; i < size; ++i)
                if (! step (data[i]))
                    return false;

            return true;
        }

    private:
        enum class State { text, comment, iri, shortString, longString };

        bool step (char c)
        {
            if (escaped)
            {
                escaped = false;
                return true;
            }

            switch (state)
            {
                case State::comment:
                    if (c == '\n' || c == '\r')
                        state = State::text;
                    return true;

                case State::iri:
                    if (c == '>')
                        state = State::text;
                    else if (c == '\\')
                        escaped = true;
                    return true;

                case State::shortString:
                    return inShortString (c);

                case State::longString:
                    return inLongString (c);

                case State::text:
                    return inText (c);
            }

            return true;
        }

        bool inText (char c)
        {
            // Two quotes that open no long string are an empty string.
            if (quotesSeen > 0 && c != quote)
            {
                state = quotesSeen == 1 ? State::shortString : State::text;
                quotesSeen = 0;

                if (state == State::shortString)
                    return inShortString (c);
            }

            switch (c)
            {
                case '#':   state = State::comment; return true;
                case '<':   state = State::iri;     return true;
                case '[':
                case '(':   return ++depth <= Lv2BundleCheck::maxDepth;
                case ']':
                case ')':   depth = juce::jmax (0, depth - 1); return true;
                case '"':
                case '\'':
                    if (quotesSeen == 0)
                        quote = c;

                    if (++quotesSeen == 3)
                    {
                        quotesSeen = 0;
                        closingQuotes = 0;
                        state = State::longString;
                    }

                    return true;

                default:
                    return true;
            }
        }

        bool inShortString (char c)
        {
            if (c == '\\')
                escaped = true;
            else if (c == quote || c == '\n' || c == '\r')
                state = State::text;

            return true;
        }

        bool inLongString (char c)
        {
            if (c == '\\')
            {
                escaped = true;
                closingQuotes = 0;
            }
            else if (c == quote)
            {
                if (++closingQuotes == 3)
                    state = State::text;
            }
            else
            {
                closingQuotes = 0;
            }

            return true;
        }

        State state = State::text;
        char quote = 0;
        int quotesSeen = 0, closingQuotes = 0, depth = 0;
        bool escaped = false;
    };
}

juce::String Lv2BundleCheck::checkNesting (juce::InputStream& text)
{
    NestingScan scan;
    char buffer[16384];

    for (;;)
    {
        const auto numRead = text.read (buffer, (int) sizeof (buffer));

        if (numRead <= 0)
            return {};

        if (! scan.feed (buffer, (size_t) numRead))
            return "its blank nodes or lists nest deeper than " + juce::String (maxDepth) + " levels";
    }
}

juce::String Lv2BundleCheck::check (const juce::File& bundle)
{
    for (const auto& entry : juce::RangedDirectoryIterator (bundle, false, "*.ttl", juce::File::findFilesAndDirectories))
    {
        const auto& file = entry.getFile();
        const auto name = file.getFileName().quoted();

        // A FIFO or device would block the library's reader; a folder it would fail to open.
        if (! RegularFile::exists (file))
            return name + " is not a regular file";

        if (file.getSize() > maxFileBytes)
            return name + " is larger than " + juce::String (maxFileBytes / (1024 * 1024)) + " MB";

        juce::FileInputStream in (file);

        if (! in.openedOk())
            return name + " cannot be read";

        if (auto problem = checkNesting (in); problem.isNotEmpty())
            return name + ": " + problem;
    }

    return {};
}
