/*
 * Moves a panel between three forms: full view in a dock area, icon with a popup, and floating
 * window. The flags docked, rolledUp and iconView decide which branch the mouse, paint and layout
 * code takes; the content is a child of the panel or, in icon view, of the floater. dockHeight
 * holds the height to return to in an area, floatingBounds the window's place and the popup's
 * size. Because a size change runs resized() at once, and that may store dockHeight, the flags are
 * set before the size.
 */
#include "ui/panels/DockablePanelComponent.h"
#include "ui/panels/DockAreaComponent.h"
#include "ui/panels/DockImages.h"
#include "ui/panels/DockManager.h"
#include "ui/look/MakeToolWindow.h"

namespace
{
    // In pixels. A docked panel moved by 10 stays where it is; at 11 the drag starts.
    constexpr int dragThreshold = 10;

    // With an "on" image the button shows its toggle state; without one, the normal image doubles
    // as the mouse-over image. The button keeps copies, so the local drawables may be freed on
    // return.
    void setButtonImages (juce::DrawableButton& button, const juce::String& normal, const juce::String& on)
    {
        auto normalImage = DockImages::create (normal);
        auto onImage = on.isNotEmpty() ? DockImages::create (on) : nullptr;
        auto overImage = on.isEmpty() ? DockImages::create (normal) : nullptr;
        button.setImages (normalImage.get(), overImage.get(), nullptr, nullptr, onImage.get());
    }
}

// The stand-by content is named from the parameter, not from the title member, because content is
// declared first and so initialised before title.
DockablePanelComponent::DockablePanelComponent (DockManager& owner, juce::Component* contentToOwn,
                                                const juce::Drawable* iconToCopy, int id, const juce::String& panelTitle)
    : content (contentToOwn != nullptr ? contentToOwn : new juce::Component (panelTitle)),
      panelId (id), title (panelTitle), manager (owner)
{
    setName (title);
    getProperties().set ("test-id", title);
    floater.getProperties().set ("window-id", title + " popup");
    setOpaque (true);

    constrainer.setMinimumSize (150, 60);
    resizer = std::make_unique<juce::ResizableCornerComponent> (this, &constrainer);

    if (iconToCopy != nullptr)
        icon = iconToCopy->createCopy();

    addAndMakeVisible (*content);
    addAndMakeVisible (*resizer);

    addAndMakeVisible (rollUpButton);
    rollUpButton.addListener (this);
    setButtonImages (rollUpButton, "DockPanelDown.svg", "DockPanelRolledUp.svg");
    rollUpButton.setColour (juce::DrawableButton::backgroundOnColourId, juce::Colours::transparentBlack);

    addAndMakeVisible (closeButton);
    closeButton.addListener (this);
    setButtonImages (closeButton, "XWhite", {});

    // Content of 200 x 300 gives a panel of 200 x 322. This calls resized(), which uses both
    // content and resizer, so they must exist by now.
    setSize (content->getWidth(), content->getHeight() + headerHeight);
    floatingBounds = getLocalBounds();
    dockHeight = getHeight();

    resizer->toFront (false);
}

DockablePanelComponent::~DockablePanelComponent()
{
    // The content may sit in the floater; it goes back to the panel, whose member deletes it last.
    floater.setContent (nullptr);
}

//==============================================================================
void DockablePanelComponent::toggleVisibility()
{
    setVisible (! isVisible());
    relayoutArea();
}

void DockablePanelComponent::relayoutArea()
{
    if (docked && area != nullptr)
        area->layoutPanels();
}

void DockablePanelComponent::setRolledUp (bool shouldBeRolledUp)
{
    if (shouldBeRolledUp == rolledUp)
        return;

    if (shouldBeRolledUp)
    {
        content->setVisible (false);
        dockHeight = getHeight();
        resizer->setVisible (false);
        // Set before the size changes; otherwise resized() would take the 22-pixel header as the
        // docked height and lose the value saved above.
        rolledUp = true;
        setSize (getWidth(), headerHeight);
    }
    else
    {
        rolledUp = false;
        content->setVisible (true);
        resizer->setVisible (! iconView);
        setSize (getWidth(), docked ? dockHeight : floatingBounds.getHeight());
    }

    // Keeps the arrow in step when the call did not come from the button. A notification would
    // reach buttonClicked() and toggle the panel back.
    rollUpButton.setToggleState (rolledUp, juce::dontSendNotification);
}

