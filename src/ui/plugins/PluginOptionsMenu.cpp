/*
 * Builds the options menu of one plug-in and carries out the chosen item. The plug-in is known by
 * its uid and looked up again for each action, since menus and file choosers answer later, when it
 * may have been removed. Such answers pass through actLater, which makes a fresh PluginOptionsMenu
 * for the moment of the action. Export and copy take a snapshot of the plug-in's settings; import
 * and paste recall one onto it.
 */
#include "ui/plugins/PluginOptionsMenu.h"
#include "processors/PluginContainer.h"
#include "processors/PluginSnapshot.h"
#include "processors/PluginTypeManager.h"
#include "processors/ProcessorManager.h"
#include "app/BoundedXmlReader.h"
#include "app/DataModule.h"
#include "app/UserDialogs.h"
#include "ui/plugins/PluginWindowManager.h"
#include "ui/shell/UiComponent.h"

namespace
{
    const juce::String settingsFilePattern ("*.xml");
    const juce::Identifier pluginSnapshotType ("PluginSnapshot");

    juce::File getSettingsFolder()
    {
        return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    }

    // Export and copy both start from this snapshot, so they capture the settings with the same
    // options.
    std::unique_ptr<PluginSnapshot> takeSnapshot (PluginContainer& plugin)
    {
        auto snapshot = std::make_unique<PluginSnapshot>();
        snapshot->update (plugin, false, false);
        return snapshot;
    }
}

PluginOptionsMenu::PluginOptionsMenu (DataModule& dm, juce::uint32 pluginUid)
    : dataModule (dm), uid (pluginUid)
{
}

// The shared pointer keeps the plug-in alive for as long as the caller works with it. Callers
// treat null as a plug-in that is gone and do nothing.
std::shared_ptr<PluginContainer> PluginOptionsMenu::findPlugin() const
{
    return dataModule.getProcessorManager().getPluginById (uid);
}

juce::PopupMenu PluginOptionsMenu::createMenu() const
{
    juce::PopupMenu menu;
    auto plugin = findPlugin();

    // An empty menu when the plug-in is gone.
    if (plugin == nullptr)
        return menu;

    // Only the wording of the remove item depends on this; its id and its action are the same in
    // both cases.
    const auto inChain = plugin->getParentChain() != nullptr;

    menu.addItem (renameItem, "Rename plugin");
    menu.addItem (replaceItem, "Replace plugin");
    menu.addItem (duplicateItem, "Duplicate Plugin");
    menu.addItem (removeItem, inChain ? "Remove plugin from chain" : "Remove plugin from project");
    menu.addSeparator();
    // The tick is the opposite of the flag: it is shown while useMinimalView is false.
    menu.addItem (showButtonsItem, "Show buttons in plugin window", true, ! plugin->useMinimalView);
    menu.addItem (centreWindowItem, "Center plugin window on screen");
    menu.addItem (updateThumbnailItem, "Update thumbnail image");
    menu.addSeparator();
    menu.addItem (exportSettingsItem, "Export settings to file");
    menu.addItem (importSettingsItem, "Import settings from file");
    menu.addItem (copySettingsItem, "Copy settings");
    // Greyed out while nothing has been copied.
    menu.addItem (pasteSettingsItem, "Paste settings", dataModule.getProcessorManager().getSettingsClipboard() != nullptr);
    menu.addItem (notHighDpiAwareItem, "Plugin is not High-DPI aware");
    return menu;
}

void PluginOptionsMenu::show (juce::Component& clicked)
{
    // Taken before the menu opens: closing the menu may take the clicked component with it.
    const auto area = clicked.getScreenBounds();

    // The callback holds the function from actLater and the area, not this object, which may be
    // gone when the user chooses. Item 0 is a menu closed without a choice.
    createMenu().showMenuAsync (juce::PopupMenu::Options(), [later = actLater(), area] (int item)
    {
        if (item != 0)
            later ([item, area] (PluginOptionsMenu& menu) { menu.perform (item, area); });
    });
}

// Returns a function that can be kept and called at any later time. It holds only a safe pointer
// to the main component and the uid, and drops the action when that component no longer exists.
std::function<void (std::function<void (PluginOptionsMenu&)>)> PluginOptionsMenu::actLater() const
{
    // The main component keeps the data module alive; without it there is nothing left to act on.
    juce::Component::SafePointer<UiComponent> main (UiComponent::of (dataModule));

    return [main, pluginUid = uid] (std::function<void (PluginOptionsMenu&)> act)
    {
        if (main != nullptr)
        {
            // Lives for this one action only, so an action that opens a chooser must call actLater
            // again for its answer, as export and import do.
            PluginOptionsMenu menu (main->getDataModule(), pluginUid);
            act (menu);
        }
    };
}

