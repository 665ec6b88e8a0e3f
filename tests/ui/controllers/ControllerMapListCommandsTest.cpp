// The controller map list's quick-assign and map-editor buttons run the program's commands through the
// global command manager, with the main component as their target, as the program has them.

#include "controllers/ControllerManager.h"
#include "ui/controllers/ControllerEditor.h"
#include "ui/controllers/ControllerMapListComp.h"
#include "ui/controllers/ControllerTopWindow.h"
#include "ui/controllers/ControllersView.h"
#include "ui/shell/MainComponentFixture.h"
#include "ui/shell/WidgetWindow.h"

using namespace velmora::test;

namespace
{
    // Each test starts from the fixture's main component and leaves the shared state as it found
    // it: the destructor closes a call-out box still open and switches quick assign off again.
    struct ControllerMapListCommandsTest  : public MainComponentFixture
    {
        ~ControllerMapListCommandsTest() override
        {
            // A failed test can end with the box still open, so the clean-up looks for it instead
            // of relying on the test's last step.
            if (auto* box = widgettest::findCallOut())
                box->dismiss();

            // Dismissing takes effect through messages. The box's list refers to the controller
            // manager, so the box has to be gone before the teardown goes on.
            dispatchMessagesUntil ([] { return widgettest::findCallOut() == nullptr; }, 5000);

            // Toggling is the only switch used here, so the mode is tested first; an unconditional
            // toggle would turn it on when it was off.
            if (controllers().isQuickAssignMode())
                controllers().toggleQuickAssign();
        }

        ControllerManager& controllers()   { return dataModule->getControllerManager(); }

        /** The list in a call-out box, as the controller bar of the main window opens it. */
        ControllerMapListComp& openList()
        {
            // The box takes ownership of the list and appears only once messages run. The
            // rectangle is the screen area it points at.
            juce::CallOutBox::launchAsynchronously (std::make_unique<ControllerMapListComp> (controllers()), { 300, 300, 200, 40 }, nullptr);
            ControllerMapListComp* list = nullptr;
            EXPECT_TRUE (dispatchMessagesUntil ([&]
            {
                auto* box = widgettest::findCallOut();
                // The cast gives null for a box with other content, so the wait ends on the map
                // list alone.
                list = box != nullptr && box->getNumChildComponents() > 0 ? dynamic_cast<ControllerMapListComp*> (box->getChildComponent (0)) : nullptr;
                // The clicks are sent through the window system, so the box needs its native peer
                // before a button can be pressed.
                return list != nullptr && list->isShowing() && box->getPeer() != nullptr;
            }, 10000));
            return *list;
        }

        bool isTicked (juce::CommandID id)
        {
            // The main component fills the info in at the moment of asking, so the flag shows the
            // current state and not a cached one.
            juce::ApplicationCommandInfo info (id);
            main->getCommandInfo (id, info);
            return (info.flags & juce::ApplicationCommandInfo::isTicked) != 0;
        }

        static void press (juce::Button& button)
        {
            widgettest::x11Click (button, button.getLocalBounds().getCentre(), juce::ModifierKeys::leftButtonModifier);
        }

    };
}

TEST_F (ControllerMapListCommandsTest, TheQuickAssignButtonRunsTheCommandAndFollowsItsTickFromEveryWhere)
{
    auto& list = openList();
    auto& button = list.quickAssignButton;
    ASSERT_FALSE (controllers().isQuickAssignMode());
    EXPECT_FALSE (button.getToggleState());

    press (button);
    // The press goes through the event queue and the command manager, so the mode is waited for
    // instead of read at once.
    ASSERT_TRUE (dispatchMessagesUntil ([&] { return controllers().isQuickAssignMode(); }, 5000)) << "the button runs the command";
    EXPECT_TRUE (isTicked (UiComponent::quickAssign));
    EXPECT_TRUE (dispatchMessagesUntil ([&] { return button.getToggleState(); }, 5000)) << "and shows its tick";

    // The command run elsewhere, as by its key.
    ASSERT_TRUE (commands.invokeDirectly (UiComponent::quickAssign, false));
    // The false argument runs the command synchronously. The mode is therefore checked without a
    // wait, while the button follows later by message.
    ASSERT_FALSE (controllers().isQuickAssignMode());
    EXPECT_TRUE (dispatchMessagesUntil ([&] { return ! button.getToggleState(); }, 5000));

    // Quick assign switched without the command, as the controller bar's click or the mode's timeout does.
    controllers().toggleQuickAssign();
    EXPECT_TRUE (dispatchMessagesUntil ([&] { return button.getToggleState(); }, 5000));
    controllers().toggleQuickAssign();
    EXPECT_TRUE (dispatchMessagesUntil ([&] { return ! button.getToggleState(); }, 5000));
    EXPECT_NE (widgettest::findCallOut(), nullptr) << "the list stays open";
}

TEST_F (ControllerMapListCommandsTest, TheMapEditorButtonOpensTheControllerWindowForMappingAndClosesTheCallOut)
{
    // The window is fetched while hidden, so its turning visible can only come from the press.
    auto& window = main->getControllerWindow();
    ASSERT_FALSE (window.isVisible());
    auto& list = openList();

    press (list.mapEditorButton);
    ASSERT_TRUE (dispatchMessagesUntil ([&] { return window.isVisible(); }, 5000)) << "the command's controller window";
    // Visibility alone would also hold for the set-up view, so the mode is checked as well.
    EXPECT_TRUE (window.getView().getEditor().isMappingMode());
    EXPECT_TRUE (dispatchMessagesUntil ([] { return widgettest::findCallOut() == nullptr; }, 5000)) << "the call-out closes";
    window.setVisible (false);
}
