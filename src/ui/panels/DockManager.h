#pragma once

#include "ui/panels/DockAreaComponent.h"
#include "ui/panels/DockablePanelComponent.h"

/**
    Divides its bounds into three columns: the left dock area, the centre (with an optional top
    component above the centre component) and the right dock area. It owns the two areas and every side
    panel it makes; the centre and top components belong to its owner.
*/
class DockManager  : public juce::Component
{
public:
    DockManager();
    ~DockManager() override;

    /** Makes a panel that owns the content (may be null) and copies the icon (may be null). The panel is
        not docked yet. */
    DockablePanelComponent* createPanel (juce::Component* content, const juce::Drawable* icon, int panelId,
                                         const juce::String& title);

    /** Shows the component in the centre; the previous one is taken out, not deleted. Null empties it. */
    void setCentreComponent (juce::Component*);
    juce::Component* getCentreComponent() const noexcept    { return centreComponent; }

    /** The component above the centre; the caller adds it as a visible child. */
    void setTopComponent (juce::Component* c) noexcept      { topComponent = c; }
    juce::Component* getTopComponent() const noexcept       { return topComponent; }

    DockAreaComponent& getLeftArea() noexcept               { return leftArea; }
    DockAreaComponent& getRightArea() noexcept              { return rightArea; }
    const juce::OwnedArray<DockablePanelComponent>& getPanels() const noexcept  { return panels; }

    void resized() override;

private:
    static int getAreaWidth (const DockAreaComponent&);

    DockAreaComponent leftArea { 0 }, rightArea { 1 };
    juce::Component* centreComponent = nullptr;
    juce::Component* topComponent = nullptr;
    juce::OwnedArray<DockablePanelComponent> panels;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DockManager)
};
