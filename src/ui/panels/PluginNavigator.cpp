/*
 * Joins the navigator tree to the processor and chain managers and to the window manager. Notices
 * of added and removed processors go straight into the list, and a window change only repaints it.
 * The buttons work the other way: they ask a manager to add something or start a rename, and add
 * no row themselves, as rows enter the list through processorAdded.
 */
#include "ui/panels/PluginNavigator.h"

#include "app/DataModule.h"
#include "processors/ProcessorManager.h"
#include "ui/panels/NavigatorImages.h"
#include "ui/shell/FolderItem.h"
#include "ui/shell/FolderTreeItem.h"
#include "ui/plugins/PluginWindowManager.h"

namespace
{
    std::unique_ptr<IconButton> makeButton (const char* name, const char* tooltip, const char* image, juce::Button::Listener& listener)
    {
        auto button = std::make_unique<IconButton> (name, tooltip);
        button->getProperties().set ("test-id", name);

        auto drawable = NavigatorImages::create (image);
        button->setImages (drawable.get(), nullptr, nullptr);
        button->addListener (&listener);
        return button;
    }
}

PluginNavigator::PluginNavigator (DataModule& dm, PluginWindowManager& windows)
    : PropertiesPanelBase (dm), windowManager (windows)
{
    list = std::make_unique<PluginNavigatorList> (windowManager, dataModule);
    list->setName ("list");
    list->getProperties().set ("test-id", "navigator-list");
    addAndMakeVisible (*list);

    addPluginButton = makeButton ("addPluginButton", "Add new plugin", "AddPlugIcon.svg", *this);
    addChainButton = makeButton ("addChainButton", "Add new chain", "AddChainIcon.svg", *this);
    renameButton = makeButton ("renameButton", "Rename the selected plugin, chain or folder", "Rename", *this);

    for (auto* button : { addPluginButton.get(), addChainButton.get(), renameButton.get() })
        addAndMakeVisible (*button);

    // Registering comes after the list is made because the callbacks use it without a null check,
    // so it has to exist before the first notice can arrive.
    auto& processors = dataModule.getProcessorManager();
    processors.addListener (this);
    processors.getChainManager().addListener (this);
    windowManager.addChangeListener (this);
    windowManager.setNavigator (this);
}

PluginNavigator::~PluginNavigator()
{
    // Undoes the constructor's registrations while the list still exists; members are destroyed
    // only after this body ends.
    windowManager.setNavigator (nullptr);

    auto& processors = dataModule.getProcessorManager();
    processors.removeListener (this);
    processors.getChainManager().removeListener (this);
    windowManager.removeChangeListener (this);
}

void PluginNavigator::resized()
{
    const auto w = getWidth(), h = getHeight();

    // With h = 300 the list ends at y = 269 and the buttons run from 273 to 298, 2 pixels above
    // the bottom edge. At 45 pixels wide, their x positions of 3, 50 and 97 leave gaps of 2.
    list->setBounds (3, 3, w - 6, h - 34);
    addPluginButton->setBounds (3, h - 27, buttonWidth, buttonHeight);
    addChainButton->setBounds (50, h - 27, buttonWidth, buttonHeight);
    renameButton->setBounds (97, h - 27, buttonWidth, buttonHeight);
}

void PluginNavigator::buttonClicked (juce::Button* button)
{
    auto& processors = dataModule.getProcessorManager();

    if (button == addPluginButton.get())
        processors.loadPluginFromMenu (button->getScreenBounds());
    else if (button == addChainButton.get())
        processors.getChainManager().userAddNewChain();
    else if (button == renameButton.get())
        renameSelected();
}

void PluginNavigator::renameSelected()
{
    // Null when nothing is selected; both casts then give null and the click does nothing. With
    // several entries selected, just the first is renamed.
    auto* entry = list->getSelectedItem (0);

    if (auto* folder = dynamic_cast<FolderItem*> (entry))
        folder->renameFolder();
    else if (auto* row = dynamic_cast<FolderTreeItem*> (entry))
        row->renameItem();
}

void PluginNavigator::processorAdded (std::shared_ptr<VmProcessorBase> processor)
{
    list->addProcessor (std::move (processor));
}

void PluginNavigator::processorRemoved (VmProcessorBase& processor)
{
    list->removeProcessor (processor);
}

void PluginNavigator::changeListenerCallback (juce::ChangeBroadcaster*)
{
    list->repaint();
}
