/*
 * Feeds fake plug-ins to a library controller and reads back the value tree it builds, with a node
 * for a plug-in type that holds its programs and the preset files found on disk. Programs can be
 * read as soon as processorAdded returns, while preset files come later from a search. A test that
 * checks files therefore creates them first, then adds the plug-in and calls waitForFinder. The
 * fixture gives each test a temporary folder and a controller of its own.
 */
#include <gtest/gtest.h>

#include "FakePlugin.h"
#include "TestProcessor.h"

#include "app/DispatchMessages.h"
#include "app/PresetLibraryIDs.h"
#include "processors/LibraryController.h"
#include "processors/PluginContainer.h"

namespace
{
    /** A fake plug-in of a type with named programs. */
    struct ProgramsPlugin  : public containertest::FakePlugin
    {
        // The type's node is named after the descriptive name and the format, the preset folder
        // after the plain name: "Echo" gives the node "Echo Deluxe-VST3" and the folder
        // "Maker/Echo". With equal names, a mix-up of the two would go unseen.
        ProgramsPlugin (const juce::String& typeName, juce::StringArray names) : programNames (std::move (names))
        {
            description.name = typeName;
            description.descriptiveName = typeName + " Deluxe";
        }

        int getNumPrograms() override                           { return programNames.size(); }
        const juce::String getProgramName (int i) override      { return programNames[i]; }

        juce::StringArray programNames;
    };

    struct LibraryControllerTest  : public processortest::ProcessorFixture
    {
        // Members are destroyed only after this body, so without the reset the controller would
        // still exist while its folders are deleted. Resetting it again after a test has done so
        // does nothing.
        ~LibraryControllerTest() override
        {
            controller.reset();
            root.deleteRecursively();
        }

        std::shared_ptr<PluginContainer> makePlugin (const juce::String& typeName, juce::StringArray programs)
        {
            return std::make_shared<PluginContainer> (getDataModule(), std::make_unique<ProgramsPlugin> (typeName, std::move (programs)));
        }

        /** The plug-in's preset folder, as the fake plug-ins' maker and VST3 format give it. */
        juce::File presetFolder (const juce::String& typeName) const   { return user.getChildFile ("Maker").getChildFile (typeName); }

        // The end of the search is not enough, as its results may still wait in the message queue;
        // the second step delivers them. A failing ASSERT leaves only this helper, so the calling
        // test goes on.
        void waitForFinder()
        {
            ASSERT_TRUE (velmora::test::dispatchMessagesUntil ([this] { return ! controller->getPresetsFinder().isSearching(); }, 20000));
            ASSERT_TRUE (velmora::test::deliverPendingMessages());
        }

        const juce::ValueTree& library() const    { return controller->getLibraryData(); }

        static juce::StringArray childTypes (const juce::ValueTree& tree)
        {
            juce::StringArray types;

            for (const auto& child : tree)
                types.add (child.getType().toString());

            return types;
        }

        // The order of these three members matters: user is built from root, and the controller
        // from both.
        const juce::File root { juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("library", "") };
        const juce::File user { root.getChildFile ("user") };
        std::unique_ptr<LibraryController> controller { std::make_unique<LibraryController> (user, root.getChildFile ("system")) };
    };
}

//==============================================================================
// A type's node holds its preset files and its programs, the last program first; each new type comes
// first in the library.
TEST_F (LibraryControllerTest, ListsTheProgramsOfANewTypeLastFirst)
{
    controller->processorAdded (makePlugin ("Echo", { "Soft", "Mid", "Hard" }));
    controller->processorAdded (makePlugin ("Delay", {}));

    EXPECT_EQ (childTypes (library()), juce::StringArray ("Delay Deluxe-VST3", "Echo Deluxe-VST3"));

    const auto echo = library().getChildWithName ("Echo Deluxe-VST3");
    EXPECT_EQ (childTypes (echo), juce::StringArray ("PresetFiles", "Programs"));

    const auto programs = echo.getChildWithName (PresetLibraryIDs::programs);
    ASSERT_EQ (childTypes (programs), juce::StringArray ("Program2", "Program1", "Program0"));

    const juce::StringArray names { "Hard", "Mid", "Soft" };

    // The children run against the program numbers: child 0 is "Program2", named "Hard" with
    // number 2, and child 2 is "Program0", named "Soft" with number 0.
    for (int i = 0; i < 3; ++i)
    {
        const auto program = programs.getChild (i);
        EXPECT_EQ (program[PresetLibraryIDs::programName].toString(), names[i]);
        EXPECT_EQ (program[PresetLibraryIDs::dataType].toString(), "Program");
        EXPECT_EQ ((int) program[PresetLibraryIDs::programNumber], 2 - i);
    }

    EXPECT_EQ (library().getChildWithName ("Delay Deluxe-VST3").getChildWithName (PresetLibraryIDs::programs).getNumChildren(), 0);
}