// The area is used by the replace item alone. Other ids than those listed do nothing.
void PluginOptionsMenu::perform (int itemId, juce::Rectangle<int> area)
{
    auto& processors = dataModule.getProcessorManager();

    switch (itemId)
    {
        case renameItem:
            if (auto plugin = findPlugin())
                plugin->showRenameDialog();
            break;

        case replaceItem:           processors.replacePlugin (uid, area); break;
        case duplicateItem:         processors.duplicatePlugin (uid, 0); break;
        case removeItem:            processors.tryRemovePlugin (uid); break;
        case showButtonsItem:       toggleMinimalView(); break;
        case centreWindowItem:      centreWindow(); break;
        case exportSettingsItem:    exportSettingsWithChooser(); break;
        case importSettingsItem:    importSettingsWithChooser(); break;
        case copySettingsItem:      copySettings(); break;
        case pasteSettingsItem:     pasteSettings(); break;
        case notHighDpiAwareItem:   markNotHighDpiAware(); break;
        case updateThumbnailItem:   updateThumbnail(); break;
        default:
            break;
    }
}

//==============================================================================
void PluginOptionsMenu::toggleMinimalView() const
{
    if (auto plugin = findPlugin())
    {
        // A flag that was false, with the menu item ticked, becomes true, and the next menu shows
        // the item without its tick.
        plugin->useMinimalView = ! plugin->useMinimalView;
        plugin->callListeners ([&plugin] (vmProcessorListener& l) { l.processorChanged (plugin.get()); });
    }
}

void PluginOptionsMenu::updateThumbnail() const
{
    // Without a main component there is no window manager to ask, and nothing happens.
    if (auto* main = UiComponent::of (dataModule))
        main->getPluginWindowManager().updateThumbnail (uid);
}

void PluginOptionsMenu::centreWindow() const
{
    if (auto* main = UiComponent::of (dataModule))
        main->getPluginWindowManager().centrePluginWindow (uid);
}

//==============================================================================
bool PluginOptionsMenu::exportSettings (const juce::File& file) const
{
    // False means that the plug-in is gone, that no XML could be made or that the file could not
    // be written.
    auto plugin = findPlugin();

    if (plugin == nullptr)
        return false;

    auto xml = takeSnapshot (*plugin)->writeToValueTree().createXml();
    return xml != nullptr && xml->writeTo (file);
}

// The plug-in is changed only after the file has been read and its root tag checked, so an
// unreadable or foreign file leaves its settings as they were.
bool PluginOptionsMenu::importSettings (const juce::File& file) const
{
    auto plugin = findPlugin();

    if (plugin == nullptr)
        return false;

    // One attribute for each of the plug-in's parameters, as the export writes them.
    juce::String problem;
    auto xml = BoundedXmlReader::readFile (file, problem, BoundedXmlReader::valueTreeBudget());

    if (xml == nullptr || ! xml->hasTagName (pluginSnapshotType.toString()))
        return false;

    PluginSnapshot snapshot;
    snapshot.readFromValueTree (juce::ValueTree::fromXml (*xml), false);
    // Applied with the same option as a paste, so a file and the clipboard act on the plug-in
    // alike.
    snapshot.recall (*plugin, true);
    return true;
}

void PluginOptionsMenu::exportSettingsWithChooser() const
{
    UserDialogs::getCurrent().chooseFileToSave ("Export plugin settings", getSettingsFolder(), settingsFilePattern,
                                                [later = actLater()] (const juce::File& file)
    {
        later ([file] (PluginOptionsMenu& menu) { menu.exportSettings (file); });
    });
}

void PluginOptionsMenu::importSettingsWithChooser() const
{
    // No chooser opens for a plug-in that is gone. importSettings looks it up again, as it may be
    // removed while the chooser is open.
    if (findPlugin() == nullptr)
        return;

    UserDialogs::getCurrent().chooseFileToOpen ("Import plugin settings", getSettingsFolder(), settingsFilePattern,
                                                [later = actLater()] (const juce::File& file)
    {
        later ([file] (PluginOptionsMenu& menu) { menu.importSettings (file); });
    });
}

//==============================================================================
void PluginOptionsMenu::copySettings() const
{
    // Ownership of the snapshot passes to the processor manager, so it outlasts this object and
    // can be pasted onto another plug-in.
    if (auto plugin = findPlugin())
        dataModule.getProcessorManager().setSettingsClipboard (takeSnapshot (*plugin));
}

void PluginOptionsMenu::pasteSettings() const
{
    auto plugin = findPlugin();
    // The clipboard stays with the processor manager and is not cleared here, so the pointer must
    // not be kept or deleted.
    auto* clipboard = dataModule.getProcessorManager().getSettingsClipboard();

    // Tested again although the menu item is greyed out without a clipboard, because perform can
    // be called without the menu.
    if (plugin != nullptr && clipboard != nullptr)
        clipboard->recall (*plugin, true);
}

void PluginOptionsMenu::markNotHighDpiAware() const
{
    auto plugin = findPlugin();

    // The description below comes from the hosted instance, so a plug-in without one cannot be
    // marked.
    if (plugin == nullptr || plugin->getHostedInstance() == nullptr)
        return;

    // Filed under the plug-in's description and not its uid. The item only sets the value to
    // false; choosing it again does not switch it back.
    dataModule.getPluginTypeManager().setPluginHighDpiAware (plugin->getHostedInstance()->getPluginDescription(), false);
}
