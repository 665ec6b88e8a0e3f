#include "app/BoundedTreeReader.h"
#include "app/DistinctNames.h"
#include "engine/RegularFile.h"

#include <memory>
#include <vector>

namespace
{
    // The framework's markers of a value's kind in the stream (juce_Variant.cpp).
    enum Marker : juce::uint8
    {
        intMarker       = 1,
        boolTrueMarker  = 2,
        boolFalseMarker = 3,
        doubleMarker    = 4,
        stringMarker    = 5,
        int64Marker     = 6,
        arrayMarker     = 7,
        binaryMarker    = 8,
        undefinedMarker = 9
    };

    // The fewest bytes an entry can take, so that a count is checked against the bytes that follow: a
    // property is a name of one character with its closing zero and an empty value, a tree a type of one
    // character with two zero counts, a list element an empty value.
    constexpr juce::int64 minPropertyBytes = 3;
    constexpr juce::int64 minTreeBytes = 4;
    constexpr juce::int64 minElementBytes = 1;

    const juce::String endsEarly ("it ends before its last value");

    juce::String tooLarge (juce::int64 maxBytes)
    {
        return "it is larger than " + juce::String (maxBytes / (1024 * 1024)) + " MB";
    }

    /** The file opened for reading; null for anything but a regular file (a FIFO or device would block
        the open or never end) or one that does not open. */
    std::unique_ptr<juce::FileInputStream> openRegularFile (const juce::File& file)
    {
        if (! RegularFile::exists (file))
            return {};

        auto in = std::make_unique<juce::FileInputStream> (file);
        return in->openedOk() ? std::move (in) : nullptr;
    }
}

//==============================================================================
/** One pass over the bytes as the framework's reader would make it, with its recursion turned into an
    explicit stack of the trees and lists being read. */
class BoundedTreeReader::Walk
{
public:
    Walk (const void* data, size_t numBytes, const Limits& l)
        : pos (static_cast<const juce::uint8*> (data)),
          end (pos + numBytes),
          limits (l),
          names (l.maxDistinctNames)
    {
        stack.reserve ((size_t) (limits.maxTreeDepth + limits.maxArrayDepth));
    }

    /** Empty when the bytes hold exactly one tree within the limits; otherwise what is wrong. */
    juce::String run()
    {
        if (! beginTree (0))
            return problem;

        while (! stack.empty())
            if (! step())
                return problem;

        return pos == end ? juce::String() : juce::String ("there are bytes after its end");
    }

    /** The names of the trees and properties read, after a run that found no problem. */
    const DistinctNames& getNames() const noexcept     { return names; }

private:
    struct Frame
    {
        bool isList;
        bool readingChildren;        // a tree: its properties are read, its children are next
        juce::int64 remaining;       // a tree's properties or children, or a list's elements, still to read
        const juce::uint8* listEnd;  // a list: where its stated size ends
        int depth;                   // of trees for a tree, of nested lists within one value for a list
    };

    bool fail (const juce::String& what)
    {
        problem = what;
        return false;
    }

    /** Values inside a list end where the list's stated size does; anything else where the bytes do. */
    const juce::uint8* limit() const
    {
        return ! stack.empty() && stack.back().isList ? stack.back().listEnd : end;
    }

    juce::int64 bytesLeft() const      { return (juce::int64) (limit() - pos); }

    bool runsPast (juce::int64 numBytes)
    {
        if (numBytes <= bytesLeft())
            return false;

        fail (limit() == end ? endsEarly : juce::String ("a list holds more than its stated size"));
        return true;
    }

    /** InputStream::readCompressedInt, refusing what it would misread and any negative number. */
    bool readCount (juce::int64& value)
    {
        if (runsPast (1))
            return false;

        const auto sizeByte = *pos++;
        const auto numBytes = sizeByte & 0x7f;

        if (numBytes > 4)
            return fail ("a number has a malformed size");

        if (runsPast (numBytes))
            return false;

        juce::uint32 bits = 0;

        for (int i = 0; i < numBytes; ++i)
            bits |= (juce::uint32) pos[i] << (8 * i);

        pos += numBytes;
        const auto number = (juce::int64) (juce::int32) bits;
        value = (sizeByte & 0x80) != 0 ? -number : number;

        return value >= 0 && value <= std::numeric_limits<int>::max() ? true
                                                                      : fail ("a count or size is negative");
    }

    /** A count that the bytes left can hold, each entry taking at least minBytes. */
    bool readCount (juce::int64& value, juce::int64 minBytes, juce::int64 maximum, const char* whatExceeds)
    {
        if (! readCount (value))
            return false;

        if (value > maximum)
            return fail (whatExceeds);

        return value <= bytesLeft() / minBytes ? true : fail ("a count is larger than the bytes that follow");
    }