void DockablePanelComponent::setIconView (bool shouldShowAsIcon)
{
    if (shouldShowAsIcon == iconView)
        return;

    if (shouldShowAsIcon)
    {
        // A rolled-up panel is only 22 high, and setRolledUp() has already saved its full height.
        if (! rolledUp)
            dockHeight = getHeight();

        iconView = true;
        floater.setContent (content.get());
        // Rolling up hides the content, but the popup must show it even then.
        content->setVisible (true);
        floater.addAndMakeVisible (*content);
        floater.setSize (floatingBounds.getWidth(), floatingBounds.getHeight());
        floater.resized();
        floater.addToDesktop (juce::ComponentPeer::windowIsTemporary);
        makeToolWindow (floater);
        floater.setVisible (false);
        rollUpButton.setVisible (false);
        resizer->setVisible (false);
    }
    else
    {
        iconView = false;
        floater.setContent (nullptr);
        floater.resized();
        floater.removeFromDesktop();
        floater.setVisible (false);
        content->setVisible (! rolledUp);
        // Adds the content without changing its visibility, so that of a rolled-up panel stays
        // hidden; toBack() then puts it beneath the buttons.
        addChildComponent (*content);
        content->toBack();
        resizer->setVisible (! rolledUp);
        rollUpButton.setVisible (true);
        setSize (getWidth(), rolledUp ? headerHeight : dockHeight);
        resizer->toFront (false);
    }

    // The size may be unchanged, yet the content's parent and the close button's place depend on
    // the view.
    resized();
    repaint();
}

void DockablePanelComponent::setDockedIn (DockAreaComponent& newArea)
{
    docked = true;
    area = &newArea;
    setAlwaysOnTop (false);
}

void DockablePanelComponent::makeFloating()
{
    // Cleared first, so that the size changes below do not overwrite dockHeight with the floating
    // height.
    docked = false;
    setIconView (false);

    if (rolledUp)
    {
        rolledUp = false;
        content->setVisible (true);
        resizer->setVisible (true);
        setSize (getWidth(), floatingBounds.getHeight());
        rollUpButton.setToggleState (false, juce::dontSendNotification);
    }

    if (! isOnDesktop())
    {
        if (auto* parent = getParentComponent())
            parent->removeChildComponent (this);

        addToDesktop (juce::ComponentPeer::windowIsTemporary);
        makeToolWindow (*this);
    }

    // Comes after addToDesktop(), so the bounds are taken as screen coordinates rather than
    // relative to a parent.
    setBounds (floatingBounds);
    area = nullptr;
}

void DockablePanelComponent::putOnDesktop()
{
    setVisible (true);
    makeFloating();
}

//==============================================================================
void DockablePanelComponent::mouseDown (const juce::MouseEvent& e)
{
    if (! docked)
    {
        dragger.startDraggingComponent (this, e);
        return;
    }

    if (iconView && ! dragging)
        toggleFloater();
}

void DockablePanelComponent::toggleFloater()
{
    if (floater.isVisible())
    {
        floater.setVisible (false);
    }
    else
    {
        floater.setVisible (true);
        floater.toFront (false);
        floater.resized();

        const auto onScreen = getScreenPosition();
        // The popup opens towards the centre. For an icon at screen x = 1800 and a popup 200 wide,
        // it starts at 1855 in the left area and at 1600 in the right one.
        const auto onLeft = area == nullptr || area->getSide() == 0;
        floater.setTopLeftPosition (onLeft ? onScreen.x + DockAreaComponent::contractedWidth
                                           : onScreen.x - floatingBounds.getWidth(),
                                    onScreen.y);

        if (area != nullptr)
        {
            // Opening one popup closes the others in the same area; the repaint updates their
            // icons, whose shading depends on the popup.
            for (auto* other : area->getPanels())
            {
                if (other != this && other->isDocked() && other->isIconView())
                {
                    other->getFloater().setVisible (false);
                    other->repaint();
                }
            }
        }
    }

    repaint();
}

