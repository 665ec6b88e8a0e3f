/*
 * Shows the controller manager's state in the app bar and passes clicks back to it. Clicks only
 * ask the manager to toggle quick assign or open the map list; the shown state is not touched
 * there. The manager's change message then leads to changeListenerCallback(), which reads the mode
 * and the active map afresh.
 */
#include "ui/shell/ControllerEditBarComp.h"

#include "app/AppGlobals.h"
#include "controllers/ControllerManager.h"
#include "controllers/ControllerMap.h"
#include "ui/controllers/ControllerMapListComp.h"
#include "ui/shell/AppBarImages.h"
#include "ui/shell/UiComponent.h"

ControllerEditBarComp::ControllerEditBarComp (ControllerManager& manager)
    : controllers (manager)
{
    getProperties().set ("test-id", "controller-edit-bar");
    addAndMakeVisible (section);
    // The section covers the whole component, so it must let clicks through for mouseDown() to get
    // them; the map label does the same.
    section.setInterceptsMouseClicks (false, false);

    settingsButton.setImages (AppBarImages::create ("HC_Fader").get(), nullptr, nullptr);

    if (commandManager != nullptr)
        settingsButton.setCommandToTrigger (commandManager, UiComponent::mapControllers, false);

    quickAssignButton.setImages (AppBarImages::create ("QuickAssign").get(), nullptr, nullptr);
    quickAssignButton.setColour (IconButton::backgroundOnColourId, juce::Colour (0xff99eb3f));
    quickAssignButton.addListener (this);

    mapLabel.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (mapLabel);
    addAndMakeVisible (settingsButton);
    addAndMakeVisible (quickAssignButton);

    controllers.addChangeListener (this);
}

ControllerEditBarComp::~ControllerEditBarComp()
{
    // The manager is held by reference and has to outlive this component.
    controllers.removeChangeListener (this);
    quickAssignButton.removeListener (this);
}

void ControllerEditBarComp::mouseDown (const juce::MouseEvent& e)
{
    // While quick assign is on, a press of either button ends it; while it is off, only the right
    // button turns it on.
    if (controllers.isQuickAssignMode() || e.mods.isRightButtonDown())
    {
        controllers.toggleQuickAssign();
        return;
    }

    // The call-out box owns what it shows.
    juce::CallOutBox::launchAsynchronously (std::make_unique<ControllerMapListComp> (controllers), getScreenBounds(), nullptr);
}

void ControllerEditBarComp::resized()
{
    section.setBounds (getLocalBounds());

    juce::FlexBox row;
    // The flex shares divide what the margins leave: a body 200 wide loses 10 to them, so the
    // label gets about 114 and each button about 38.
    row.items.add (juce::FlexItem (mapLabel).withFlex (0.6f).withMargin (4.0f));
    row.items.add (juce::FlexItem (quickAssignButton).withFlex (0.2f).withMargin ({ 0.0f, 0.0f, 0.0f, 1.0f }));
    row.items.add (juce::FlexItem (settingsButton).withFlex (0.2f).withMargin ({ 0.0f, 1.0f, 0.0f, 0.0f }));
    row.performLayout (AppBarSection::getBodyArea (section.getWidth(), section.getHeight()));
}

void ControllerEditBarComp::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // Set without notification: a notified change would count as a click, and buttonClicked()
    // would toggle the mode straight back.
    quickAssignButton.setToggleState (controllers.isQuickAssignMode(), juce::dontSendNotification);

    auto* map = controllers.getActiveMap();
    mapLabel.setText (map != nullptr ? map->getName() : juce::String ("No Map Selected"), juce::dontSendNotification);
}

void ControllerEditBarComp::buttonClicked (juce::Button* button)
{
    if (button == &quickAssignButton)
        controllers.toggleQuickAssign();
}
