#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class CueList;
class CueListManager;
class CueListComponent;
class CueListWindowManager;
class DataModule;
class IconButton;

/**
    Centre view 2: the live cue list, chosen from every cue list of the project or added with the plus
    button, shown in the cue list editor (toolbar, tree, inspector and status bar). The window manager
    holds the live list's id, which workspaces store and recall; a recall reaches the view as the window
    manager's change message.
*/
class LiveCueList  : public juce::Component,
                     public juce::ChangeListener,
                     public juce::Button::Listener,
                     public juce::ComboBox::Listener
{
public:
    LiveCueList (DataModule&, CueListWindowManager&, CueListManager&);
    ~LiveCueList() override;

    /** Shows the list (none for null) and makes it the live list, without a change message. */
    void showCueList (CueList*);

    /** Refills the chooser and selects the shown list again, notifying asynchronously. */
    void updateCueListSelector();

    void paint (juce::Graphics&) override;
    void resized() override;

    void comboBoxChanged (juce::ComboBox*) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void buttonClicked (juce::Button*) override;

private:
    CueList* findList (int uid) const;

    CueListWindowManager& windowManager;
    CueListManager& cueListManager;
    juce::ComboBox comboList { "comboList" };
    juce::Label caption { "new label", "Active Cue List:" };
    std::unique_ptr<CueListComponent> cueUi;
    std::unique_ptr<IconButton> addButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LiveCueList)
};
