#pragma once

#include "TreeStreamBytes.h"

namespace velmora::test
{
    /** Makes damaged copies of a real project's bytes, for the bounded reader's fuzz test and the longer
        fuzz run in bench/: bits flipped, the file cut short or given trailing bytes, one count or size
        of the stream changed, a tree wrapped in extra levels or a value replaced by nested lists.

        A copy says what the reader must do with it where that is certain: a cut or extended file is
        always refused; extra nesting is accepted up to the reader's depth limits and refused beyond.

        @code
        ProjectMutator mutator (projectTree);
        juce::Random random (seed);
        const auto mutant = mutator.make (ProjectMutator::bitFlips, random);
        @endcode
    */
    class ProjectMutator
    {
    public:
        enum Kind { bitFlips, truncation, trailingBytes, countEdit, treeNesting, listNesting, numKinds };

        enum Expectation { anything, refused, accepted };

        struct Mutant
        {
            Kind kind;
            juce::MemoryBlock bytes;
            Expectation expectation = anything;
            juce::String description;
        };

        /** maxTreeDepth and maxListDepth: the reader's limits, which decide the expectation of nesting. */
        ProjectMutator (const juce::ValueTree& project, int maxTreeDepth, int maxListDepth)
            : tree (project), treeDepthLimit (maxTreeDepth), listDepthLimit (maxListDepth)
        {
            Writer writer;
            juce::MemoryOutputStream out (original, false);
            writer.writeTree (out, tree, 1);
            out.flush();
            deepestBelow = std::move (writer.deepestBelow);
            numCounts = writer.countIndex;
            numTrees = writer.treeIndex;
            numValues = writer.valueIndex;
        }

        const juce::MemoryBlock& getOriginal() const noexcept      { return original; }

        /** A copy with damage of that kind, the rest chosen by the random generator. */
        Mutant make (Kind kind, juce::Random& random) const
        {
            switch (kind)
            {
                case bitFlips:       return flipBits (random);
                case truncation:     return cut (random);
                case trailingBytes:  return extend (random);
                case countEdit:      return editCount (random);
                case treeNesting:    return nestTree (random);
                case listNesting:
                case numKinds:       break;
            }

            return nestList (random);
        }

    private:
        /** ValueTree::writeToStream, with one count or size replaced, extra levels around one tree, or
            nested lists in place of one value. Counts, trees and values are numbered in stream order. */
        struct Writer
        {
            int lieAt = -1, lie = 0;
            int wrapAt = -1, wrapLevels = 0;
            int nestAt = -1, nestLevels = 0;

            int countIndex = 0, treeIndex = 0, valueIndex = 0, maxDepth = 0;
            std::vector<int> deepestBelow;     // by tree: the depth of the deepest tree within it

            void writeCount (juce::OutputStream& out, int n)
            {
                out.writeCompressedInt (countIndex++ == lieAt ? lie : n);
            }

            int writeTree (juce::OutputStream& out, const juce::ValueTree& tree, int depth)
            {
                const auto index = (size_t) treeIndex;

                if (treeIndex++ == wrapAt)
                {
                    for (int i = 0; i < wrapLevels; ++i)
                    {
                        out.writeString ("Wrap");
                        out.writeCompressedInt (0);
                        out.writeCompressedInt (1);
                    }

                    depth += wrapLevels;
                }

                maxDepth = juce::jmax (maxDepth, depth);
                out.writeString (tree.getType().toString());
                writeCount (out, tree.getNumProperties());

                for (int i = 0; i < tree.getNumProperties(); ++i)
                {
                    const auto name = tree.getPropertyName (i);
                    out.writeString (name.toString());
                    writeValue (out, tree[name]);
                }

                writeCount (out, tree.getNumChildren());
                auto deepest = depth;

                for (const auto& child : tree)
                    deepest = juce::jmax (deepest, writeTree (out, child, depth + 1));

                deepestBelow.resize (juce::jmax (deepestBelow.size(), index + 1));
                deepestBelow[index] = deepest;
                return deepest;
            }

