/*
 * Builds a window with nine rows of small components in known starting states, for trying out
 * gestures, menus, sliders and visibility. Each component carries a fixed test-id, and most write
 * what happened to them into their own text, so one command can act on them and a later one can
 * read the result. The constructor creates, tags and adds the parts before it sizes and shows the
 * window, since the layout runs over the finished list. During a drag the window's own callbacks
 * change the source's label.
 */
#include "e2e/GestureTestWindow.h"

namespace vadozurev::e2e
{

namespace
{
    // Returns the pointer with its own type, so a component can be tagged in the middle of an
    // expression, whether it is new or a member.
    template <typename ComponentType>
    ComponentType* tagged (ComponentType* component, const char* testId)
    {
        component->getProperties().set ("test-id", testId);
        return component;
    }

    /** Opens its pop-up menu on the pop-up button and shows the path of the item chosen. */
    struct MenuTarget  : public juce::Label
    {
        MenuTarget()  : juce::Label ({}, "No choice") {}

        void mouseDown (const juce::MouseEvent& e) override
        {
            // Other buttons do nothing, so a plain left click leaves the text as it was.
            if (! e.mods.isPopupMenu())
                return;

            juce::PopupMenu sub;
            sub.addItem (2, "Item");
            sub.addItem (3, "Other");

            juce::PopupMenu menu;
            menu.addItem (1, "First");
            menu.addSubMenu ("Sub", sub);
            menu.addItem (4, "Disabled", false);

            // Returns at once and leaves the message thread free while the menu is open. The label
            // may be deleted before the result arrives, hence the safe pointer.
            menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this),
                                [safe = juce::Component::SafePointer<juce::Label> (this)] (int result)
            {
                // Indexed by item id: choosing Item gives 2 and so "Sub/Item". A menu closed
                // without a choice gives 0, which the test below leaves out; the disabled item's
                // id 4 has no entry.
                const char* paths[] = { "", "First", "Sub/Item", "Sub/Other" };

                if (safe != nullptr && result > 0 && result < (int) std::size (paths))
                    safe->setText (paths[result], juce::dontSendNotification);
            });
        }
    };

    /** Logs each press of a gesture with its modifiers, button and click count, and double clicks. */
    struct ClickCounter  : public juce::Label
    {
        ClickCounter()  : juce::Label ({}, "No clicks") {}

        void mouseDown (const juce::MouseEvent& e) override
        {
            juce::StringArray parts;

            // The fixed order makes the text predictable: alt and shift with the right button
            // always read "shift+alt+right 1".
            for (auto [flag, name] : { std::pair { juce::ModifierKeys::shiftModifier, "shift" },
                                       std::pair { juce::ModifierKeys::ctrlModifier,  "ctrl" },
                                       std::pair { juce::ModifierKeys::altModifier,   "alt" } })
                if (e.mods.testFlags (flag))
                    parts.add (name);

            parts.add (e.mods.isRightButtonDown() ? "right" : e.mods.isMiddleButtonDown() ? "middle" : "left");
            auto press = parts.joinIntoString ("+") + " " + juce::String (e.getNumberOfClicks());

            // A first click starts the log of a new gesture.
            log (e.getNumberOfClicks() == 1 ? press : getText() + ", " + press);
        }

        // Comes after the second press, so a left double click ends as "left 1, left 2, double".
        void mouseDoubleClick (const juce::MouseEvent&) override    { log (getText() + ", double"); }
        // Overridden to do nothing, which keeps Label's own handling of a release out of the test.
        void mouseUp (const juce::MouseEvent&) override             {}

        void log (const juce::String& text)                         { setText (text, juce::dontSendNotification); }
    };

    struct DragSource  : public juce::Label
    {
        // The window's id in the description shows which window a drop came from: "w1/drag-source"
        // for a window w1.
        explicit DragSource (const juce::String& windowId)
            : juce::Label ({}, "Drag me"), description (windowId + "/drag-source") {}

        void mouseDrag (const juce::MouseEvent&) override
        {
            // mouseDrag arrives again with every move, so a drag is started only when none is
            // active. The empty image lets JUCE draw the component itself, and the final true
            // allows drops on other windows of the program.
            if (auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this); container != nullptr && ! container->isDragAndDropActive())
                container->startDragging (description, this, juce::ScaledImage(), true);
        }

        juce::String description;
    };

    struct DropTarget  : public juce::Label,
                         public juce::DragAndDropTarget
    {
        DropTarget()  : juce::Label ({}, "Nothing dropped") {}

        // Takes any source, including one dragged from another test window.
        bool isInterestedInDragSource (const SourceDetails&) override   { return true; }

        void itemDropped (const SourceDetails& details) override
        {
            setText ("dropped " + details.description.toString(), juce::dontSendNotification);
        }
    };

    /** Shows its button only while the pointer is over it, as toolbars of small controls do. */
    struct HoverPanel  : public juce::Component
    {
        HoverPanel()
        {
            // Added without being made visible, so the button stays hidden until the pointer
            // enters.
            addChildComponent (tagged (&button, "hover-button"));
            button.onClick = [this] { button.setButtonText ("Clicked " + juce::String (++clicks)); };
            // Listening with nested children included also reports the pointer leaving through the
            // button. The panel then receives its own events twice, so the handlers below must
            // stay harmless when repeated.
            addMouseListener (this, true);
        }

        // In a row 24 high the button is 16 high, with an edge of 4 where the pointer is over the
        // panel alone.
        void resized() override     { button.setBounds (getLocalBounds().reduced (4)); }

        void mouseEnter (const juce::MouseEvent&) override  { button.setVisible (true); }

        void mouseExit (const juce::MouseEvent& e) override
        {
            // Moving from the panel onto the button also counts as an exit, yet the pointer is
            // still inside. The position is converted first because the event may come from the
            // button, with its own coordinates.
            button.setVisible (getLocalBounds().contains (e.getEventRelativeTo (this).getPosition()));
        }

        void paint (juce::Graphics& g) override     { g.fillAll (juce::Colours::lightgrey); }

        juce::TextButton button { "Hover button" };
        int clicks = 0;
    };

    /** A panel that the window keeps hidden, with a button inside. */
    struct HiddenPanel  : public juce::Component
    {
        HiddenPanel()
        {
            // The button is itself marked visible, yet does not show while its parent is hidden.
            addAndMakeVisible (tagged (&button, "hidden-child"));
        }

        void resized() override     { button.setBounds (getLocalBounds()); }

        juce::TextButton button { "Hidden child" };
    };
}

