/*
 * Feeds 1500 damaged copies of each real project to BoundedTreeReader::read and checks that every
 * result is consistent, whether the copy was read or refused. Each project is first read intact,
 * and its tree and the reader's depth limits go into a ProjectMutator that makes the copies.
 * Outcomes are tallied by kind of damage and status, and the tally is checked last, so a kind that
 * was not made fails the test too.
 */
#include <gtest/gtest.h>

#include "ProjectMutator.h"

#include "app/BoundedTreeReader.h"
#include "app/ProjectIDs.h"

using velmora::test::ProjectMutator;

namespace
{
    constexpr int casesPerProject = 1500;

    /** The real projects in the test data ("projects/*.rack2"), saved by the program. */
    juce::Array<juce::File> realProjects()
    {
        const auto folder = juce::File (juce::SystemStats::getEnvironmentVariable ("VELMORA_TEST_DATA", {})).getChildFile ("projects");
        auto files = folder.findChildFiles (juce::File::findFiles, false, "*.rack2");
        // The order of a folder search is up to the file system; sorting ties each index, and so
        // its seeds, to the same project on every run.
        files.sort();
        return files;
    }
}

TEST (BoundedTreeReaderFuzz, MutatedRealProjectsAreReadOrRefusedAndNeverCrashTheReader)
{
    const auto projects = realProjects();
    ASSERT_FALSE (projects.isEmpty()) << "VELMORA_TEST_DATA names no folder with projects";

    const BoundedTreeReader::Limits limits;
    std::map<ProjectMutator::Kind, std::map<BoundedTreeReader::Status, int>> outcomes;

    for (int p = 0; p < projects.size(); ++p)
    {
        const auto original = BoundedTreeReader::readFile (projects[p], ProjectIDs::velmoraProjectFile);
        ASSERT_EQ (original.status, BoundedTreeReader::ok) << projects[p].getFileName() << ": " << original.problem;

        const ProjectMutator mutator (original.tree, limits.maxTreeDepth, limits.maxArrayDepth);

        for (int seed = 0; seed < casesPerProject; ++seed)
        {
            // The seed rests on the two indices alone, so a failure can be repeated: p = 1 and
            // seed = 7 give 2 * 1000003 + 7 = 2000013. The factor exceeds casesPerProject, so no
            // two cases share a seed.
            juce::Random random ((p + 1) * 1000003 + seed);
            const auto mutant = mutator.make ((ProjectMutator::Kind) (seed % ProjectMutator::numKinds), random);
            const auto result = BoundedTreeReader::read (mutant.bytes.getData(), mutant.bytes.getSize(),
                                                         ProjectIDs::velmoraProjectFile, limits);
            ++outcomes[mutant.kind][result.status];

            const auto context = projects[p].getFileName() + ", seed " + juce::String (seed) + ": " + mutant.description;

            if (mutant.expectation == ProjectMutator::refused)
                EXPECT_NE (result.status, BoundedTreeReader::ok) << context;

            if (mutant.expectation == ProjectMutator::accepted)
                EXPECT_EQ (result.status, BoundedTreeReader::ok) << context << ": " << result.problem;

            // A tree comes with ok alone and a problem text with damaged alone.
            EXPECT_EQ (result.tree.isValid(), result.status == BoundedTreeReader::ok) << context;
            EXPECT_EQ (result.problem.isNotEmpty(), result.status == BoundedTreeReader::damaged) << context;

            if (result.status == BoundedTreeReader::ok)
                EXPECT_TRUE (result.tree.hasType (ProjectIDs::velmoraProjectFile)) << context;
        }
    }

    // Every kind of damage was made, and the nesting ones were both read and refused: the limits were
    // met on both sides.
    for (int kind = 0; kind < ProjectMutator::numKinds; ++kind)
        EXPECT_FALSE (outcomes[(ProjectMutator::Kind) kind].empty()) << "kind " << kind;

    for (auto kind : { ProjectMutator::treeNesting, ProjectMutator::listNesting })
    {
        EXPECT_GT (outcomes[kind][BoundedTreeReader::ok], 0) << "kind " << kind;
        EXPECT_GT (outcomes[kind][BoundedTreeReader::damaged], 0) << "kind " << kind;
    }
}