// The finder's files arrive, on the message thread, in the node that holds the type's programs; a second
// instance of the type changes nothing and searches nothing again.
TEST_F (LibraryControllerTest, PresetFilesJoinTheTypesNodeOnceAndOnlyThere)
{
    // The files must be there before processorAdded sets off the search. The preset in the
    // subfolder has to be found, while the manual has another extension and has to be passed over.
    ASSERT_TRUE (presetFolder ("Echo").getChildFile ("Factory").createDirectory());
    ASSERT_TRUE (presetFolder ("Echo").getChildFile ("Factory/Warm Room.vstpreset").replaceWithText ("x"));
    ASSERT_TRUE (presetFolder ("Echo").getChildFile ("manual.pdf").replaceWithText ("x"));

    juce::StringArray changedOn;
    struct Watcher  : public juce::ValueTree::Listener
    {
        explicit Watcher (juce::StringArray& l) : log (l) {}
        void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override
        {
            log.add (juce::MessageManager::existsAndIsCurrentThread() ? "message" : "other");
        }
        juce::StringArray& log;
    } watcher (changedOn);

    // A copied ValueTree shares its nodes with the original but keeps its own listeners, so this
    // copy must live for as long as the watcher is to hear of changes.
    auto tree = library();
    tree.addListener (&watcher);

    controller->processorAdded (makePlugin ("Echo", { "Only" }));
    waitForFinder();

    // The other program names show whether the second instance overwrites the node: "Only" has to
    // stay.
    controller->processorAdded (makePlugin ("Echo", { "Changed", "Programs" }));
    waitForFinder();
    tree.removeListener (&watcher);

    ASSERT_EQ (library().getNumChildren(), 1);
    const auto echo = library().getChild (0);

    const auto files = echo.getChildWithName (PresetLibraryIDs::presetFiles);
    // One child means that the manual was passed over and that the second instance did not add the
    // preset again.
    ASSERT_EQ (files.getNumChildren(), 1);
    const auto file = files.getChild (0);
    EXPECT_EQ (file.getType().toString(), "PresetFiles");
    EXPECT_EQ (file[PresetLibraryIDs::filePath].toString(), presetFolder ("Echo").getChildFile ("Factory/Warm Room.vstpreset").getFullPathName());
    EXPECT_EQ (file[PresetLibraryIDs::programName].toString(), "Warm Room");
    EXPECT_EQ (file[PresetLibraryIDs::dataType].toString(), "File");

    const auto programs = echo.getChildWithName (PresetLibraryIDs::programs);
    ASSERT_EQ (programs.getNumChildren(), 1);
    EXPECT_EQ (programs.getChild (0)[PresetLibraryIDs::programName].toString(), "Only");

    EXPECT_FALSE (changedOn.contains ("other"));
    EXPECT_TRUE (changedOn.contains ("message"));
}

// Chains and other processors are not plug-ins and are not listed.
TEST_F (LibraryControllerTest, IgnoresProcessorsThatAreNotPlugins)
{
    controller->processorAdded (std::make_shared<processortest::TestProcessor> (getDataModule()));
    controller->processorAdded (nullptr);
    EXPECT_EQ (library().getNumChildren(), 0);
}

// Results still on their way when the controller goes find nothing to change.
TEST_F (LibraryControllerTest, ResultsPostedAfterTheControllerWentAreDropped)
{
    for (int i = 0; i < 5; ++i)
    {
        const auto name = "Type" + juce::String (i);
        ASSERT_TRUE (presetFolder (name).createDirectory());
        ASSERT_TRUE (presetFolder (name).getChildFile ("p.vstpreset").replaceWithText ("x"));
        controller->processorAdded (makePlugin (name, {}));
    }

    // Nothing waits for the finder here, so a search may still be running or its results may be
    // queued when the controller goes.
    controller.reset();
    EXPECT_TRUE (velmora::test::deliverPendingMessages());
}
