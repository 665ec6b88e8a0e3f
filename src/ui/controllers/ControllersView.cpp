/*
 * Stacks the controller strip, the editor and a close button, and hands the strip the editor it
 * selects in. Closing hides the enclosing document window; outside one, the button does nothing.
 */
#include "ui/controllers/ControllersView.h"

#include "ui/shell/DialogHelpers.h"

ControllersView::ControllersView (ControllerManager& manager, DataModule& dataModule)
    : editor (manager, dataModule),
      list (dataModule, manager, editor)
{
    setName ("controllersView");
    getProperties().set ("test-id", "controllersView");

    editor.setName ("controllerEditor");
    addDialogChild (*this, editor);
    list.setName ("controllerList");
    addDialogChild (*this, list);
    closeButton.setName ("closeButton");
    addDialogChild (*this, closeButton, this);
}

ControllersView::~ControllersView() = default;

void ControllersView::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff151515));
}

void ControllersView::resized()
{
    const auto w = getWidth(), h = getHeight();
    // At 900 by 800 the strip ends at 60, the editor spans 62 to 765, and the button spans 771 to
    // 795, 2 pixels from the right.
    list.setBounds (0, 0, w, 60);
    editor.setBounds (0, 62, w, h - 97);
    closeButton.setBounds (w - 152, h - 29, 150, 24);
}

void ControllersView::buttonClicked (juce::Button* button)
{
    if (button == &closeButton)
        if (auto* window = findParentComponentOfClass<juce::DocumentWindow>())
            window->setVisible (false);
}
