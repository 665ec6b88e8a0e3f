#include "controllers/GlobalOscController.h"
#include "app/VmOSCcommand.h"

#include <juce_gui_basics/juce_gui_basics.h>

GlobalOscController::GlobalOscController() = default;
GlobalOscController::~GlobalOscController() = default;

void GlobalOscController::setEnabled (bool shouldBeEnabled)
{
    if (enabled == shouldBeEnabled)
        return;

    enabled = shouldBeEnabled;
    sendChangeMessage();
}

juce::StringArray GlobalOscController::createOscCommandAddresses (const juce::ApplicationCommandManager& manager)
{
    juce::StringArray addresses;

    for (int i = 0; i < manager.getNumCommands(); ++i)
        if (auto* command = manager.getCommandForIndex (i))
            addresses.add (VmOSCcommand::OSC_CommandPrefix + command->categoryName.removeCharacters (" ") + "/"
                           + command->shortName.removeCharacters (" /"));

    return addresses;
}
