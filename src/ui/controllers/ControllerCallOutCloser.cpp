/*
 * Registers with the controller manager and, on each change message, tests the weak controller
 * reference. Without a data module there is no manager to follow; the null check in the destructor
 * covers that and a manager deleted earlier.
 */
#include "ui/controllers/ControllerCallOutCloser.h"
#include "app/DataModule.h"
#include "controllers/ControllerManager.h"
#include "controllers/VmController.h"
#include "ui/shell/DialogHelpers.h"

ControllerCallOutCloser::ControllerCallOutCloser (juce::Component& c, VmController& edited)
    : content (c), controller (&edited)
{
    if (auto* dataModule = edited.getDataModule())
    {
        manager = &dataModule->getControllerManager();
        manager->addChangeListener (this);
    }
}

ControllerCallOutCloser::~ControllerCallOutCloser()
{
    if (auto* m = manager.get())
        m->removeChangeListener (this);
}

void ControllerCallOutCloser::changeListenerCallback (juce::ChangeBroadcaster*)
{
    if (controller == nullptr)
        closeCallOutOf (content);
}
