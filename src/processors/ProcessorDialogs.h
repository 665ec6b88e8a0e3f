#pragma once

#include "processors/ProcessorChain.h"

#include <functional>

class ChainManager;
class DataModule;
class PluginTypeManager;

/**
    The windows the processors open for the user beyond the plain questions of UserDialogs: the
    "Rename Plugin" prompt with its "Next" button, the "Chain Settings" dialog and the plug-in chooser.

    The processors ask through the current instance and go on in the callback; nothing waits. The user
    interface installs the instance that shows the windows at start; until one is installed every
    request is declined, as a user who cancels would. Message thread only.
*/
class ProcessorDialogs
{
public:
    virtual ~ProcessorDialogs() = default;

    enum class RenameAnswer { ok, next, cancel };

    /** The "Rename Plugin" prompt pre-filled with the name, with "OK", "Next" and "Cancel"; onAnswer
        gets the button and the text as entered. */
    virtual void askForProcessorName (const juce::String& name,
                                      std::function<void (RenameAnswer, const juce::String&)> onAnswer) = 0;

    /** The "Chain Settings" dialog on a copy of the settings: for new chains (with the data module that
        offers the channels to patch, and no chain) or for an existing chain of the manager (null). OK
        calls onConfirm once with the edited copy; Cancel calls nothing. The dialog of an existing chain
        closes, calling nothing, once the manager's change message finds the chain gone from it. */
    virtual void editChainSettings (const ProcessorChain::ChainSettings& settings, DataModule* forNewChains,
                                    ChainManager& chains, std::weak_ptr<ProcessorChain> existing,
                                    std::function<void (const ProcessorChain::ChainSettings&)> onConfirm) = 0;

    /** The plug-in chooser with the type manager's types, pointing at the area (screen coordinates).
        The first choice closes it and reaches onChosen once, from the message loop; a chooser closed
        without a choice calls nothing. */
    virtual void choosePluginType (PluginTypeManager& types, juce::Rectangle<int> screenArea,
                                   std::function<void (const juce::PluginDescription&)> onChosen) = 0;

    /** The installed instance, or one that declines every request. */
    static ProcessorDialogs& getCurrent();

    /** Installs the instance asked from now on (null: none); the caller keeps it alive while it is
        installed. */
    static void setCurrent (ProcessorDialogs* dialogs) noexcept;
};
