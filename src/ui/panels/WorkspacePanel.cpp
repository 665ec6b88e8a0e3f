#include "ui/panels/WorkspacePanel.h"
#include "app/AppGlobals.h"
#include "ui/panels/NavigatorImages.h"

namespace
{
    std::unique_ptr<juce::Drawable> makeIcon (const juce::Path& shape, juce::Colour colour)
    {
        auto icon = std::make_unique<juce::DrawablePath>();
        icon->setPath (shape);
        icon->setFill (colour);
        return icon;
    }

    juce::Path plusShape()
    {
        juce::Path p;
        p.addRectangle (8.0f, 2.0f, 4.0f, 16.0f);
        p.addRectangle (2.0f, 8.0f, 16.0f, 4.0f);
        return p;
    }

    juce::Path updateShape()
    {
        // Two arrows chasing each other round a circle.
        juce::Path arcs;
        arcs.addCentredArc (10.0f, 10.0f, 7.0f, 7.0f, 0.0f, 0.3f, 2.8f, true);
        arcs.addCentredArc (10.0f, 10.0f, 7.0f, 7.0f, 0.0f, 3.44f, 5.94f, true);

        juce::Path p;
        juce::PathStrokeType (2.0f).createStrokedPath (p, arcs);
        p.addTriangle (17.5f, 7.0f, 20.0f, 12.0f, 14.0f, 12.0f);
        p.addTriangle (2.5f, 13.0f, 0.0f, 8.0f, 6.0f, 8.0f);
        return p;
    }

    juce::Path recallShape()
    {
        juce::Path p;
        p.addTriangle (6.0f, 3.0f, 17.0f, 10.0f, 6.0f, 17.0f);
        p.addRectangle (2.0f, 3.0f, 2.5f, 14.0f);
        return p;
    }

    juce::Path trashShape()
    {
        juce::Path p;
        p.addRectangle (3.0f, 4.0f, 14.0f, 2.0f);
        p.addRectangle (8.0f, 2.0f, 4.0f, 2.0f);
        p.addRectangle (5.0f, 7.0f, 10.0f, 11.0f);
        return p;
    }
}

WorkspacePanel::WorkspacePanel (DataModule& dm, WorkspaceManager& manager)
    : PropertiesPanelBase (dm),
      workspaceManager (&manager)
{
    addAndMakeVisible (list);
    list.setMultipleSelectionEnabled (false);

    activeLabel.setFont (juce::Font (15.0f, juce::Font::plain));
    activeLabel.setJustificationType (juce::Justification::centredLeft);
    activeLabel.setEditable (false, false, false);
    activeLabel.setColour (juce::Label::textColourId, juce::Colour (0xffe9e9e9));
    activeLabel.setColour (juce::TextEditor::textColourId, juce::Colour (0xff000000));
    activeLabel.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
    addAndMakeVisible (activeLabel);

    buttonBar.setName ("buttonBar");
    addAndMakeVisible (buttonBar);

    const juce::Colour green (0xff48e87d), blue (0xff41aaf7), pink (0xffff4295);

    const std::pair<IconButton*, std::unique_ptr<juce::Drawable>> buttons[] =
    {
        { &createButton, makeIcon (plusShape(), green) },
        { &updateButton, makeIcon (updateShape(), blue) },
        { &recallButton, makeIcon (recallShape(), green) },
        { &renameButton, NavigatorImages::create ("Rename") },   // the one rename drawing of the program
        { &deleteButton, makeIcon (trashShape(), pink) }
    };

    for (const auto& [button, icon] : buttons)
    {
        button->setImages (icon.get(), nullptr, nullptr);
        button->addListener (this);
        buttonBar.addAndMakeVisible (*button);
    }

    if (commandManager != nullptr)
    {
        createButton.setCommandToTrigger (commandManager, WorkspaceManager::CommandIDs::addNewWorkspace, true);
        updateButton.setCommandToTrigger (commandManager, WorkspaceManager::CommandIDs::updateActiveWorkspace, true);
    }

    // The end-to-end test kit finds the parts by these ids.
    for (auto* part : std::initializer_list<juce::Component*> { &list, &activeLabel, &buttonBar, &createButton, &updateButton,
                                                                &recallButton, &renameButton, &deleteButton })
        part->getProperties().set ("test-id", part->getName());

    manager.addChangeListener (this);
    setSize (300, 300);
}

