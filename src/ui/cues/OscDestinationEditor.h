#pragma once

#include "cues/OSCCueSender.h"
#include "ui/shell/EditorCloser.h"

#include <juce_gui_basics/juce_gui_basics.h>

class Cue;
class CueListManager;

/**
    Edits the project's OSC destinations in place: the list, one row per destination, and the fields
    name, IP address and port. "Add New Destination" appends the fields as a new destination and
    selects it, further typing rewrites the selected destination at once, "Remove Destination" removes
    the selected row. No input is refused. Lives in the call-out box opened by an OSC send cue's page;
    it does nothing once that cue is deleted, and closes when the cue's list goes or the lists are
    cleared (with the project's destinations). Message thread only.
*/
class OscDestinationEditor  : public juce::Component,
                              public juce::ListBoxModel,
                              public juce::Button::Listener,
                              public juce::TextEditor::Listener
{
public:
    OscDestinationEditor (Cue& openedFor, CueListManager&);
    ~OscDestinationEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;
    void buttonClicked (juce::Button*) override;
    void textEditorTextChanged (juce::TextEditor&) override;

    /** A port as typed: leading blanks and a sign, then the leading digits; 0 without digits. */
    static int readPort (const juce::String& text);

    /** The row's text: name, " - ", address, ":" and port. */
    static juce::String describe (const OSCCueSender::OscDestination&);

    static constexpr juce::uint32 backgroundColour = 0xff343434;

private:
    /** The list, while the cue the editor was opened for exists. */
    const juce::OwnedArray<OSCCueSender::OscDestination>* destinations() const;

    juce::WeakReference<Cue> cue;
    CueListManager& manager;
    const OSCCueSender::OscDestination* selectedDestination = nullptr;
    EditorCloser closer;

    juce::ListBox listBox { "listBox", this };
    juce::TextEditor ipEditor { "ipEditor" };
    juce::Label ipCaption { "new label", "IP-Address:" };
    juce::TextEditor portEditor { "portEditor" };
    juce::Label portCaption { "new label", "Port (UDP):" };
    juce::TextButton btnAddNew { "Add New Destination" };
    juce::TextButton btnRemove { "Remove Destination" };
    juce::TextEditor nameEditor { "nameEditor" };
    juce::Label nameCaption { "lblName", "Name:" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OscDestinationEditor)
};
