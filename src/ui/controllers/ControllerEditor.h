#pragma once

#include "ui/controllers/ControlEditor.h"
#include "ui/controllers/ControlMapEditor.h"
#include "ui/look/IconButton.h"

class ControllerInputEditor;
class ControllerManager;
class DataModule;
class VmController;

/**
    Edits the controller selected in the controller window: the list of its controls with their live
    values on the left and, right of it, the selected control. In set-up mode ("Map Controls") buttons
    add a button, knob or fader control and the control editor names it, removes it and shows its input
    and transformation editors; in mapping mode ("Edit Hardware") the map editor maps it to parameters,
    the rows show which controls the active map uses, and a popup click on a row clears its mapping.

    Holds the controller weakly and follows it and the manager through change messages, so a controller
    that goes simply empties it. Message thread only.
*/
class ControllerEditor  : public juce::Component,
                          public juce::ListBoxModel,
                          public juce::Button::Listener,
                          public juce::ChangeListener
{
public:
    ControllerEditor (ControllerManager&, DataModule&);
    ~ControllerEditor() override;

    /** Edits this controller (null: none), its first control selected. */
    void setController (VmController*);
    VmController* getCurrentController() const noexcept    { return controller.get(); }

    /** Set-up mode (false) or mapping mode (true); kept across controllers and hiding the window. */
    void setMappingMode (bool mapping);
    bool isMappingMode() const noexcept                    { return mappingMode; }

    /** Brings every child into line with the mode and the controller. */
    void updateMode();

    ControllerManager& getControllerManager() noexcept     { return manager; }
    DataModule& getDataModule() noexcept                   { return dataModule; }
    ControlEditor& getControlEditor() noexcept             { return controlEditor; }
    ControlMapEditor& getControlMapEditor() noexcept       { return controlMapEditor; }
    juce::ListBox& getList() noexcept                      { return list; }
    ControllerInputEditor* getInputEditor() const noexcept { return inputEditor.get(); }

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    juce::Component* refreshComponentForRow (int row, bool selected, juce::Component* existing) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;

private:
    VmControl* getControl (int row) const;
    void selectControl (VmControl*);
    void showMappingMenu (VmControl&);
    void updateMapsButtonText();

    ControllerManager& manager;
    DataModule& dataModule;
    juce::WeakReference<VmController> controller;
    juce::ListBox list { "ControllerList", this };
    IconButton modeButton { "modeButton", "Toggle map and create mode" };
    std::unique_ptr<ControllerInputEditor> inputEditor;
    ControlEditor controlEditor { *this };
    IconButton newButtonButton { "NewButtonButton", "Add new button" },
               newKnobButton { "NewKnobButton", "Add new knob" },
               newFaderButton { "NewFaderButton", "Add new fader" },
               settingsButton { "settingsButton", "Edit Controller Settings" },
               mapsButton { "ControllerMapsButton", "Change Controller Map" };
    ControlMapEditor controlMapEditor { *this };
    bool mappingMode = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ControllerEditor)
};
