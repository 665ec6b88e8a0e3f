#pragma once

#include "ui/panels/PropertiesPanelBase.h"
#include "ui/look/IconButton.h"
#include "ui/shell/LiquidButtonBar.h"

class CueListManager;
class CueListWindowManager;

/**
    The "Cue Lists" side panel: the project's cue lists by name, with buttons that add a list, rename
    the selected one and delete it; a double click opens a list's window. The lists belong to the
    CueListManager, whose change messages refresh the rows; the panel keeps no list data itself.
*/
class CueListPanel  : public PropertiesPanelBase,
                      private juce::ListBoxModel,
                      private juce::ChangeListener,
                      private juce::Button::Listener
{
public:
    CueListPanel (DataModule&, CueListWindowManager&);
    ~CueListPanel() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    juce::ListBox& getListBox() noexcept                    { return *listBox; }

    static constexpr int defaultWidth = 200, defaultHeight = 200;

private:
    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override;
    void buttonClicked (juce::Button*) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    void addCueList();
    void renameSelectedList();
    void deleteSelectedList();

    CueListManager& cueListManager;
    CueListWindowManager& windowManager;
    std::unique_ptr<IconButton> addButton, renameButton, deleteButton;
    std::unique_ptr<LiquidButtonBar> buttonBar;
    std::unique_ptr<juce::ListBox> listBox;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CueListPanel)
};
