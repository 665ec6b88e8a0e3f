#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class PluginWindowManager;

/**
    The modal text prompt of the view-set bar and grid: a box with the title, an empty message, no icon,
    a text editor named "namebox" with the label and the text, and "OK" (Return) and "Cancel" (Escape).

    Shown without waiting: on OK the callback gets the editor's text, which may be empty; Cancel and
    Escape call nothing. The box deletes itself. Message thread only.
*/
void showViewSetPrompt (const juce::String& title, const juce::String& label, const juce::String& text,
                        std::function<void (const juce::String&)> onOk);

/** The rename prompt of a view set, "Rename View Set" / "View Set Name:" with the set's name. On OK the
    set, if it still exists, takes the text (an empty one too) and the project counts as changed; when
    announced, the window manager also sends a change message and the action message "ViewSetRename".
    Then `afterRename` runs. */
void showViewSetRenamePrompt (PluginWindowManager&, int viewSetId, bool announce, std::function<void()> afterRename);