void DockablePanelComponent::mouseDrag (const juce::MouseEvent& e)
{
    if (! docked)
    {
        dragger.dragComponent (this, e, nullptr);
        return;
    }

    if (juce::roundToInt (e.getDistanceFromDragStart()) <= dragThreshold)
        return;

    if (auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this))
    {
        dragging = true;
        // The empty image makes JUCE drag a snapshot of the panel, and the last argument lets that
        // image leave the window.
        container->startDragging (dragDescriptionPrefix + title, this, juce::ScaledImage(), true);
    }
}

void DockablePanelComponent::mouseUp (const juce::MouseEvent& e)
{
    const auto mouse = e.getScreenPosition();

    if (! docked)
    {
        dockAtMouseIfOverAnArea (mouse);
        return;
    }

    if (! dragging)
        return;

    dragging = false;
    floatAtMouse (mouse);
}

void DockablePanelComponent::floatAtMouse (juce::Point<int> mouse)
{
    // Released over an area, the drop has docked or re-ordered the panel already.
    for (auto* a : { &manager.getLeftArea(), &manager.getRightArea() })
        if (a->getScreenBounds().contains (mouse))
            return;

    if (area != nullptr)
        area->undockPanel (this);
    else
        putOnDesktop();
}

void DockablePanelComponent::dockAtMouseIfOverAnArea (juce::Point<int> mouse)
{
    // Finds the deepest visible child at the mouse. The floating panel itself is on the desktop,
    // not in the manager, so it does not get in the way.
    auto* under = manager.getComponentAt (manager.getLocalPoint (nullptr, mouse));

    // Only the area itself counts: its top strip, or the part below its panels.
    for (auto* target : { &manager.getLeftArea(), &manager.getRightArea() })
    {
        if (under != target)
            continue;

        if (! target->getPanels().contains (this))
            target->addPanel (this);

        // addPanel() only appends, so this step moves the panel to the drop point; the layout
        // follows because movePanel() leaves it to the caller.
        target->movePanel (this, target->getLocalPoint (nullptr, mouse));
        target->resized();
        target->repaint();
        return;
    }
}

//==============================================================================
void DockablePanelComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff3e3e3e));

    if (iconView)
    {
        const auto floaterShown = floater.isVisible();

        if (icon != nullptr)
            icon->drawWithin (g, getLocalBounds().reduced (6).toFloat(), juce::RectanglePlacement::centred,
                              floaterShown ? 1.0f : 0.9f);

        // While the popup is hidden, the icon is dimmed by a white veil of 0x33 / 255, or 20
        // percent.
        if (! floaterShown)
        {
            g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x33));
            g.fillRect (1, 1, getWidth() - 1, getHeight() - 1);
        }

        return;
    }

    const juce::Rectangle<int> header (0, 0, getWidth(), headerHeight);
    g.setColour (juce::Colour (0xff323232));
    g.fillRect (header);

    g.setColour (juce::Colours::black);
    g.drawRect (header, 1);
    g.drawRect (getLocalBounds(), 1);

    g.setColour (juce::Colours::white);
    g.setFont (16.0f);
    g.drawText (title, 30, 0, getWidth() - 30, headerHeight, juce::Justification::centredLeft, true);
}

void DockablePanelComponent::resized()
{
    if (content->getParentComponent() == this)
        content->setBounds (0, headerHeight, getWidth(), getHeight() - headerHeight);

    if (iconView)
        closeButton.setBounds (juce::roundToInt (getWidth() - 13.2), 1, 13, 13);
    else
        closeButton.setBounds (getWidth() - 15, 4, 15, 15);

    resizer->setBounds (getWidth() - 11, getHeight() - 11, 10, 10);
    rollUpButton.setBounds (3, 1, 20, 20);

    // Only the full docked view counts, so a resize by the user is remembered but header and icon
    // heights are not.
    if (docked && ! rolledUp && ! iconView)
        dockHeight = getHeight();
}

void DockablePanelComponent::buttonClicked (juce::Button* button)
{
    if (button == &rollUpButton)
    {
        setRolledUp (! rolledUp);
    }
    else if (button == &closeButton)
    {
        // Closing only hides the panel: it keeps its area and its owner, and toggleVisibility()
        // brings it back.
        setVisible (false);
        relayoutArea();
    }
}
