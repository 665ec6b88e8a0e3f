#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The frame of the program's tabbed option windows: the pages' tab buttons run down the left edge,
    the shown page lies to their right and an "OK" button sits in a strip along the bottom.

    Pages apply each change the moment it is made, so OK only runs the subclass's last hook
    (okPressed) and closes the enclosing dialog window with the result 1; the dialog's close button
    and Escape close it without the hook. A subclass sets the tab bar depth, adds its pages (owned by
    the tab component, so deleted with the window), selects the first tab and sets its size.
    Message thread only.
*/
class OptionsDialog  : public juce::Component,
                       public juce::Button::Listener
{
public:
    OptionsDialog();
    ~OptionsDialog() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    void buttonClicked (juce::Button*) override;

    /** Called once when OK is clicked, before the window closes; empty here. */
    virtual void okPressed() {}

    /** Adds a page owned by the tab component, in the tab colour of every options window; its tab
        button gets the tab name as test-id. */
    void addPage (const juce::String& tabName, juce::Component* page);

    /** Names a component for the end-to-end test kit. */
    static void setTestId (juce::Component& component, const juce::String& id)
    {
        component.getProperties().set ("test-id", id);
    }

    static constexpr juce::uint32 backgroundColour = 0xff2d2a2a;
    static constexpr int baseTabBarDepth = 59;
    static constexpr int pageTabBarDepth = 180;
    static constexpr int buttonStripHeight = 40;

    std::unique_ptr<juce::TabbedComponent> tabbedComponent;
    std::unique_ptr<juce::TextButton> okButton;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OptionsDialog)
};
