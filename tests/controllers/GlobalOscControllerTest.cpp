/*
 * Checks how the command manager's registered commands turn into OSC addresses of the form
 * /Command/category/name, and in which order they are listed.
 */
#include <gtest/gtest.h>

#include "OscTestKit.h"

#include "controllers/GlobalOscController.h"

#include <juce_gui_basics/juce_gui_basics.h>

using osctest::CommandsTarget;

TEST (GlobalOscController, CommandAddressesFollowTheCommandManagersOrder)
{
    CommandsTarget window ({ { 0x200, "Tempo Tap", "Transport & Tempo" },
                             { 0x201, "Start / Stop Transport", "Transport & Tempo" } });
    // 0x300 is registered after two higher ids, so an order by number would put it in another
    // place than the expected list does.
    CommandsTarget main ({ { 0x100010, "New Project", "Project" },
                           { 0x100017, "Save As Template", "Project" },
                           { 0x300, "Don't Panic: All/Notes Off", "Midi 'n' Clock" } });

    juce::ApplicationCommandManager manager;
    // With nothing registered the list is empty.
    EXPECT_TRUE (GlobalOscController::createOscCommandAddresses (manager).isEmpty());

    // The window goes first, so its commands lead the list; a slash kept in "Start / Stop
    // Transport" would add a further part to the address.
    manager.registerAllCommandsForTarget (&window);
    manager.registerAllCommandsForTarget (&main);

    // Spaces go from both parts and slashes from the name; case, "&", "'" and ":" stay.
    EXPECT_EQ (GlobalOscController::createOscCommandAddresses (manager),
               juce::StringArray ({ "/Command/Transport&Tempo/TempoTap",
                                    "/Command/Transport&Tempo/StartStopTransport",
                                    "/Command/Project/NewProject",
                                    "/Command/Project/SaveAsTemplate",
                                    "/Command/Midi'n'Clock/Don'tPanic:AllNotesOff" }));
}
