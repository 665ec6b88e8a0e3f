/*
 * Shows the snapshot list of the processor the base class follows and turns clicks and menu
 * choices into calls on that list. processorResolved caches the processor's snapshot interface and
 * getList derives the list from it, so a null list means an empty panel whose controls do nothing.
 * Changes come back through the list's change message to changeListenerCallback, which refreshes
 * the rows and the active name; an update refreshes the panel directly. File dialogs answer later,
 * so their callbacks carry a uid, and for saving a weak reference, in place of a list pointer.
 */
#include "ui/plugins/ProcessorSnapshotComp.h"
#include "app/AppGlobals.h"
#include "app/DataModule.h"
#include "app/ListRowTexts.h"
#include "app/PluginSnapshotIDs.h"
#include "processors/PluginSnapshot.h"
#include "processors/PluginSnapshotList.h"
#include "processors/ProcessorManager.h"
#include "processors/ProcessorWithSnapshot.h"
#include "processors/SnapshotListBase.h"
#include "processors/VmProcessorBase.h"
#include "ui/plugins/SnapshotPanelImages.h"

namespace
{
    const juce::String noActiveSnapshot ("Active: No Snapshot");
}

//==============================================================================
juce::String ProcessorSnapshotComp::SnapshotListItem::getRowText()
{
    if (snapshot == nullptr)
        return "Null";

    return snapshot->typeMatches ? snapshot->name : snapshot->name + " (incompatible)";
}

juce::String ProcessorSnapshotComp::SnapshotListItem::getDragDescription()
{
    return ListRowTexts::pluginSnapshotListItem;
}

//==============================================================================
ProcessorSnapshotComp::ProcessorSnapshotComp (PluginWindowManager& manager, DataModule& dm)
    : PluginEditorBase (manager, dm)
{
    followsAnyProcessor = true;

    addAndMakeVisible (listBox);

    // The end-to-end test connection finds the panel's parts by these ids.
    listBox.getProperties().set ("test-id", listBox.getName());
    labelActive.getProperties().set ("test-id", "plugin-snapshot-panel-active-label");

    labelActive.setTooltip ("The snapshot that was last recalled or updated");
    labelActive.setFont (juce::Font (15.0f).withTypefaceStyle ("Regular"));
    labelActive.setJustificationType (juce::Justification::centredLeft);
    labelActive.setEditable (false, false, false);
    labelActive.setColour (juce::Label::textColourId, juce::Colour (0xffe9e9e9));
    labelActive.setColour (juce::TextEditor::textColourId, juce::Colours::black);
    labelActive.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    addAndMakeVisible (labelActive);

    buttonBar.setName ("buttonBar");
    addAndMakeVisible (buttonBar);

    struct ButtonSpec { IconButton& button; const char* componentId; const char* image; };

    const ButtonSpec buttons[] =
    {
        { createbutton, "plugin-snapshot-panel-create-button",  "Create" },
        { updateButton, "plugin-snapshot-panel-update-button",  "Update" },
        { recallButton, "plugin-snapshot-panel-recall-button",  "Recall" },
        { renameButton, "",                                     "Rename" },
        { deleteButton, "plugin-snapshot-panel-delete-button",  "Delete" },
    };

    for (const auto& spec : buttons)
    {
        buttonBar.addAndMakeVisible (spec.button);
        spec.button.addListener (this);

        if (*spec.componentId != 0)
            spec.button.setComponentID (spec.componentId);

        spec.button.getProperties().set ("test-id", *spec.componentId != 0 ? juce::String (spec.componentId) : spec.button.getName());

        const auto image = SnapshotPanelImages::create (spec.image);
        spec.button.setImages (image.get(), nullptr, nullptr);
    }

    if (commandManager != nullptr)
        addKeyListener (commandManager->getKeyMappings());

    // Releases on the list's empty space reach the panel; those on rows are the rows' own.
    listBox.addMouseListener (this, true);

    setBounds (getX(), getY(), 233, 184);
    setEnabled (false);
}

ProcessorSnapshotComp::~ProcessorSnapshotComp()
{
    listBox.removeMouseListener (this);
    // snapshotProcessor must still be set, since getList finds the list through it; cleared first,
    // the list would keep this panel as a listener after its end.
    detachFromProcessor();
    snapshotProcessor = nullptr;
}

