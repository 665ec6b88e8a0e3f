#pragma once

#include "redundancy/NetworkDevice.h"

#include <juce_gui_basics/juce_gui_basics.h>

class RedundancyModule;

/**
    "Redundancy Options": switches the primary/backup redundancy on and off, sets this machine's role,
    pairs it with its partner, asks for a resync and shows the link's live diagnostics.

    A pair is made here from both machines: a primary chooses its backup among the backups it hears,
    and a backup either accepts the primary that asked it (shown with an "Accept" button) or chooses
    its primary among the primaries it hears. The pair's shared secret is entered here too, hidden as
    typed; it can change only while redundancy is off.

    A view over the module: every control acts on the module at once and the window follows its change
    messages; the diagnostics are rebuilt every 500 ms as well. Message thread only.
*/
class RedundancyOptionsWindow  : public juce::Component,
                                 public juce::TableListBoxModel,
                                 public juce::Button::Listener,
                                 public juce::ChangeListener,
                                 public juce::ComboBox::Listener,
                                 public juce::TextEditor::Listener,
                                 public juce::Timer
{
public:
    explicit RedundancyOptionsWindow (RedundancyModule&);
    ~RedundancyOptionsWindow() override;

    void buttonClicked (juce::Button*) override;
    int getNumRows() override;
    void paintRowBackground (juce::Graphics&, int row, int width, int height, bool selected) override;
    void paintCell (juce::Graphics&, int row, int column, int width, int height, bool selected) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void comboBoxChanged (juce::ComboBox*) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorFocusLost (juce::TextEditor&) override;
    void timerCallback() override;
    void paint (juce::Graphics&) override;
    void resized() override;

    /** The diagnostics text, lines ended by CR LF. */
    juce::String buildDiagnosticsText() const;

    static constexpr const char* title = "Redundancy Options";
    static constexpr int refreshIntervalMs = 500;

    /** Opens a new window in a dialog that owns it, centred around the component; returns at once. */
    static juce::DialogWindow* launch (RedundancyModule&, juce::Component* centreAround);

private:
    void applySecret();
    bool listsInChoice (const NetworkDevice&) const;

    /** The peer offered under the combo's item id (the hash of its id), or nullptr. */
    const NetworkDevice* findChoice (int itemId) const;

    RedundancyModule& module;
    juce::Label intro { "intro" }, roleLabel { "roleLabel" };
    juce::ToggleButton enableToggle { "enableRedundancy" };
    juce::TextButton standaloneButton { "standalone" }, primaryButton { "primary" }, backupButton { "backup" },
                     resyncButton { "resync" };
    juce::Label statusLabel { "status" };
    juce::Label secretLabel { "secretLabel" };
    juce::TextEditor secretField { "secret" };
    juce::TableListBox peerTable { "peers" };
    juce::Label partnerLabel { "partnerLabel" };
    juce::ComboBox partnerCombo { "partnerChoice" };
    juce::Label requestLabel { "request" };
    juce::TextButton acceptButton { "accept" };
    juce::Label diagnosticsLabel { "diagnosticsLabel" };
    juce::TextEditor diagnostics { "diagnostics" };

    juce::Array<NetworkDevice> peers;
    juce::Array<NetworkDevice> choices;     // the peers the combo offers, each under the hash of its id
    juce::String appliedSecret;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RedundancyOptionsWindow)
};