WorkspacePanel::~WorkspacePanel()
{
    // The main component deletes the workspace manager before the panels.
    if (auto* manager = workspaceManager.get())
        manager->removeChangeListener (this);
}

//==============================================================================
juce::String WorkspacePanel::WorkspaceListItem::getRowText()
{
    return workspace != nullptr ? workspace->getName() : "null";
}

juce::String WorkspacePanel::WorkspaceListItem::getDragDescription()
{
    return "WorkspaceListItem";
}

//==============================================================================
void WorkspacePanel::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (backgroundColour));
}

void WorkspacePanel::resized()
{
    const auto w = getWidth(), h = getHeight();
    list.setBounds (2, 2, w - 4, h - 50);
    activeLabel.setBounds (0, h - 47, w - 6, 15);
    buttonBar.setBounds (2, h - 31, w - 4, 29);
}

int WorkspacePanel::getSelectedRow() const
{
    return list.getNumSelectedRows() > 0 ? list.getSelectedRow (0) : -1;
}

void WorkspacePanel::captureRow (int row)
{
    if (auto* manager = workspaceManager.get())
        manager->updateWorkspace (manager->getWorkspace (row));
}

//==============================================================================
void WorkspacePanel::listBoxItemClicked (int, const juce::MouseEvent& e)
{
    if (! (e.mods.isPopupMenu() || e.mods.isCtrlDown()))
        return;

    juce::PopupMenu menu;
    menu.addItem (updateItem, "Update");
    menu.addItem (renameItem, "Rename");
    menu.addItem (deleteItem, "Delete");

    menu.showMenuAsync ({}, [safeThis = juce::Component::SafePointer<WorkspacePanel> (this)] (int chosen)
    {
        if (safeThis != nullptr)
            safeThis->menuItemChosen (chosen);
    });
}

void WorkspacePanel::menuItemChosen (int chosen)
{
    auto* manager = workspaceManager.get();

    if (manager == nullptr)
        return;

    const auto row = getSelectedRow();

    switch (chosen)
    {
        case renameItem:  manager->renameWorkspace (row, {}); break;
        case deleteItem:  manager->deleteWorkspace (row); break;
        case updateItem:  captureRow (row); break;
        default:          break;
    }
}

void WorkspacePanel::listBoxItemDoubleClicked (int, const juce::MouseEvent&)
{
    if (auto* manager = workspaceManager.get())
        manager->recallWorkspace (getSelectedRow());
}

juce::Component* WorkspacePanel::refreshComponentForRow (int row, bool, juce::Component* existing)
{
    auto* manager = workspaceManager.get();

    if (manager == nullptr || row >= manager->getNumWorkspaces())
    {
        delete existing;
        return nullptr;
    }

    auto* item = dynamic_cast<WorkspaceListItem*> (existing);

    if (item == nullptr)
    {
        delete existing;
        item = new WorkspaceListItem();
        item->owner = &list;
    }

    auto* workspace = manager->getWorkspace (row);
    item->workspace = workspace;
    item->row = row;
    item->isSelected = list.isRowSelected (row);
    item->isActive = workspace == manager->getActiveWorkspace();
    item->repaint();
    return item;
}

juce::var WorkspacePanel::getDragSourceDescription (const juce::SparseSet<int>&)
{
    return "DragWorkspace ";
}

int WorkspacePanel::getNumRows()
{
    auto* manager = workspaceManager.get();
    return manager != nullptr ? manager->getNumWorkspaces() : 0;
}

void WorkspacePanel::paintListBoxItem (int, juce::Graphics&, int, int, bool)
{
    // The row components paint themselves.
}

//==============================================================================
void WorkspacePanel::changeListenerCallback (juce::ChangeBroadcaster*)
{
    list.updateContent();
    list.repaint();

    auto* manager = workspaceManager.get();
    auto* active = manager != nullptr ? manager->getActiveWorkspace() : nullptr;
    activeLabel.setText (active != nullptr ? "Active: " + active->getName() : "No Active Workspace", juce::dontSendNotification);
}

void WorkspacePanel::buttonClicked (juce::Button* button)
{
    auto* manager = workspaceManager.get();

    if (manager == nullptr)
        return;

    const auto row = getSelectedRow();

    if (button == &recallButton)
    {
        manager->recallWorkspace (row);
    }
    else if (button == &renameButton)
    {
        manager->renameWorkspace (row, {});
    }
    else if (button == &deleteButton)
    {
        manager->deleteWorkspace (row);
    }
}
