/*
 * Turns clicks on two buttons into a modal result for the window around them. OK first informs
 * listeners and the callback, while Cancel goes straight to closing.
 */
#include "ui/shell/OkCancelButtons.h"

OkCancelButtons::OkCancelButtons (std::function<void()> onOkToUse)
    : onOk (std::move (onOkToUse))
{
    okButton.setComponentID ("ok-button");
    cancelButton.setComponentID ("cancel-button");

    for (auto* button : { &okButton, &cancelButton })
    {
        // The test driver finds components by their test id.
        button->getProperties().set ("test-id", button->getComponentID());
        addAndMakeVisible (button);
        button->addListener (this);
    }
}

OkCancelButtons::~OkCancelButtons()
{
    okButton.removeListener (this);
    cancelButton.removeListener (this);
}

void OkCancelButtons::resized()
{
    // At a width of 201, half is 100: Cancel spans 0 to 98 and OK 102 to 200, leaving a gap of 4.
    const auto half = getWidth() / 2;

    cancelButton.setBounds (0, 0, half - 2, getHeight());
    okButton.setBounds (half + 2, 0, half - 2, getHeight());
}

void OkCancelButtons::buttonClicked (juce::Button* button)
{
    if (button == &okButton)
    {
        // The callback may close the dialog and delete this pair with it.
        juce::Component::SafePointer<OkCancelButtons> safeThis (this);
        // Change messages are posted, not delivered here, so onOk starts before the listeners hear
        // of the click.
        sendChangeMessage();

        if (onOk != nullptr)
            onOk();

        if (safeThis != nullptr)
            endModalStateOfWindow (1);
    }
    else if (button == &cancelButton)
    {
        endModalStateOfWindow (0);
    }
}

void OkCancelButtons::endModalStateOfWindow (int result)
{
    if (auto* window = getTopLevelComponent())
        window->exitModalState (result);
}
