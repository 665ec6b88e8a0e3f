#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Shared set-up of the shell's small dialogs (the template dialogs). Message thread only. */

/** A fixed caption of a dialog: plain "Regular" font of that height, centred left, not editable, with a
    black text and no background while edited. Added to the parent and given its name as test-id. */
void setUpDialogLabel (juce::Component& parent, juce::Label& label, float fontHeight, juce::Rectangle<int> bounds);

/** Adds the component to the parent, makes it visible, gives it its name as test-id and, for a button,
    makes the listener its listener. */
void addDialogChild (juce::Component& parent, juce::Component& child, juce::Button::Listener* listener = nullptr);

/** Opens a modal dialog (resizable unless asked otherwise) with the framework's own title bar that owns
    the content, takes its size and closes on Escape, without waiting. It is centred around the given
    component, or on the screen without one, and fitted into the screen's work area (WorkAreaFit). Its
    window-id is the given one, else the title. */
juce::DialogWindow* launchDialogAsync (const juce::String& title, std::unique_ptr<juce::Component> content,
                                       bool resizable = true, juce::Component* centreAround = nullptr,
                                       juce::Colour background = juce::Colours::lightgrey,
                                       const juce::String& windowId = {});

/** Deletes every dialog that launchDialogAsync opened and that is still open, and closes every call-out
    box that the framework owns. The framework keeps such windows until its own end, after the
    program's model has gone, and what they show belongs to that model (the audio device settings are
    written as their window goes): the program's end closes them while the model is whole. The
    dialogs go at once; a call-out box goes in a later round of the message loop. */
void closeFrameworkOwnedWindows();

/** As closeFrameworkOwnedWindows, for the end of the message loop, when a call-out box's closing
    message would never arrive: every dialog and call-out box the framework still holds goes at once,
    with the content it shows, whoever opened it (one opened during the quit's last rounds too). */
void deleteFrameworkOwnedWindows();

/** Makes the field of a launched dialog the place of its keys: the field has the keyboard focus whenever
    the dialog has (a dialog window otherwise takes it itself), so that the user types into it at once,
    and Escape there still closes the dialog. Null does nothing. */
void giveKeysToField (juce::DialogWindow* dialog, juce::TextEditor& field);

/** Ends the modal state of the dialog that holds the component, which closes and deletes it. */
void closeDialogOf (juce::Component& content, int result);

/** For the content of a call-out whose object went: it takes no more clicks or keys at once, and its
    call-out closes from its own message. */
void closeCallOutOf (juce::Component& content);
