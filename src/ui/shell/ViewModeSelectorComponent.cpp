/*
 * Builds the row of view-mode buttons from one table and shares the width equally between them. A
 * click goes straight to the command manager as the button's command, so no click handler is
 * needed here, and the lit state comes back the same way, from the command's ticked flag.
 */
#include "ui/shell/ViewModeSelectorComponent.h"

#include "app/AppGlobals.h"
#include "ui/shell/UiComponent.h"

namespace
{
    struct ModeButton
    {
        const char* text;
        const char* tooltip;
        const char* name;
        const char* testId;
        juce::CommandID command;
    };

    // The order here is the left-to-right order and the index for getButton(), and the number of
    // rows has to agree with numButtons.
    constexpr ModeButton modeButtons[] =
    {
        { "Chains",      "Click to view signal chains", "chainModeButton",     "chain-mode-button",      UiComponent::viewChains },
        { "Cue List",    "View fullscreen cue list",    "cueListModeButton",   "cueListModeButton",      UiComponent::viewLiveCueList },
        { "Audio Patch", "View Patch Grid",             "patchGridModeButton", "patch-grid-mode-button", UiComponent::viewPatchGrid },
        { "Wire",        "Wire View",                   "wireViewModeButton",  "wireViewModeButton",     UiComponent::viewWire }
    };
}

ViewModeSelectorComponent::ViewModeSelectorComponent()
{
    for (const auto& mode : modeButtons)
    {
        auto* button = buttons.add (new FlatButton (mode.name, mode.text, mode.tooltip));
        addAndMakeVisible (button);

        // The name stands in as the test id where the button has no id of its own.
        if (juce::String (mode.testId) != mode.name)
            button->setComponentID (mode.testId);

        button->getProperties().set ("test-id", mode.testId);
        button->setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff379bc0));

        // The last argument lets JUCE generate the tooltip from the command; the table's own text
        // stays only where there is no command manager.
        if (commandManager != nullptr)
            button->setCommandToTrigger (commandManager, mode.command, true);
    }

    setSize (400, 31);
}

void ViewModeSelectorComponent::resized()
{
    juce::FlexBox row;

    for (auto* button : buttons)
        row.items.add (juce::FlexItem (*button).withFlex (1.0f));

    row.performLayout (getLocalBounds());
}