            void writeValue (juce::OutputStream& out, const juce::var& value)
            {
                if (valueIndex++ == nestAt)
                {
                    TreeStreamBytes::writeNestedLists (out, nestLevels);
                    return;
                }

                if (auto* list = value.getArray())
                {
                    juce::MemoryOutputStream content;
                    writeCount (content, list->size());

                    for (auto& element : *list)
                        writeValue (content, element);

                    writeCount (out, 1 + (int) content.getDataSize());
                    out.writeByte (7);
                    out << content;
                    return;
                }

                // The size first, then the kind and the content exactly as the framework writes them.
                juce::MemoryOutputStream plain;
                value.writeToStream (plain);
                juce::MemoryInputStream in (plain.getData(), plain.getDataSize(), false);
                writeCount (out, in.readCompressedInt());
                out.writeFromInputStream (in, -1);
            }
        };

        Mutant flipBits (juce::Random& random) const
        {
            Mutant m { bitFlips, original, anything, {} };
            const auto flips = 1 + random.nextInt (4);

            for (int i = 0; i < flips; ++i)
            {
                const auto at = (size_t) random.nextInt ((int) m.bytes.getSize());
                const auto bit = random.nextInt (8);
                m.bytes[at] = (char) (m.bytes[at] ^ (1 << bit));
                m.description << "bit " << bit << " of byte " << (int) at << " flipped; ";
            }

            return m;
        }

        Mutant cut (juce::Random& random) const
        {
            const auto length = (size_t) random.nextInt ((int) original.getSize());
            return { truncation, juce::MemoryBlock (original.getData(), length), refused,
                     "cut to " + juce::String ((int) length) + " bytes" };
        }

        Mutant extend (juce::Random& random) const
        {
            Mutant m { trailingBytes, original, refused, {} };
            const auto extra = 1 + random.nextInt (16);

            for (int i = 0; i < extra; ++i)
            {
                const auto byte = (juce::uint8) random.nextInt (256);
                m.bytes.append (&byte, 1);
            }

            m.description << extra << " bytes appended";
            return m;
        }

        Mutant editCount (juce::Random& random) const
        {
            const int lies[] = { 0, 1, -1, 2, 255, 65536, 1 << 30, std::numeric_limits<int>::max(),
                                 std::numeric_limits<int>::min() + 1, random.nextInt() };
            Writer writer;
            writer.lieAt = random.nextInt (numCounts);
            writer.lie = lies[random.nextInt ((int) std::size (lies))];
            return write (writer, countEdit, anything, "count " + juce::String (writer.lieAt) + " set to "
                                                           + juce::String (writer.lie));
        }

        /** A number of levels that leaves the nesting just within the room left by the limit, just
            beyond it, or far beyond it. */
        static int pickLevels (juce::Random& random, int room)
        {
            const int choices[] = { 1, room - 1, room, room + 1, 40444 };
            return juce::jmax (1, choices[random.nextInt ((int) std::size (choices))]);
        }

        Mutant nestTree (juce::Random& random) const
        {
            if (numTrees < 2)
                return flipBits (random);

            // Never the root, whose wrapper would make it another kind of tree.
            Writer writer;
            writer.wrapAt = 1 + random.nextInt (numTrees - 1);
            writer.wrapLevels = pickLevels (random, treeDepthLimit - deepestBelow[(size_t) writer.wrapAt]);
            auto m = write (writer, treeNesting, anything, "tree " + juce::String (writer.wrapAt) + " wrapped in "
                                                               + juce::String (writer.wrapLevels) + " levels");
            m.expectation = writer.maxDepth > treeDepthLimit ? refused : accepted;
            return m;
        }

        Mutant nestList (juce::Random& random) const
        {
            if (numValues == 0)
                return flipBits (random);

            Writer writer;
            writer.nestAt = random.nextInt (numValues);
            writer.nestLevels = pickLevels (random, listDepthLimit);
            auto m = write (writer, listNesting, anything, "value " + juce::String (writer.nestAt) + " made "
                                                               + juce::String (writer.nestLevels) + " nested lists");
            m.expectation = writer.nestLevels > listDepthLimit ? refused : accepted;
            return m;
        }

        Mutant write (Writer& writer, Kind kind, Expectation expectation, const juce::String& description) const
        {
            juce::MemoryOutputStream out;
            writer.writeTree (out, tree, 1);
            return { kind, out.getMemoryBlock(), expectation, description };
        }

        juce::ValueTree tree;
        juce::MemoryBlock original;
        int treeDepthLimit, listDepthLimit;
        std::vector<int> deepestBelow;
        int numCounts = 0, numTrees = 0, numValues = 0;
    };
}