//==============================================================================
SnapshotListBase* ProcessorSnapshotComp::getList() const
{
    return snapshotProcessor != nullptr ? &snapshotProcessor->getSnapshotList() : nullptr;
}

SnapshotListBase* ProcessorSnapshotComp::findList (juce::uint32 uid) const
{
    // found is released on return, so the list pointer does not keep the processor alive: callers
    // use it at once and look it up again after any wait.
    auto found = dataModule->getProcessorManager().getProcessorById (uid);
    auto* withSnapshots = dynamic_cast<ProcessorWithSnapshot*> (found.get());
    return withSnapshots != nullptr ? &withSnapshots->getSnapshotList() : nullptr;
}

int ProcessorSnapshotComp::getSelectedRow() const
{
    return listBox.getSelectedRow (0);
}

void ProcessorSnapshotComp::whenStillThere (juce::uint32 uid, const juce::WeakReference<SnapshotBase>& snapshot,
                                            RowAction action) const
{
    auto* list = findList (uid);

    if (list == nullptr || snapshot == nullptr)
        return;

    // The index is looked up now, because sorting may have moved the snapshot: chosen at row 2 and
    // now first, it is acted on at index 0. A result of -1 means it is alive but no longer in this
    // list, and nothing happens.
    if (const auto index = list->getSnapshots().indexOf (snapshot.get()); index >= 0)
        action (*list, index);
}

//==============================================================================
void ProcessorSnapshotComp::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    PluginEditorBase::changeListenerCallback (source);

    if (getList() != nullptr)
        refresh();

    listBox.repaint();
}

void ProcessorSnapshotComp::processorResolved()
{
    // A processor without snapshots gives null, which leaves the panel disabled and empty.
    // attachToProcessor and updateForProcessor reach the list through this pointer, so they have
    // to run after it is set, and detachFromProcessor before it is replaced.
    snapshotProcessor = dynamic_cast<ProcessorWithSnapshot*> (processor.get());
    setEnabled (snapshotProcessor != nullptr);
}

void ProcessorSnapshotComp::attachToProcessor()
{
    if (auto* list = getList())
        list->addChangeListener (this);
}

void ProcessorSnapshotComp::detachFromProcessor()
{
    if (auto* list = getList())
        list->removeChangeListener (this);
}

void ProcessorSnapshotComp::updateForProcessor()
{
    refresh();
}

void ProcessorSnapshotComp::updateForNoProcessor()
{
    // Cleared before updateContent, which asks getNumRows again: with a null list that is 0 and
    // the rows go away.
    snapshotProcessor = nullptr;
    listBox.updateContent();
    setEnabled (false);
    labelActive.setText (noActiveSnapshot, juce::dontSendNotification);
}

void ProcessorSnapshotComp::refresh()
{
    // Makes the list box call getNumRows and refreshComponentForRow again, so visible rows take
    // over new names and the active mark.
    listBox.updateContent();

    auto* list = getList();
    auto* active = list != nullptr ? list->getActiveSnapshot() : nullptr;
    labelActive.setText (active == nullptr ? noActiveSnapshot : "Active: " + active->name, juce::dontSendNotification);
}

void ProcessorSnapshotComp::refreshList()
{
    refresh();
    listBox.repaint();
}

//==============================================================================
void ProcessorSnapshotComp::resized()
{
    // At 233 by 184 the list spans y 3 to 136, the label 136 to 151 and the button bar 153 to 182.
    // The lower two keep their heights, so extra height goes to the list.
    const auto w = getWidth(), h = getHeight();
    listBox.setBounds (3, 3, w - 6, h - 51);
    labelActive.setBounds (0, h - 48, w - 6, 15);
    buttonBar.setBounds (2, h - 31, w - 4, 29);
}

int ProcessorSnapshotComp::getNumRows()
{
    auto* list = getList();
    return list != nullptr ? list->getSnapshots().size() : 0;
}

