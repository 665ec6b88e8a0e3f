#pragma once

#include "controllers/MidiControllerTestKit.h"

#include "app/DispatchMessages.h"
#include "ui/controllers/ControllerTopWindow.h"
#include "ui/controllers/ControllersView.h"
#include "ui/shell/NamedParts.h"

namespace controllertest
{
    /** The content of the front-most call-out box that holds a Content, or null. */
    template <typename Content>
    Content* findCallOutContent()
    {
        auto& desktop = juce::Desktop::getInstance();

        for (int i = desktop.getNumComponents(); --i >= 0;)
            if (auto* box = dynamic_cast<juce::CallOutBox*> (desktop.getComponent (i)))
                for (auto* c : box->getChildren())
                    if (auto* content = dynamic_cast<Content*> (c))
                        return content;

        return nullptr;
    }

    /** The controller window over the controller tests' data module, as the main component builds it:
        hidden until a test shows it. It goes before the fixture clears the manager. */
    class ControllerWindowFixture  : public MidiControllerFixture
    {
    protected:
        ControllerWindowFixture()
            : window (std::make_unique<ControllerTopWindow> (manager(), getDataModule()))
        {
        }

        ~ControllerWindowFixture() override
        {
            window.reset();
            velmora::test::deliverPendingMessages();
        }

        ControllersView& view()         { return window->getView(); }
        ControllersList& strip()        { return view().getList(); }
        ControllerEditor& editor()      { return view().getEditor(); }

        /** Shows the window as the main component's commands do, and lets it settle. */
        void show (bool mapping)
        {
            juce::Component centre;
            centre.setBounds (100, 100, 1280, 800);
            window->showInMode (mapping, centre);
            velmora::test::dispatchMessagesUntil ([this] { return window->isShowing() && window->getPeer() != nullptr; }, 10000);
        }

        /** Lets the change messages arrive. */
        static void settle()            { velmora::test::deliverPendingMessages(); }

        static juce::Component* child (juce::Component& parent, const juce::String& testId)
        {
            for (auto* c : parent.getChildren())
            {
                if (c->getProperties()["test-id"].toString() == testId)
                    return c;

                if (auto* inner = child (*c, testId))
                    return inner;
            }

            return nullptr;
        }

        template <typename Kind>
        Kind& childAs (juce::Component& parent, const juce::String& testId)
        {
            auto* found = dynamic_cast<Kind*> (child (parent, testId));
            jassert (found != nullptr);
            return *found;
        }

        std::unique_ptr<ControllerTopWindow> window;
    };
}
