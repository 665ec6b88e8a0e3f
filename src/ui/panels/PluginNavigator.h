#pragma once

#include "processors/ProcessorAddRemoveListener.h"
#include "ui/look/IconButton.h"
#include "ui/panels/PluginNavigatorList.h"
#include "ui/panels/PropertiesPanelBase.h"

class PluginWindowManager;

/**
    The "Navigator" side panel: the tree of every chain and plug-in, and below it three buttons that add
    a plug-in, add a chain and rename the selected entry.

    It hands the processor and chain managers' notifications to the tree and repaints it when windows
    change. The plug-in window manager knows it while it lives, so that projects can store and restore
    the tree's openness. Message thread only.
*/
class PluginNavigator  : public PropertiesPanelBase,
                         public ProcessorAddRemoveListener,
                         public juce::ChangeListener,
                         public juce::Button::Listener
{
public:
    PluginNavigator (DataModule&, PluginWindowManager&);
    ~PluginNavigator() override;

    PluginNavigatorList& getList() noexcept                 { return *list; }

    void resized() override;
    void buttonClicked (juce::Button*) override;
    void processorAdded (std::shared_ptr<VmProcessorBase>) override;
    void processorRemoved (VmProcessorBase&) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    static constexpr int buttonWidth = 45, buttonHeight = 25;

private:
    void renameSelected();

    PluginWindowManager& windowManager;
    std::unique_ptr<PluginNavigatorList> list;
    std::unique_ptr<IconButton> addPluginButton, addChainButton, renameButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginNavigator)
};