juce::Component* ProcessorSnapshotComp::refreshComponentForRow (int row, bool isRowSelected, juce::Component* existing)
{
    auto* list = getList();

    if (list == nullptr || row < 0 || row >= list->getSnapshots().size())
    {
        // Ownership of existing passes to this method: what is not returned must be deleted here.
        // Deleting null does nothing.
        delete existing;
        return nullptr;
    }

    auto* item = dynamic_cast<SnapshotListItem*> (existing);

    if (item == nullptr)
    {
        delete existing;
        item = new SnapshotListItem();
    }

    auto* snapshot = list->getSnapshots()[row];
    // A reused item may have stood for another row or processor, so the fields below are set again
    // even when the item is not new. Drop targets read snapshot and processorId, which therefore
    // have to belong together.
    item->owner = &listBox;
    item->snapshot = snapshot;
    item->processorId = processor != nullptr ? processor->getUid() : 0;
    item->row = row;
    item->getProperties().set ("test-id", "plugin-snapshot-row-" + juce::String (row));
    item->isSelected = isRowSelected;
    item->isActive = snapshot == list->getActiveSnapshot();
    item->isWarning = ! snapshot->typeMatches;
    item->repaint();
    return item;
}

juce::var ProcessorSnapshotComp::getDragSourceDescription (const juce::SparseSet<int>&)
{
    // The list box starts a drag only for a description that is not empty. This one is the same
    // for every row; the dragged row itself carries the details.
    return "PluginSnapshotDrag";
}

//==============================================================================
void ProcessorSnapshotComp::buttonClicked (juce::Button* button)
{
    auto* list = getList();

    if (list == nullptr)
        return;

    // This is -1 when no row is selected and is passed on as it is; creating needs no row.
    const auto row = getSelectedRow();

    if (button == &createbutton)        createSnapshot();
    else if (button == &updateButton)   updateSnapshot (row);
    else if (button == &recallButton)   list->recallSnapshot (row);
    else if (button == &renameButton)   renameSnapshot (row);
    else if (button == &deleteButton)   deleteSnapshot (row);
}

void ProcessorSnapshotComp::listBoxItemClicked (int, const juce::MouseEvent& e)
{
    if (! e.mods.isPopupMenu() || getList() == nullptr)
        return;

    juce::PopupMenu menu;
    menu.addItem (updateItem, "Update");
    menu.addItem (renameItem, "Rename");
    menu.addItem (deleteItem, "Delete");
    menu.addItem (saveItem, "Save To File");
    menu.addItem (loadItem, "Load From File");

    // The row the press selected; the answer acts on it once the menu is gone.
    showMenu (menu, getSelectedRow());
}

void ProcessorSnapshotComp::listBoxItemDoubleClicked (int, const juce::MouseEvent&)
{
    if (auto* list = getList())
        list->recallSnapshot (getSelectedRow());
}

void ProcessorSnapshotComp::mouseUp (const juce::MouseEvent& e)
{
    if (! e.mods.isRightButtonDown() || getList() == nullptr)
        return;

    // The event can come from a part inside a row, so the parents are searched up to this panel.
    // Rows have their own menu through listBoxItemClicked; without the search a right click on one
    // would open this menu as well.
    for (auto* c = e.originalComponent; c != nullptr && c != this; c = c->getParentComponent())
        if (dynamic_cast<SnapshotListItem*> (c) != nullptr)
            return;

    juce::PopupMenu menu;
    menu.addItem (loadItem, "Load From File");
    showMenu (menu, -1);
}

void ProcessorSnapshotComp::showMenu (juce::PopupMenu& menu, int row)
{
    // showMenuAsync returns at once and the panel may be deleted while the menu is open, so the
    // callback holds a pointer that turns null with it.
    juce::Component::SafePointer<ProcessorSnapshotComp> panel (this);
    const auto uid = processor->getUid();

    // An answer that comes after another processor was selected is dropped.
    menu.showMenuAsync (juce::PopupMenu::Options(), [panel, row, uid] (int result)
    {
        if (panel != nullptr && panel->processor != nullptr && panel->processor->getUid() == uid)
            panel->performMenuResult (result, row);
    });
}

void ProcessorSnapshotComp::performMenuResult (int result, int row)
{
    // The list may be gone since the menu opened. Most methods called below use getList's result
    // without a test, so they depend on this check and on the one in buttonClicked.
    if (getList() == nullptr)
        return;

    switch (result)
    {
        case renameItem:    renameSnapshot (row); break;
        case deleteItem:    deleteSnapshot (row); break;
        case updateItem:    updateSnapshot (row); break;
        case saveItem:      saveSnapshot (row); break;
        case loadItem:      loadSnapshot(); break;
        // A dismissed menu gives 0, which no entry uses because MenuResult starts at 1.
        default:            break;
    }
}

