#pragma once

#include "ui/options/OptionsDialog.h"

class DataModule;

/**
    "Program Options": every program-wide preference of the settings file in one tabbed window ("General",
    "Messages", "Global Snapshots", "Auto Save"). The pages store each change the moment it is made, so
    closing the window in any way keeps them; OK only runs the opener's callback (which applies the
    tooltip setting) before the window closes. Message thread only.
*/
class ProgramOptionsWindow  : public OptionsDialog
{
public:
    /** The callback runs on OK; the data module goes to the "Auto Save" page only. */
    ProgramOptionsWindow (std::function<void()> onOkCallback, DataModule*);
    ~ProgramOptionsWindow() override;

    void okPressed() override;

    static constexpr const char* title = "Program Options";

    /** Opens a new window in a dialog that owns it, centred around the component, closed by Escape,
        with the look's own title bar and resizable by its border; returns at once. The dialog's
        window-id is the title. */
    static juce::DialogWindow* launch (std::function<void()> onOkCallback, DataModule*, juce::Component* centreAround);

private:
    std::function<void()> onOk;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProgramOptionsWindow)
};