    /** A name or type: a non-empty text closed by a zero byte. */
    bool readName()
    {
        const auto* zero = static_cast<const juce::uint8*> (std::memchr (pos, 0, (size_t) bytesLeft()));

        if (zero == nullptr)
            return fail (endsEarly);

        if (zero == pos)
            return fail ("a tree or property has no name");

        if (auto nameProblem = names.add (reinterpret_cast<const char*> (pos), (size_t) (zero - pos)); nameProblem.isNotEmpty())
            return fail (nameProblem);

        pos = zero + 1;
        return true;
    }

    bool beginTree (int depth)
    {
        if (++numTrees > limits.maxTrees)
            return fail ("it holds more than " + juce::String (limits.maxTrees) + " trees");

        if (depth >= limits.maxTreeDepth)
            return fail ("its trees nest deeper than " + juce::String (limits.maxTreeDepth) + " levels");

        juce::int64 numProperties = 0;

        if (! readName() || ! readCount (numProperties, minPropertyBytes, limits.maxPropertiesPerTree,
                                         "a tree has more properties than the limit"))
            return false;

        if ((numPropertiesInAll += numProperties) > limits.maxProperties)
            return fail ("its trees hold more than " + juce::String (limits.maxProperties) + " properties");

        if ((numPropertyLookups += numProperties * (numProperties - 1) / 2) > limits.maxPropertyLookups)
            return fail ("its trees hold too many properties to look up");

        stack.push_back ({ false, false, numProperties, nullptr, depth + 1 });
        return true;
    }

    /** var::readFromStream: only the sizes the framework writes, so that the reader consumes exactly
        the stated bytes. */
    bool readValue()
    {
        if (++numValues > limits.maxValues)
            return fail ("it holds more than " + juce::String (limits.maxValues) + " values");

        juce::int64 numBytes = 0;

        if (! readCount (numBytes))
            return false;

        if (numBytes == 0)
            return true;

        if (runsPast (numBytes))
            return false;

        const auto marker = *pos++;
        const auto payload = numBytes - 1;

        auto expectPayload = [this, payload] (juce::int64 expected)
        {
            pos += payload;
            return payload == expected ? true : fail ("a value's size does not match its kind");
        };

        switch (marker)
        {
            case boolTrueMarker:
            case boolFalseMarker:
            case undefinedMarker:   return expectPayload (0);
            case intMarker:         return expectPayload (4);
            case int64Marker:
            case doubleMarker:      return expectPayload (8);

            case stringMarker:
                pos += payload;
                return payload > 0 && pos[-1] == 0 ? true : fail ("a text value is not closed");

            case binaryMarker:
                pos += payload;
                return true;

            case arrayMarker:
                return beginList (pos + payload);

            default:
                return fail ("a value has an unknown kind");
        }
    }

    bool beginList (const juce::uint8* listEnd)
    {
        const auto depth = ! stack.empty() && stack.back().isList ? stack.back().depth + 1 : 1;

        if (depth > limits.maxArrayDepth)
            return fail ("its lists nest deeper than " + juce::String (limits.maxArrayDepth) + " levels");

        stack.push_back ({ true, false, 0, listEnd, depth });
        return readCount (stack.back().remaining, minElementBytes, limits.maxValues, "a list is too long");
    }

    bool step()
    {
        auto& top = stack.back();

        if (top.isList)
        {
            if (top.remaining > 0)
            {
                --top.remaining;
                return readValue();
            }

            if (pos != top.listEnd)
                return fail ("a list is shorter than its stated size");

            stack.pop_back();
            return true;
        }

        if (! top.readingChildren && top.remaining > 0)
        {
            --top.remaining;
            return readName() && readValue();
        }

        if (! top.readingChildren)
        {
            top.readingChildren = true;
            return readCount (top.remaining, minTreeBytes, limits.maxTrees - numTrees, "it holds too many trees");
        }

        if (top.remaining > 0)
        {
            --top.remaining;
            return beginTree (top.depth);
        }

        stack.pop_back();
        return true;
    }

    const juce::uint8* pos;
    const juce::uint8* const end;
    const Limits& limits;
    std::vector<Frame> stack;
    DistinctNames names;
    int numTrees = 0;
    int numValues = 0;
    juce::int64 numPropertiesInAll = 0;
    juce::int64 numPropertyLookups = 0;
    juce::String problem;
};