//==============================================================================
void ProcessorSnapshotComp::createSnapshot()
{
    // Without a name the list asks for one itself; OK creates the snapshot under the name typed, even
    // an empty one.
    juce::String name;
    getList()->addNewSnapshot (name);
}

std::function<void (ProcessorSnapshotComp::RowAction)> ProcessorSnapshotComp::actOnRowLater (int row)
{
    auto* list = getList();
    // A row of -1 gives null here and so an empty function, which tells the caller not to open a
    // dialog.
    auto* snapshot = list != nullptr ? list->getSnapshots()[row] : nullptr;

    if (snapshot == nullptr)
        return {};

    juce::Component::SafePointer<ProcessorSnapshotComp> panel (this);
    juce::WeakReference<SnapshotBase> target (snapshot);

    // The uid is taken now rather than from the panel later, so the action goes to the processor
    // that was selected when the dialog opened, even when another is selected by the time it is
    // answered.
    return [panel, uid = processor->getUid(), target] (RowAction action)
    {
        if (panel != nullptr)
            panel->whenStillThere (uid, target, std::move (action));
    };
}

void ProcessorSnapshotComp::updateSnapshot (int row)
{
    // The snapshot asks itself, when it is a plug-in's and "PluginSnapshotConfirm" is on, and becomes the
    // active one whatever the answer. The list sends no change message for an update, so the panel
    // shows the result itself.
    getList()->updateSnapshot (row, true);
    refreshList();
}

void ProcessorSnapshotComp::renameSnapshot (int row)
{
    // The list sorts itself and sends its change message also when the name is not changed (Cancel,
    // no row): a snapshot pasted or loaded at the end takes its place then.
    getList()->renameSnapshot (row);
}

void ProcessorSnapshotComp::deleteSnapshot (int row)
{
    // Also sorts the list without a row.
    getList()->deleteSnapshot (row);
}

void ProcessorSnapshotComp::saveSnapshot (int row)
{
    // A chain's snapshots are not saved to files.
    auto later = dynamic_cast<PluginSnapshotList*> (getList()) != nullptr ? actOnRowLater (row) : nullptr;

    // Covers both a chain's list and no selected row; no dialog opens.
    if (later == nullptr)
        return;

    // Held as a member because launchAsync returns at once and the chooser has to live until the
    // answer; a later dialog replaces it.
    fileChooser = std::make_unique<juce::FileChooser> (PluginSnapshotList::saveSnapshotTitle, juce::File(), PluginSnapshotIDs::filePattern);
    fileChooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                  | juce::FileBrowserComponent::warnAboutOverwriting,
                              [later] (const juce::FileChooser& chooser)
    {
        const auto file = chooser.getResult();

        if (file == juce::File())
            return;

        later ([file] (SnapshotListBase& list, int index)
        {
            // The cast rests on the dynamic_cast made before the dialog opened: later finds the
            // list again by the same uid. A failed write is reported, while a snapshot gone in the
            // meantime is dropped silently.
            if (const auto result = static_cast<PluginSnapshotList&> (list).writeSnapshotToFile (index, file); result.failed())
                juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, PluginSnapshotList::saveFailedTitle,
                                                        result.getErrorMessage());
        });
    });
}

void ProcessorSnapshotComp::loadSnapshot()
{
    const auto uid = processor->getUid();

    fileChooser = std::make_unique<juce::FileChooser> (SnapshotListBase::loadSnapshotTitle, juce::File(), PluginSnapshotIDs::filePattern);
    // The callback captures this directly: the panel owns the chooser, and the callback goes away
    // with it.
    fileChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                              [this, uid] (const juce::FileChooser& chooser)
    {
        const auto file = chooser.getResult();

        if (file == juce::File())
            return;

        // No existing snapshot is involved, so the uid is enough to find the list again; when the
        // processor is gone the file is ignored. Unlike saving, this also works for a chain's
        // list.
        if (auto* list = findList (uid))
            list->loadSnapshotFromFile (file);
    });
}
