#include "processors/Lv2BundleCheck.h"
#include "engine/RegularFile.h"

#include <serd/serd.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <set>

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

    juce::String nestingProblem()
    {
        return "its blank nodes or lists nest deeper than " + juce::String (Lv2BundleCheck::maxDepth) + " levels";
    }

    /** The path with every link and ".." resolved, as opening it would; empty when it cannot be resolved. */
    juce::String realPath (const juce::String& path)
    {
        const std::unique_ptr<char, decltype (&std::free)> resolved (::realpath (path.toRawUTF8(), nullptr), &std::free);
        return resolved != nullptr ? juce::String::fromUTF8 (resolved.get()) : juce::String();
    }

    bool pathExists (const juce::String& path)
    {
        struct stat info {};
        return ::lstat (path.toRawUTF8(), &info) == 0;
    }

    /** A file URI of the path, made as the LV2 library makes the URIs of the files it reads. */
    juce::String fileUri (const juce::String& path)
    {
        auto node = serd_node_new_file_uri ((const uint8_t*) path.toRawUTF8(), nullptr, nullptr, true);
        const auto uri = juce::String::fromUTF8 ((const char*) node.buf);
        serd_node_free (&node);
        return uri;
    }

    /** Reads a whole file, refusing anything but a regular file within the size limit. The file is
        opened without blocking and checked again once open, so a FIFO put in its place meanwhile
        cannot block here either. Empty when it was read; otherwise the problem. */
    juce::String readRegularFile (const juce::String& path, juce::MemoryBlock& contents)
    {
        // A FIFO or device would block the library's reader; a folder it would fail to open.
        if (! RegularFile::exists (juce::File (path)))
            return "is not a regular file";

        const auto descriptor = ::open (path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);

        if (descriptor < 0)
            return "cannot be read";

        struct stat info {};
        juce::String problem;

        if (::fstat (descriptor, &info) != 0 || ! S_ISREG (info.st_mode))
            problem = "is not a regular file";
        else if (info.st_size > Lv2BundleCheck::maxFileBytes)
            problem = "is larger than " + juce::String (Lv2BundleCheck::maxFileBytes / (1024 * 1024)) + " MB";

        if (problem.isEmpty())
        {
            // One byte more than its size shows a file that grew since it was measured.
            contents.setSize ((size_t) info.st_size + 1);
            size_t total = 0;

            for (;;)
            {
                const auto numRead = ::read (descriptor, static_cast<char*> (contents.getData()) + total, contents.getSize() - total);

                if (numRead < 0 && errno == EINTR)
                    continue;

                if (numRead < 0)
                    problem = "cannot be read";

                if (numRead <= 0)
                    break;

                total += (size_t) numRead;

                if (total == contents.getSize())
                {
                    problem = "changed while it was read";
                    break;
                }
            }

            contents.setSize (total);
        }

        ::close (descriptor);
        return problem;
    }

    /** The objects of every rdfs:seeAlso statement of a Turtle text, resolved as the LV2 library
        resolves them when it reads the text with the given base URI. The library reads such an object
        as a further file: a URI, or a text that starts with "file:". The text must nest within the
        limit: the reader descends once per level. */
    class SeeAlsoTargets
    {
    public:
        SeeAlsoTargets (const juce::MemoryBlock& text, const juce::String& baseUri)
        {
            auto base = serd_node_from_string (SERD_URI, (const uint8_t*) baseUri.toRawUTF8());
            env = serd_env_new (&base);
            auto* reader = serd_reader_new (SERD_TURTLE, this, nullptr, &onBase, &onPrefix, &onStatement, nullptr);
            serd_reader_set_error_sink (reader, [] (void*, const SerdError*) { return SERD_SUCCESS; }, nullptr);

            // Read through a stream, as the library reads a file, so that both stop at the same bytes.
            if (auto* stream = ::fmemopen (const_cast<void*> (text.getData()), juce::jmax ((size_t) 1, text.getSize()), "rb"))
            {
                if (text.getSize() > 0)
                    serd_reader_read_file_handle (reader, stream, (const uint8_t*) "");

                std::fclose (stream);
            }

            serd_reader_free (reader);
            serd_env_free (env);
        }

        juce::StringArray targets;

        // The library reads a plug-in's files with one set of prefixes, so a name whose prefix this file
        // does not define may stand for any file there.
        bool usesUndefinedPrefix = false;

        // The library opens a dynamic manifest's library the moment it reads the bundle, in the
        // reading process, wherever the library lies.
        bool declaresDynamicManifest = false;

    private:
        static SerdStatus onBase (void* handle, const SerdNode* uri)
        {
            return serd_env_set_base_uri (static_cast<SeeAlsoTargets*> (handle)->env, uri);
        }

        static SerdStatus onPrefix (void* handle, const SerdNode* name, const SerdNode* uri)
        {
            return serd_env_set_prefix (static_cast<SeeAlsoTargets*> (handle)->env, name, uri);
        }

        static SerdStatus onStatement (void* handle, SerdStatementFlags, const SerdNode*, const SerdNode*,
                                       const SerdNode* predicate, const SerdNode* object, const SerdNode*, const SerdNode*)
        {
            auto& self = *static_cast<SeeAlsoTargets*> (handle);
            const auto predicateUri = self.resolve (*predicate);

            if (predicateUri == "http://www.w3.org/1999/02/22-rdf-syntax-ns#type"
                 && self.resolve (*object) == "http://lv2plug.in/ns/ext/dynmanifest#DynManifest")
                self.declaresDynamicManifest = true;

            if (predicateUri != "http://www.w3.org/2000/01/rdf-schema#seeAlso")
                return SERD_SUCCESS;

            if (object->type == SERD_URI || object->type == SERD_CURIE)
                self.targets.add (self.resolve (*object));
            else if (object->type == SERD_LITERAL && juce::String::fromUTF8 ((const char*) object->buf).startsWith ("file:"))
                self.targets.add (juce::String::fromUTF8 ((const char*) object->buf));

            return SERD_SUCCESS;
        }

        /** A URI written as it is when absolute, else resolved against the base; a prefixed name expanded. */
        juce::String resolve (const SerdNode& node)
        {
            if (node.type == SERD_URI && serd_uri_string_has_scheme (node.buf))
                return juce::String::fromUTF8 ((const char*) node.buf);

            auto expanded = serd_env_expand_node (env, &node);
            const auto text = expanded.buf != nullptr ? juce::String::fromUTF8 ((const char*) expanded.buf) : juce::String();
            serd_node_free (&expanded);
            usesUndefinedPrefix = usesUndefinedPrefix || (node.type == SERD_CURIE && text.isEmpty());
            return text;
        }

        SerdEnv* env = nullptr;
    };

    /** Goes through every file a bundle's descriptions reach, from its top-level "*.ttl" files on. */
    class BundleWalk
    {
    public:
        explicit BundleWalk (const juce::File& b)
            : bundle (b), root (realPath (b.getFullPathName()))
        {
        }

        juce::String run()
        {
            if (root.isEmpty())
                return "its folder cannot be read";

            for (const auto& entry : juce::RangedDirectoryIterator (bundle, false, "*.ttl", juce::File::findFilesAndDirectories))
            {
                const auto path = entry.getFile().getFullPathName();
                pending.push_back ({ path, fileUri (path), {} });
            }

            while (! pending.empty())
            {
                const auto next = pending.front();
                pending.pop_front();

                if (auto problem = visit (next); problem.isNotEmpty())
                    return problem;
            }

            return {};
        }

    private:
        struct Pending
        {
            juce::String path, baseUri, namedBy;
        };

        juce::String nameOf (const juce::String& path) const
        {
            const juce::File file (path);
            return (file.isAChildOf (bundle) ? file.getRelativePathFrom (bundle) : path).quoted();
        }

        juce::String visit (const Pending& p)
        {
            const auto name = nameOf (p.path) + (p.namedBy.isEmpty() ? juce::String() : " (named by " + p.namedBy + ")");
            const auto real = realPath (p.path);

            if (real.isEmpty())
                return name + " cannot be resolved";

            if (! isInside (real, false))
                return name + " lies outside the bundle";

            if (! seen.insert (real).second)
                return {};

            if ((int) seen.size() > Lv2BundleCheck::maxFiles)
                return tooManyFiles();

            juce::MemoryBlock text;

            if (auto problem = readRegularFile (p.path, text); problem.isNotEmpty())
                return name + " " + problem;

            if ((totalBytes += (juce::int64) text.getSize()) > Lv2BundleCheck::maxBundleBytes)
                return "its descriptions hold more than " + juce::String (Lv2BundleCheck::maxBundleBytes / (1024 * 1024)) + " MB";

            juce::MemoryInputStream in (text, false);

            if (auto problem = Lv2BundleCheck::checkNesting (in); problem.isNotEmpty())
                return name + ": " + problem;

            const SeeAlsoTargets named (text, p.baseUri);

            if (named.usesUndefinedPrefix)
                return name + " uses a prefix it does not define";

            if (named.declaresDynamicManifest)
                return name + " declares a dynamic manifest, whose library would be loaded at every start";

            for (const auto& target : named.targets)
                if (auto problem = target.isEmpty() ? juce::String() : follow (target, nameOf (p.path)); problem.isNotEmpty())
                    return problem;

            return {};
        }

        static juce::String tooManyFiles()
        {
            return "its descriptions name more than " + juce::String (Lv2BundleCheck::maxFiles) + " files";
        }

        bool isInside (const juce::String& realPathName, bool orTheBundleItself) const
        {
            return realPathName.startsWith (root + "/") || (orTheBundleItself && realPathName == root);
        }

        /** Queues a file that a description names, as the library would open it. */
        juce::String follow (const juce::String& uri, const juce::String& namedBy)
        {
            if (! named.insert (uri).second)
                return {};

            // Names of files that are not there count too: each costs a look.
            if ((int) named.size() > Lv2BundleCheck::maxFiles)
                return tooManyFiles();

            const std::unique_ptr<uint8_t, decltype (&serd_free)> parsed (serd_file_uri_parse ((const uint8_t*) uri.toRawUTF8(), nullptr), &serd_free);

            if (parsed == nullptr)
                return {};

            // A relative path is opened from the working folder.
            const auto path = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 ((const char*) parsed.get())).getFullPathName();

            // Nothing there is nothing to read; but a file URI must stay inside the bundle, where nothing
            // can appear later that was not checked.
            if (! pathExists (path))
                return uri.startsWith ("file:") && ! isInside (realPath (juce::File (path).getParentDirectory().getFullPathName()), true)
                           ? nameOf (path) + " (named by " + namedBy + ") lies outside the bundle"
                           : juce::String();

            // The library reads a named file with the name as its base URI.
            pending.push_back ({ path, uri.startsWith ("file:") ? uri : fileUri (path), namedBy });
            return {};
        }

        const juce::File bundle;
        const juce::String root;
        std::deque<Pending> pending;
        std::set<juce::String> seen, named;
        juce::int64 totalBytes = 0;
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
            return nestingProblem();
    }
}

juce::String Lv2BundleCheck::check (const juce::File& bundle)
{
    return BundleWalk (bundle).run();
}