//==============================================================================
BoundedTreeReader::Result BoundedTreeReader::read (const void* data, size_t numBytes,
                                                   const juce::Identifier& rootType, const Limits& limits)
{
    if ((juce::int64) numBytes > limits.maxBytes)
        return { damaged, {}, tooLarge (limits.maxBytes) };

    const auto* bytes = static_cast<const char*> (data);
    const auto* zero = numBytes > 0 ? static_cast<const char*> (std::memchr (bytes, 0, numBytes)) : nullptr;

    // No tree at all, or one of another type: not the kind of file asked for, rather than a damaged one.
    if (zero == nullptr || zero == bytes
         || (rootType.isValid() && juce::String::fromUTF8 (bytes, (int) (zero - bytes)) != rootType.toString()))
        return { otherKind, {}, {} };

    Walk walk (data, numBytes, limits);

    if (auto problem = walk.run(); problem.isNotEmpty())
        return { damaged, {}, problem };

    const auto pooledNames = walk.getNames().enterIntoPool();

    if (! pooledNames)
        return { damaged, {}, DistinctNames::tooManyNewNames };

    auto tree = juce::ValueTree::readFromData (data, numBytes);
    jassert (tree.isValid());
    return { ok, tree, {} };
}

BoundedTreeReader::Result BoundedTreeReader::readFile (const juce::File& file, const juce::Identifier& rootType,
                                                       const Limits& limits)
{
    auto in = openRegularFile (file);

    if (in == nullptr)
        return {};

    const auto size = in->getTotalLength();

    if (size > limits.maxBytes)
        return { damaged, {}, tooLarge (limits.maxBytes) };

    juce::MemoryBlock bytes;

    if ((juce::int64) in->readIntoMemoryBlock (bytes) != size || in->getStatus().failed())
        return {};

    return read (bytes.getData(), bytes.getSize(), rootType, limits);
}

BoundedTreeReader::Result BoundedTreeReader::readFileRoot (const juce::File& file, const juce::Identifier& rootType,
                                                           const Limits& limits)
{
    auto fileStream = openRegularFile (file);

    if (fileStream == nullptr)
        return {};

    // The root's type and properties are copied as they stand and closed with "no children"; the copy
    // is then read as any stream is. Copying only walks the framing: what it copies is checked there.
    juce::BufferedInputStream in (*fileStream, 8192);
    juce::MemoryOutputStream head;
    const auto fits = [&] (juce::int64 more) { return (juce::int64) head.getDataSize() + more <= limits.maxBytes; };

    const auto copyName = [&] (juce::int64 maxLength)
    {
        for (juce::int64 length = 0; ! in.isExhausted() && length <= maxLength && fits (1); ++length)
        {
            const auto c = in.readByte();
            head.writeByte (c);

            if (c == 0)
                return true;
        }

        return false;
    };

    // A count as the framework writes it: a byte with the number of bytes that follow, little-endian.
    const auto copyCount = [&] (juce::int64& count)
    {
        if (in.isExhausted())
            return false;

        const auto size = (juce::uint8) in.readByte();
        head.writeByte ((char) size);

        if ((size & 0x7f) > 4 || in.getNumBytesRemaining() < (size & 0x7f))
            return false;

        juce::uint32 value = 0;

        for (int i = 0; i < (size & 0x7f); ++i)
        {
            const auto byte = (juce::uint8) in.readByte();
            head.writeByte ((char) byte);
            value |= (juce::uint32) byte << (8 * i);
        }

        count = (size & 0x80) != 0 ? -(juce::int64) value : (juce::int64) value;
        return true;
    };

    // A file of another kind is told by its first bytes, however large it is.
    const auto anyName = limits.maxBytes;

    if (! copyName (rootType.isValid() ? (juce::int64) rootType.toString().getNumBytesAsUTF8() : anyName))
        return { rootType.isValid() ? otherKind : damaged, {}, endsEarly };

    if (rootType.isValid() && juce::String::fromUTF8 (static_cast<const char*> (head.getData())) != rootType.toString())
        return { otherKind, {}, {} };

    juce::int64 properties = 0;

    if (! copyCount (properties))
        return { damaged, {}, endsEarly };

    for (juce::int64 i = 0; i < properties && i < limits.maxPropertiesPerTree; ++i)
    {
        juce::int64 valueBytes = 0;

        if (! copyName (anyName) || ! copyCount (valueBytes) || valueBytes < 0 || valueBytes > in.getNumBytesRemaining())
            return { damaged, {}, endsEarly };

        if (! fits (valueBytes))
            return { damaged, {}, tooLarge (limits.maxBytes) };

        if ((juce::int64) head.writeFromInputStream (in, valueBytes) != valueBytes)
            return {};
    }

    head.writeCompressedInt (0);
    return read (head.getData(), head.getDataSize(), rootType, limits);
}

BoundedTreeReader::Result BoundedTreeReader::readFileRoot (const juce::File& file, const juce::Identifier& rootType)
{
    return readFileRoot (file, rootType, Limits());
}

BoundedTreeReader::Result BoundedTreeReader::read (const void* data, size_t numBytes, const juce::Identifier& rootType)
{
    return read (data, numBytes, rootType, Limits());
}

BoundedTreeReader::Result BoundedTreeReader::readFile (const juce::File& file, const juce::Identifier& rootType)
{
    return readFile (file, rootType, Limits());
}
