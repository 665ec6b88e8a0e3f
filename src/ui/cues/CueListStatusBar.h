#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class CueListManager;
class CueListUi;
class DataModule;
class IconButton;

/**
    The bar under a cue list editor: "Go Next", "Stop All", the show/edit mode switch, arming and the
    list's settings. It always acts on the list its tree shows; the two state buttons follow the list and
    the cue list manager, never their own clicks. Message thread only.
*/
class CueListStatusBar  : public juce::Component,
                          public juce::ChangeListener,
                          public juce::Button::Listener
{
public:
    CueListStatusBar (CueListUi&, CueListManager&, DataModule&);
    ~CueListStatusBar() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Sets the arm and mode toggles and enables the buttons that need a list. */
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void buttonClicked (juce::Button*) override;

private:
    void goNext();

    CueListUi& tree;
    CueListManager& cueListManager;
    DataModule& dataModule;

    juce::TextButton goButton, armButton, showModeButton, stopAllButton;
    std::unique_ptr<IconButton> settingsButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CueListStatusBar)
};
