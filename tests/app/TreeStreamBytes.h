#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <string_view>

namespace velmora::test
{
    /** Writes the framework's binary value-tree stream by hand, for streams that its writer never
        makes: wrong counts, missing ends, nesting far beyond any real project.

        @code
        const auto bytes = TreeStreamBytes().text ("VelmoraProjectFile").number (0).number (1 << 30).getBytes();
        @endcode
    */
    class TreeStreamBytes
    {
    public:
        TreeStreamBytes() = default;
        TreeStreamBytes (const TreeStreamBytes& other)  : block (other.getBytes()) {}

        /** A type or property name, closed by a zero byte. */
        TreeStreamBytes& text (const juce::String& s)             { return add ([&] (auto& out) { out.writeString (s); }); }

        /** A name of raw bytes, which need not be UTF-8, closed by a zero byte. */
        TreeStreamBytes& rawName (std::string_view bytes)
        {
            return add ([&] (auto& out) { out.write (bytes.data(), bytes.size()); out.writeByte (0); });
        }

        TreeStreamBytes& value (const juce::var& v)                { return add ([&] (auto& out) { v.writeToStream (out); }); }

        /** A count or size in the stream's compressed form. */
        TreeStreamBytes& number (int n)                           { return add ([&] (auto& out) { out.writeCompressedInt (n); }); }

        TreeStreamBytes& bytes (std::initializer_list<int> values)
        {
            return add ([&] (auto& out)
            {
                for (auto b : values)
                    out.writeByte ((char) b);
            });
        }

        TreeStreamBytes& tree (const juce::ValueTree& t)          { return add ([&] (auto& out) { t.writeToStream (out); }); }

        /** levels trees, each the only child of the one before, the last without children. */
        TreeStreamBytes& nestedTrees (int levels)
        {
            return add ([&] (auto& out)
            {
                for (int i = 0; i < levels; ++i)
                {
                    out.writeString ("T");
                    out.writeCompressedInt (0);
                    out.writeCompressedInt (i + 1 < levels ? 1 : 0);
                }
            });
        }

        /** A value of levels lists, each the only element of the one before, the last empty. */
        TreeStreamBytes& nestedLists (int levels)                 { return add ([&] (auto& out) { writeNestedLists (out, levels); }); }

        static void writeNestedLists (juce::OutputStream& stream, int levels)
        {
            // A level's size counts its marker, its count of one and the level within, from the inside out.
            std::vector<int> sizes ((size_t) levels + 1, 0);
            int inner = 1;

            for (int i = 1; i <= levels; ++i)
            {
                sizes[(size_t) i] = 1 + 2 + inner;
                inner = sizeOfNumber (sizes[(size_t) i]) + sizes[(size_t) i];
            }

            for (int i = levels; i >= 1; --i)
            {
                stream.writeCompressedInt (sizes[(size_t) i]);
                stream.writeByte (7);
                stream.writeCompressedInt (1);
            }

            stream.writeCompressedInt (0);
        }

        const juce::MemoryBlock& getBytes() const
        {
            out.flush();
            return block;
        }

        static juce::MemoryBlock of (const juce::ValueTree& t)    { return TreeStreamBytes().tree (t).getBytes(); }

    private:
        static int sizeOfNumber (int n)
        {
            int size = 1;

            for (auto u = (juce::uint32) n; u > 0; u >>= 8)
                ++size;

            return size;
        }

        template <typename Write>
        TreeStreamBytes& add (Write&& write)
        {
            write (out);
            return *this;
        }

        // One stream for all the writes: a stream made for each would trim the block when it goes and
        // grow it again with the next, copying every byte written so far each time.
        juce::MemoryBlock block;
        mutable juce::MemoryOutputStream out { block, true };
    };
}
