#include "ui/shell/DialogHelpers.h"
#include "ui/look/WorkAreaFit.h"

#include <utility>

namespace
{
    /** The dialogs that launchDialogAsync opened: the framework's modal manager owns each one until it
        closes, or else until the framework's own end. */
    juce::Array<juce::Component::SafePointer<juce::DialogWindow>>& launchedDialogs()
    {
        static juce::Array<juce::Component::SafePointer<juce::DialogWindow>> dialogs;
        return dialogs;
    }
}

void setUpDialogLabel (juce::Component& parent, juce::Label& label, float fontHeight, juce::Rectangle<int> bounds)
{
    label.setFont (juce::Font (fontHeight).withTypefaceStyle ("Regular"));
    label.setJustificationType (juce::Justification::centredLeft);
    label.setEditable (false);
    label.setColour (juce::Label::textWhenEditingColourId, juce::Colours::black);
    label.setColour (juce::Label::backgroundWhenEditingColourId, juce::Colours::transparentBlack);
    label.setBounds (bounds);
    addDialogChild (parent, label);
}

void addDialogChild (juce::Component& parent, juce::Component& child, juce::Button::Listener* listener)
{
    child.getProperties().set ("test-id", child.getName());
    parent.addAndMakeVisible (child);

    if (auto* button = dynamic_cast<juce::Button*> (&child); button != nullptr && listener != nullptr)
        button->addListener (listener);
}

juce::DialogWindow* launchDialogAsync (const juce::String& title, std::unique_ptr<juce::Component> content,
                                       bool resizable, juce::Component* centreAround, juce::Colour background,
                                       const juce::String& windowId)
{
    juce::DialogWindow::LaunchOptions options;
    options.dialogTitle = title;
    options.content.setOwned (content.release());
    options.componentToCentreAround = centreAround;
    options.dialogBackgroundColour = background;
    options.escapeKeyTriggersCloseButton = true;
    // Drawn by the framework, as on the program's other windows: every dialog (the plug-in manager and
    // the missing plug-ins list among them) looks the same under any window manager.
    options.useNativeTitleBar = false;
    options.resizable = resizable;
    options.useBottomRightCornerResizer = false;

    auto* window = WorkAreaFit::launchAsync (options);

    if (window != nullptr)
    {
        window->getProperties().set ("window-id", windowId.isNotEmpty() ? windowId : title);

        auto& dialogs = launchedDialogs();
        dialogs.removeIf ([] (auto& dialog) { return dialog == nullptr; });
        dialogs.add (window);
    }

    return window;
}

void closeFrameworkOwnedWindows()
{
    // A dialog launched without a callback can be deleted at once: its modal state just ends.
    for (auto& dialog : std::exchange (launchedDialogs(), {}))
        delete dialog.getComponent();

    if (auto* modal = juce::ModalComponentManager::getInstanceWithoutCreating())
        for (int i = modal->getNumModalComponents(); --i >= 0;)
            if (auto* box = dynamic_cast<juce::CallOutBox*> (modal->getModalComponent (i)))
                box->dismiss();
}

void deleteFrameworkOwnedWindows()
{
    closeFrameworkOwnedWindows();

    // A call-out box and its content belong to the callback of its modal state, which only the modal
    // manager deletes: from the message loop, or else at the framework's own end. Deleting the manager
    // deletes them now, as the framework's end would; a later modal state makes a new manager.
    juce::ModalComponentManager::deleteInstance();
}

void giveKeysToField (juce::DialogWindow* dialog, juce::TextEditor& field)
{
    if (dialog == nullptr)
        return;

    field.setExplicitFocusOrder (1);
    field.setEscapeAndReturnKeysConsumed (false);
    dialog->setWantsKeyboardFocus (false);

    // Shown at once without a window manager; with one, the window manager's focus on the new window
    // comes later and then passes on to the field, as the dialog no longer wants it.
    if (dialog->isShowing())
        field.grabKeyboardFocus();
}

void closeDialogOf (juce::Component& content, int result)
{
    if (auto* dialog = content.findParentComponentOfClass<juce::DialogWindow>())
        dialog->exitModalState (result);
}

void closeCallOutOf (juce::Component& content)
{
    content.setEnabled (false);

    if (auto* box = content.findParentComponentOfClass<juce::CallOutBox>())
        box->dismiss();
}
