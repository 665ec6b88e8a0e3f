/*
 * Implements the processors' dialog interface with real windows, so that processor code can ask
 * for user input through ProcessorDialogs alone. The class holds no state of its own.
 */
#pragma once

#include "processors/ProcessorDialogs.h"

/** The processors' windows as the program shows them, each without waiting. Message thread only. */
class ProcessorDialogWindows final  : public ProcessorDialogs
{
public:
    /* The callback receives the text even on cancel. */
    void askForProcessorName (const juce::String& name,
                              std::function<void (RenameAnswer, const juce::String&)> onAnswer) override;

    /* With forNewChains set, chains and existing are not used. */
    void editChainSettings (const ProcessorChain::ChainSettings& settings, DataModule* forNewChains,
                            ChainManager& chains, std::weak_ptr<ProcessorChain> existing,
                            std::function<void (const ProcessorChain::ChainSettings&)> onConfirm) override;

    void choosePluginType (PluginTypeManager& types, juce::Rectangle<int> screenArea,
                           std::function<void (const juce::PluginDescription&)> onChosen) override;
};
