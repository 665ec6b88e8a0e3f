// The long fuzz run of the bounded reader: many more mutated copies of real projects than the unit
// test's few thousand, with their outcomes by kind of damage and the reader's throughput.
//
//   velmora_project_fuzz_bench <cases per project> <first seed> <project files...>
//
// Exits with 1 when a copy that must be refused was read, or one that must be read was refused.

#include "app/BoundedTreeReader.h"
#include "app/ProjectIDs.h"
#include "app/ProjectMutator.h"

#include <iostream>

namespace
{
    // Indexed by ProjectMutator::Kind, as statusNames is by the reader's status, so both must keep
    // the order of their enums.
    const char* const kindNames[] = { "bit flips", "truncation", "trailing bytes", "count edit", "tree nesting", "list nesting" };
    const char* const statusNames[] = { "read", "unreadable", "other kind", "damaged" };
}

int main (int argc, char* argv[])
{
    using velmora::test::ProjectMutator;

    if (argc < 4)
    {
        std::cerr << "usage: " << argv[0] << " <cases per project> <first seed> <project files...>" << std::endl;
        return 2;
    }

    const auto cases = juce::String (argv[1]).getIntValue();
    const auto firstSeed = juce::String (argv[2]).getLargeIntValue();
    // The mutator gets its depth limits from the same object the reader is given, so what it
    // expects and what the reader enforces rest on the same bounds.
    const BoundedTreeReader::Limits limits;

    int counts[ProjectMutator::numKinds][4] = {};
    int violations = 0;
    juce::int64 bytesRead = 0;
    double readSeconds = 0;

    for (int i = 3; i < argc; ++i)
    {
        const juce::File file (juce::File::getCurrentWorkingDirectory().getChildFile (argv[i]));
        const auto original = BoundedTreeReader::readFile (file, ProjectIDs::velmoraProjectFile);

        // The expectations only make sense for copies of an intact project, so the whole run stops
        // here with 2, which keeps it apart from the 1 for violations.
        if (original.status != BoundedTreeReader::ok)
        {
            std::cerr << file.getFullPathName() << " is not an intact project: " << original.problem << std::endl;
            return 2;
        }

        const ProjectMutator mutator (original.tree, limits.maxTreeDepth, limits.maxArrayDepth);

        for (int c = 0; c < cases; ++c)
        {
            // The seed alone decides both the kind and the random damage, so a reported violation
            // can be repeated with 1 case, that seed and the same file. Consecutive seeds cycle
            // through the kinds: with the six named above, seed 100 gives 100 % 6 = 4, "tree
            // nesting".
            const auto seed = firstSeed + c;
            juce::Random random (seed);
            const auto mutant = mutator.make ((ProjectMutator::Kind) (seed % ProjectMutator::numKinds), random);

            // Only the read is timed; making the mutant stays outside the throughput.
            const auto start = juce::Time::getHighResolutionTicks();
            const auto result = BoundedTreeReader::read (mutant.bytes.getData(), mutant.bytes.getSize(),
                                                         ProjectIDs::velmoraProjectFile, limits);
            readSeconds += juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - start);
            bytesRead += (juce::int64) mutant.bytes.getSize();
            ++counts[mutant.kind][result.status];

            const auto read = result.status == BoundedTreeReader::ok;

            // Only these two expectations are judged. A mutant with any other would just enter the
            // counts, whatever its outcome.
            if ((mutant.expectation == ProjectMutator::refused && read)
                 || (mutant.expectation == ProjectMutator::accepted && ! read))
            {
                ++violations;
                std::cout << "VIOLATION " << file.getFileName() << " seed " << seed << ": "
                          << mutant.description << " -> " << statusNames[result.status] << " " << result.problem << std::endl;
            }
        }
    }

    for (int kind = 0; kind < ProjectMutator::numKinds; ++kind)
    {
        std::cout << kindNames[kind] << ":";

        for (int status = 0; status < 4; ++status)
            std::cout << "  " << statusNames[status] << " " << counts[kind][status];

        std::cout << std::endl;
    }

    // The shift rounds the amount down to whole MB, while the rate is worked out from the exact
    // bytes. Without any timed read the rate prints as 0 instead of dividing by zero.
    std::cout << "read " << (bytesRead >> 20) << " MB in " << readSeconds << " s ("
              << (readSeconds > 0 ? (double) bytesRead / (1 << 20) / readSeconds : 0.0) << " MB/s), "
              << violations << " violations" << std::endl;

    return violations == 0 ? 0 : 1;
}
