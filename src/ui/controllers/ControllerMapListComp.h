#pragma once

#include "ui/look/IconButton.h"
#include "ui/shell/LiquidButtonBar.h"

class ControllerManager;
class ControllerMap;

/**
    The controller maps of the project in a small call-out panel: the active map is marked, a
    double-click activates a map, and the buttons create, rename, delete and duplicate maps, switch
    quick assign and open the controller window in mapping mode. It reads the manager's list at every
    paint and press, and follows the manager's change messages. Message thread only.
*/
class ControllerMapListComp  : public juce::Component,
                               public juce::ListBoxModel,
                               public juce::Button::Listener,
                               public juce::ChangeListener
{
public:
    explicit ControllerMapListComp (ControllerManager&);
    ~ControllerMapListComp() override;

    juce::ListBox& getList() noexcept           { return listBox; }

    void paint (juce::Graphics&) override;
    void resized() override;

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    void buttonClicked (juce::Button*) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override;

    IconButton createbutton { "createbutton", "Create a new controller map" },
               renameButton { "renameButton", "Rename the selected controller map" },
               deleteButton { "deleteButton", "Delete selected controller map" },
               duplicateButton { "duplicateButton", "Duplicate selected controller map" },
               quickAssignButton { "quickAssignButton", "Enable Quick Assign" },
               mapEditorButton { "mapEditorButton", "Open Map Editor" };

private:
    ControllerMap* getSelectedMap() const;
    void createMap();
    void deleteSelectedMap();
    void renameSelectedMap();
    void duplicateSelectedMap();
    void openMapEditor();

    ControllerManager& manager;
    juce::Label headLabel { "headLabel", "Controller Maps:" };
    juce::ListBox listBox { "listBox", this };
    LiquidButtonBar buttonBar;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ControllerMapListComp)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ControllerMapListComp)
};
