/*
 * A real list box inside a test window asks a small model for its row components, which are
 * editable labels, and mouse clicks are then sent to the middle one. Text travels in a circle: the
 * model copies a row's string into its label, and a finished edit comes back through the label's
 * listener into the same string array, which the test reads at the end. Pending messages are
 * delivered before a row's label is looked up and again after focus is given away, so that the
 * list and the edit have settled before they are checked.
 */
#include "ui/shell/tableEditLabel.h"

#include "WidgetWindow.h"

#include <gtest/gtest.h>

namespace
{
    /** Three rows, each a label that edits the row's text. */
    struct tableEditLabelModel  : public juce::ListBoxModel, public juce::Label::Listener
    {
        int getNumRows() override   { return 3; }
        void paintListBoxItem (int, juce::Graphics&, int, int, bool) override {}

        // The list hands back the component it already holds for a row, or null, and expects the
        // one to use from now on. A component that is not reused has to be deleted here, because
        // ownership returns to the model.
        juce::Component* refreshComponentForRow (int rowNumber, bool, juce::Component* existing) override
        {
            auto* label = dynamic_cast<tableEditLabel*> (existing);

            if (label == nullptr)
            {
                delete existing;
                label = new tableEditLabel();
                label->addListener (this);
            }

            label->row = rowNumber;
            // Filling the label silently keeps labelTextChanged for real edits.
            label->setText (texts[rowNumber], juce::dontSendNotification);
            return label;
        }

        void labelTextChanged (juce::Label* label) override
        {
            texts.set (static_cast<tableEditLabel*> (label)->row, label->getText());
        }

        juce::StringArray texts { "one", "two", "three" };
    };
}

TEST (tableEditLabel, ASingleClickSelectsTheRowADoubleClickEdits)
{
    tableEditLabelModel model;
    juce::ListBox list ("list", &model);
    list.setRowHeight (20);
    widgettest::Window window (list, { 0, 0, 150, 60 });
    velmora::test::deliverPendingMessages();

    auto& label = *dynamic_cast<tableEditLabel*> (list.getComponentForRowNumber (1));
    EXPECT_EQ (label.getFont().getHeight(), 13.0f);
    EXPECT_EQ (label.findColour (juce::Label::textColourId).getARGB(), 0xffffffffu);
    EXPECT_EQ (label.findColour (juce::Label::textWhenEditingColourId).getARGB(), 0xff000000u);
    EXPECT_EQ (label.findColour (juce::TextEditor::focusedOutlineColourId).getARGB(), 0xff808080u);

    widgettest::click (label, { 30, 10 });
    EXPECT_TRUE (list.isRowSelected (1));
    EXPECT_FALSE (label.isBeingEdited());

    widgettest::click (label, { 30, 10 }, juce::ModifierKeys::leftButtonModifier, {}, 2);
    ASSERT_TRUE (label.isBeingEdited());

    label.getCurrentTextEditor()->setText ("zwei");
    label.getCurrentTextEditor()->giveAwayKeyboardFocus();   // losing focus keeps the edit
    velmora::test::deliverPendingMessages();
    EXPECT_EQ (model.texts[1], "zwei");
}
