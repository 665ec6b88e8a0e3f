#pragma once

#include "app/DispatchMessages.h"
#include "../shell/WidgetWindow.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace cueeditortest
{
    /** The first component of that name below the parent, depth first. */
    template <typename ComponentType = juce::Component>
    ComponentType* find (juce::Component& parent, const juce::String& name)
    {
        for (auto* child : parent.getChildren())
        {
            if (child->getName() == name)
                if (auto* typed = dynamic_cast<ComponentType*> (child))
                    return typed;

            if (auto* below = find<ComponentType> (*child, name))
                return below;
        }

        return nullptr;
    }

    /** Each character as a key press reaching the field, its posted change delivered before the next. */
    inline void typeKeys (juce::TextEditor& field, const juce::String& text)
    {
        for (auto character : text)
        {
            EXPECT_TRUE (field.keyPressed (juce::KeyPress ((int) character, {}, character)));
            velmora::test::dispatchMessages();
        }
    }

    /** Keys that select everything and then type over it, as the user replaces a field's text. */
    inline void retype (juce::TextEditor& field, const juce::String& text)
    {
        field.selectAll();
        typeKeys (field, text);
    }

    inline void pressKey (juce::TextEditor& field, int keyCode)
    {
        field.keyPressed (juce::KeyPress (keyCode));
        velmora::test::dispatchMessages();
    }

    /** A click in the middle of the list's row, through the window, as the user clicks it. */
    inline void clickRow (juce::ListBox& listBox, int row)
    {
        widgettest::click (listBox, listBox.getRowPosition (row, true).getCentre());
    }

    /** The first tree of the type below the root, itself included, depth first; invalid when none. */
    inline juce::ValueTree findTree (const juce::ValueTree& root, const juce::Identifier& type)
    {
        if (root.hasType (type))
            return root;

        for (const auto& child : root)
            if (auto found = findTree (child, type); found.isValid())
                return found;

        return {};
    }
}