GestureTestWindow::GestureTestWindow (const juce::String& windowId, juce::Point<int> position)
{
    getProperties().set ("window-id", windowId);

    auto* combo = new juce::ComboBox();
    combo->addItemList ({ "Alpha", "Beta" }, 1);

    auto* slider = new juce::Slider (juce::Slider::TwoValueHorizontal, juce::Slider::NoTextBox);
    // The range comes first, because the two values are limited to the range in force when they
    // are set.
    slider->setRange (0.0, 100.0);
    slider->setMinAndMaxValues (20.0, 80.0, juce::dontSendNotification);

    auto* hiddenPanel = new HiddenPanel();

    // The order here is the order of the rows from top to bottom.
    for (auto* part : std::initializer_list<juce::Component*> {
             tagged (new MenuTarget(), "menu-target"),
             tagged (combo, "combo"),
             tagged (new ClickCounter(), "click-counter"),
             tagged (new DragSource (windowId), "drag-source"),
             tagged (new DropTarget(), "drop-target"),
             tagged (new HoverPanel(), "hover-panel"),
             tagged (hiddenPanel, "hidden-parent"),
             tagged (slider, "range-slider"),
             tagged (new juce::Slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox), "value-slider") })
    {
        addAndMakeVisible (parts.add (part));
    }

    // Must follow the loop, which makes every part visible.
    hiddenPanel->setVisible (false);

    setOpaque (true);
    // Nine rows of 24 and ten gaps of 8 make 216 + 80 = 296; another part needs both counts
    // raised. Setting the size lays out the parts, so they must exist by now.
    setBounds (juce::Rectangle<int> (400, 24 * 9 + 8 * 10).withPosition (position));
    addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
    setVisible (true);

    // Focused, as the user's window is, since pop-up menus close in an application without focus.
    toFront (true);
}

GestureTestWindow::~GestureTestWindow() = default;

juce::String GestureTestWindow::getWindowId() const
{
    return getProperties()["window-id"].toString();
}

void GestureTestWindow::dragOperationStarted (const juce::DragAndDropTarget::SourceDetails& details)
{
    showDragState (details, "Dragging");
}

// Restores the text that the source started with, whether or not the drag ended in a drop.
void GestureTestWindow::dragOperationEnded (const juce::DragAndDropTarget::SourceDetails& details)
{
    showDragState (details, "Drag me");
}

void GestureTestWindow::showDragState (const juce::DragAndDropTarget::SourceDetails& details, const juce::String& text)
{
    // The source may have been deleted during the drag; the cast then gives null and nothing is
    // changed.
    if (auto* source = dynamic_cast<juce::Label*> (details.sourceComponent.get()))
        source->setText (text, juce::dontSendNotification);
}

void GestureTestWindow::paint (juce::Graphics& g)
{
    // Fills the whole area, as a component declared opaque must.
    g.fillAll (juce::Colours::white);
}

void GestureTestWindow::resized()
{
    // Rows start at y = 8 and follow every 32, so the ninth runs from 264 to 288 and leaves 8
    // below. The hidden panel keeps its row too.
    auto area = getLocalBounds().reduced (8);

    for (auto* part : parts)
    {
        part->setBounds (area.removeFromTop (24));
        area.removeFromTop (8);
    }
}

} // namespace vadozurev::e2e
