#pragma once

#include "ui/panels/IconViewFloater.h"

class DockAreaComponent;
class DockManager;

/**
    A side panel: a titled frame around one content component, identified by its panel id. It is docked
    in one of the dock manager's two areas (in full view while the area is expanded, as a 55 x 55 icon
    with a popup of its content while it is contracted) or floats as a window of its own. It rolls up to
    its 22-pixel header, hides, resizes, and is dragged by its header to another place or area.

    Made by DockManager::createPanel, which owns it. Its component name and test-id are its title.
*/
class DockablePanelComponent  : public juce::Component,
                                public juce::Button::Listener,
                                public juce::DragAndDropContainer
{
public:
    /** Takes ownership of the content (a plain component named with the title when null); the icon,
        which may be null, is copied. */
    DockablePanelComponent (DockManager& manager, juce::Component* content, const juce::Drawable* icon,
                            int panelId, const juce::String& title);
    ~DockablePanelComponent() override;

    static constexpr int headerHeight = 22;
    static inline const juce::String dragDescriptionPrefix { "DOCKPANEL:" };

    /** Shows a hidden panel or hides a visible one; a docked panel's area lays out again. */
    void toggleVisibility();

    void setRolledUp (bool shouldBeRolledUp);
    void setIconView (bool shouldShowAsIcon);

    /** Puts the panel on the desktop as a window of its own, at its floating bounds, unrolled. */
    void makeFloating();

    int getPanelId() const noexcept                         { return panelId; }
    const juce::String& getTitle() const noexcept           { return title; }
    bool isDocked() const noexcept                          { return docked; }
    bool isRolledUp() const noexcept                        { return rolledUp; }
    bool isIconView() const noexcept                        { return iconView; }
    DockAreaComponent* getArea() const noexcept             { return area; }
    juce::Component* getContent() const noexcept            { return content.get(); }
    IconViewFloater& getFloater() noexcept                  { return floater; }

    int getDockHeight() const noexcept                      { return dockHeight; }
    void setDockHeight (int newHeight) noexcept             { dockHeight = newHeight; }
    juce::Rectangle<int> getFloatingBounds() const noexcept { return floatingBounds; }
    void setFloatingBounds (juce::Rectangle<int> newBounds) noexcept  { floatingBounds = newBounds; }

    /** The smallest size the user can resize the panel to. */
    const juce::ComponentBoundsConstrainer& getSizeLimits() const noexcept  { return constrainer; }

    /** Called by the area that docks the panel. */
    void setDockedIn (DockAreaComponent& newArea);

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

private:
    void toggleFloater();
    void floatAtMouse (juce::Point<int> screenPosition);
    void dockAtMouseIfOverAnArea (juce::Point<int> screenPosition);
    void putOnDesktop();
    void relayoutArea();

    std::unique_ptr<juce::Component> content;
    std::unique_ptr<juce::Drawable> icon;
    const int panelId;
    const juce::String title;
    juce::Rectangle<int> floatingBounds;
    int dockHeight = 0;
    bool docked = false, rolledUp = false, iconView = false;
    bool dragging = false;
    juce::ComponentDragger dragger;
    juce::ComponentBoundsConstrainer constrainer;
    std::unique_ptr<juce::ResizableCornerComponent> resizer;
    IconViewFloater floater;
    juce::DrawableButton rollUpButton { "rollUpButton", juce::DrawableButton::ImageOnButtonBackground };
    juce::DrawableButton closeButton { "CloseButton", juce::DrawableButton::ImageOnButtonBackground };
    DockAreaComponent* area = nullptr;
    DockManager& manager;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DockablePanelComponent)
};
