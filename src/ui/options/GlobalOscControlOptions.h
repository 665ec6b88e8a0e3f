#pragma once

#include "ui/shell/EditorCloser.h"

#include <juce_gui_basics/juce_gui_basics.h>

class DataModule;
class GlobalOscController;

/**
    The page of the global OSC remote: switches it on and off, sets the feedback host and the two ports,
    opens the input to the network, and shows the connection state and this machine's IPv4 addresses
    (for typing into the remote device).

    Each field is applied to the remote when Return is pressed in it or it loses the focus; the remote
    reconnects at once and marks the project changed, since its values are saved with the project. The
    switch and fields show the values the remote had when the page was built; the status follows the
    remote's change messages. Shown in a dialog of its own (with an OK button), as a tab of the project
    options and in a call-out box. Message thread only.
*/
class GlobalOscControlOptions  : public juce::Component,
                                 public juce::TextEditor::Listener,
                                 public juce::Button::Listener,
                                 public juce::ChangeListener
{
public:
    GlobalOscControlOptions (GlobalOscController&, bool withOkButton);
    ~GlobalOscControlOptions() override;

    /** Applies the host and port fields to the remote; values that did not change do nothing. */
    void applyConnectionSettings();

    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorFocusLost (juce::TextEditor&) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void buttonClicked (juce::Button*) override;
    void resized() override;

    /** "Status:" and the state of input and output, or that the remote is off. An output whose host
        cannot be found yet is waiting for it, not connected. */
    static juce::String makeStatusText (const GlobalOscController&);

    /** A port field's text read as the C library reads a number: leading white space skipped, an
        optional sign taken ("+9000" is 9000), digits up to the first other character ("9000x" is 9000),
        0 for a text without leading digits; a number beyond an int's range is held at its end. */
    static int readPort (const juce::String& text);

    /** "Local Ip Address:\n" and a "\n" before each IPv4 address, in the system's interface order. */
    static juce::String makeAddressListText();

    /** Opens the page of the data module's remote with its OK button in an untitled dialog that owns it,
        centred on the screen. The dialog closes with its project: its fields show that project's values,
        and left open they would be applied to the next one. */
    static juce::DialogWindow* launch (DataModule&);

    /** Opens the page of the data module's remote without its OK button, 300 x 400, in a call-out box
        that points at the area (screen coordinates) and owns it. Like the dialog it closes with its
        project. */
    static juce::CallOutBox& launchCallOut (DataModule&, juce::Rectangle<int> screenArea);

    static constexpr juce::uint32 dialogBackground = 0xff3b3b3b;
    static constexpr const char* windowId = "OSC Control Options";

private:
    /** The page of the data module's remote, which closes its holder when its project goes. */
    static std::unique_ptr<GlobalOscControlOptions> createForProject (DataModule&, bool withOkButton);

    GlobalOscController& controller;

    juce::ToggleButton enableSwitch { "enableOsc" }, networkSwitch { "listenOnNetwork" };
    juce::Label title { "title" }, hostHeading { "hostHeading" }, inputPortHeading { "inputPortHeading" },
                outputPortHeading { "outputPortHeading" }, status { "status" }, addressList { "addressList" };
    juce::TextEditor hostField { "hostIp" }, inputPortField { "inputPort" }, outputPortField { "outputPort" };
    juce::TextButton okButton { "okButton" };
    std::unique_ptr<EditorCloser> closer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlobalOscControlOptions)
};
