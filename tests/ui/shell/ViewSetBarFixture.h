#pragma once

#include "app/AlertAnswerer.h"
#include "ui/plugins/PluginWindowFixture.h"
#include "ui/shell/ViewSetBar.h"
#include "MenuAnswerer.h"
#include "WidgetWindow.h"
#include "WorkspaceFixture.h"

namespace viewsetbartest
{
    /** The main component of an empty project with the program's commands, and a view-set bar of its
        window manager, 500 x 40, in a window of its own so that the mouse reaches it as the user's does. */
    struct ViewSetBarFixture  : public workspacetest::WorkspaceFixture
    {
        ViewSetBarFixture()
        {
            bar = std::make_unique<ViewSetBar> (windows());
            window = std::make_unique<widgettest::Window> (*bar, juce::Rectangle<int> (0, 0, 500, 40));
            velmora::test::dispatchMessages();
        }

        ~ViewSetBarFixture() override
        {
            closeCallOutBoxes();
            window.reset();
            bar.reset();
        }

        PluginWindowManager& windows()   { return main->getPluginWindowManager(); }

        /** Adds sets without recalling them until there are as many as names, and names them in order. */
        void makeSets (const juce::StringArray& names)
        {
            while (windows().getNumViewSets() < names.size())
                windows().addNewViewSet (false);

            for (int i = 0; i < names.size(); ++i)
                windows().getViewSet (i)->setName (names[i]);

            velmora::test::dispatchMessages();
        }

        juce::StringArray setNames()
        {
            juce::StringArray names;

            for (int i = 0; i < windows().getNumViewSets(); ++i)
                names.add (windows().getViewSet (i)->getName());

            return names;
        }

        /** Each set button as text, "/" and corner text, the lit one with a "*" in front. */
        template <typename Buttons>
        static juce::String describe (const Buttons& buttons, int count)
        {
            juce::StringArray result;

            for (int i = 0; i < count; ++i)
            {
                auto* b = buttons (i);
                result.add ((b->getToggleState() ? "*" : "") + b->getButtonText() + "/" + b->cornerText);
            }

            return result.joinIntoString (" ");
        }

        juce::String barButtons()
        {
            return describe ([this] (int i) { return bar->getSetButton (i); }, bar->getNumSetButtons());
        }

        /** Right-clicks the bar's set button and picks the menu entry; a prompt that comes up gets the
            text and is answered with the button. Returns the entries the menu offered. */
        juce::String useMenu (juce::Component& button, const juce::String& entry,
                              const juce::String& promptText = {}, const juce::String& promptButton = "OK")
        {
            velmora::test::AlertAnswerer prompts { juce::StringArray (promptButton) };
            prompts.beforeAnswer = [this, promptText] (juce::AlertWindow& box)
            {
                promptTitle = box.getName();
                promptHeld = box.getTextEditor ("namebox") != nullptr ? box.getTextEditorContents ("namebox") : "no namebox";

                if (auto* editor = box.getTextEditor ("namebox"))
                    editor->setText (promptText);
            };

            widgettest::MenuAnswerer menus (entry);
            widgettest::click (button, { 45, 20 }, juce::ModifierKeys::rightButtonModifier);
            EXPECT_TRUE (velmora::test::dispatchMessagesUntil ([&menus] { return ! menus.menus.isEmpty(); }, 10000));

            if (entry.startsWith ("Rename") || entry.startsWith ("Renumber"))
                EXPECT_TRUE (velmora::test::dispatchMessagesUntil ([&prompts] { return ! prompts.titles.isEmpty(); }, 10000));

            // The answered box ends its modal state, and its callback runs, a message later.
            velmora::test::dispatchMessagesUntil ([] { return juce::Component::getCurrentlyModalComponent() == nullptr; }, 10000);
            velmora::test::dispatchMessages();
            return menus.menus[0];
        }

        static juce::CallOutBox* findCallOutBox()
        {
            auto& desktop = juce::Desktop::getInstance();

            for (int i = 0; i < desktop.getNumComponents(); ++i)
                if (auto* box = dynamic_cast<juce::CallOutBox*> (desktop.getComponent (i)); box != nullptr && box->isVisible())
                    return box;

            return nullptr;
        }

        static void closeCallOutBoxes()
        {
            while (auto* box = findCallOutBox())
            {
                box->dismiss();
                velmora::test::dispatchMessagesUntil ([box] { return findCallOutBox() != box; }, 10000);
            }
        }

        std::unique_ptr<ViewSetBar> bar;
        std::unique_ptr<widgettest::Window> window;
        juce::String promptTitle, promptHeld;
    };
}
