/*
 * Keeps one non-owning pointer to the dialogs in use and substitutes a built-in declining object
 * while it is null, so callers of getCurrent need no null check.
 */
#include "processors/ProcessorDialogs.h"

namespace
{
    /** Declines each request at once, as a user who cancels every window would. */
    class DeclinedProcessorDialogs final  : public ProcessorDialogs
    {
    public:
        void askForProcessorName (const juce::String& name,
                                  std::function<void (RenameAnswer, const juce::String&)> onAnswer) override
        {
            // The callback runs before this call returns; invoking an empty std::function would
            // throw.
            if (onAnswer != nullptr)
                onAnswer (RenameAnswer::cancel, name);
        }

        void editChainSettings (const ProcessorChain::ChainSettings&, DataModule*, ChainManager&, std::weak_ptr<ProcessorChain>,
                                std::function<void (const ProcessorChain::ChainSettings&)>) override {}

        void choosePluginType (PluginTypeManager&, juce::Rectangle<int>,
                               std::function<void (const juce::PluginDescription&)>) override {}
    };

    ProcessorDialogs* installedDialogs = nullptr;
}

ProcessorDialogs& ProcessorDialogs::getCurrent()
{
    // Static, so the returned reference outlives the call.
    static DeclinedProcessorDialogs declined;
    return installedDialogs != nullptr ? *installedDialogs : declined;
}

void ProcessorDialogs::setCurrent (ProcessorDialogs* dialogs) noexcept
{
    // The former instance is not deleted, and references already taken from getCurrent still point
    // to it.
    installedDialogs = dialogs;
}
