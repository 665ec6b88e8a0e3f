#include "ui/library/PluginMenuComponent.h"

#include "processors/PluginTypeManager.h"
#include "ui/look/PaintListBoxRow.h"
#include "ui/look/ThemeColours.h"

namespace
{
    constexpr int menuWidth = 360;
    constexpr int rowHeight = 22;
    constexpr int rowIndent = 6;
    constexpr int maxVisibleRows = 24;

    const juce::Identifier testIdProperty ("test-id");
    const juce::Identifier windowIdProperty ("window-id");
    const juce::String menuTestId ("PluginMenu");
}

//==============================================================================
/** One plug-in of the list; a click chooses it. A button, so that keys and test drivers click it too. */
class PluginMenuComponent::Row  : public juce::Button
{
public:
    Row (PluginMenuComponent& o, const juce::PluginDescription& t, bool recent)
        : juce::Button (t.name), owner (o), type (t)
    {
        setButtonText (t.name + " (" + t.pluginFormatName + ")");
        getProperties().set (testIdProperty, getRowTestId (t, recent));
    }

    void paintButton (juce::Graphics& g, bool isHighlighted, bool) override
    {
        paintListBoxRow (getButtonText(), g, getWidth(), getHeight(), isHighlighted,
                         juce::Colours::transparentBlack, juce::Colours::transparentBlack, rowIndent);
    }

    void clicked() override
    {
        owner.choose (type);
    }

private:
    PluginMenuComponent& owner;
    const juce::PluginDescription type;
};

//==============================================================================
/** The call-out box showing the menu, with the callback of the showMenu call that opened it. The modal
    manager owns it and deletes it once the box has closed. */
class PluginMenuComponent::Box  : public juce::ModalComponentManager::Callback
{
public:
    Box (PluginMenuComponent& menu, juce::Rectangle<int> screenArea, PluginMenuComponent::Callback c)
        : owner (&menu), callback (std::move (c)), callOut (menu, screenArea, nullptr)
    {
        callOut.getProperties().set (windowIdProperty, menuTestId);
        callOut.setVisible (true);
        callOut.enterModalState (true, this);
    }

    void close (std::optional<juce::PluginDescription> choice)
    {
        chosen = std::move (choice);
        callOut.dismiss();
    }

    void modalStateFinished (int) override
    {
        if (owner != nullptr && owner->openBox == this)
            owner->openBox = nullptr;

        // Called from the modal manager's own update: what the choice starts (plug-ins, message boxes,
        // message loops) runs from a message of its own.
        if (chosen.has_value() && callback != nullptr)
            juce::MessageManager::callAsync ([c = std::move (callback), type = *chosen] { c (type); });
    }

private:
    juce::Component::SafePointer<PluginMenuComponent> owner;
    PluginMenuComponent::Callback callback;
    std::optional<juce::PluginDescription> chosen;
    juce::CallOutBox callOut;
};

//==============================================================================
PluginMenuComponent& PluginMenuComponent::getInstance (PluginTypeManager& typeManager)
{
    if (instance == nullptr)
        instance = new PluginMenuComponent();

    instance->typeManager = &typeManager;
    return *instance;
}

PluginMenuComponent::PluginMenuComponent()
{
    getProperties().set (testIdProperty, menuTestId);
    viewport.setViewedComponent (&rowHolder, false);
    viewport.setScrollBarsShown (true, false);
    addAndMakeVisible (viewport);
}

PluginMenuComponent::~PluginMenuComponent()
{
    instance = nullptr;
}

juce::String PluginMenuComponent::getRowTestId (const juce::PluginDescription& type, bool recent)
{
    return (recent ? "recent:" : "plugin:") + type.pluginFormatName + ":" + type.name;
}

void PluginMenuComponent::showMenu (juce::Rectangle<int> screenArea, Callback callback)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (openBox != nullptr)
        openBox->close (std::nullopt);

    refreshRows();
    openBox = new Box (*this, screenArea, std::move (callback));
}

void PluginMenuComponent::choose (const juce::PluginDescription& type)
{
    if (openBox != nullptr)
        openBox->close (type);
}

//==============================================================================
void PluginMenuComponent::refreshRows()
{
    jassert (typeManager != nullptr);

    rows.clear();
    auto& known = typeManager->getKnownPlugins();

    juce::Array<juce::PluginDescription> recent;

    for (const auto& id : typeManager->getRecentPlugins())
        if (auto type = known.getTypeForIdentifierString (id))
            recent.add (*type);

    if (! recent.isEmpty())
    {
        addHeading ("Recent");

        for (const auto& type : recent)
            append (std::make_unique<Row> (*this, type, true));
    }

    auto types = known.getTypes();
    types.removeIf ([this] (const juce::PluginDescription& type) { return typeManager->isPluginHidden (type); });

    std::sort (types.begin(), types.end(), [] (const juce::PluginDescription& a, const juce::PluginDescription& b)
    {
        const auto byName = a.name.compareIgnoreCase (b.name);
        return byName != 0 ? byName < 0 : a.pluginFormatName < b.pluginFormatName;
    });

    addHeading ("Plugins");

    for (const auto& type : types)
        append (std::make_unique<Row> (*this, type, false));

    rowHolder.setSize (menuWidth, rows.size() * rowHeight);
    setSize (menuWidth + viewport.getScrollBarThickness(), juce::jmin (rows.size(), maxVisibleRows) * rowHeight);
}

void PluginMenuComponent::addHeading (const juce::String& text)
{
    auto heading = std::make_unique<juce::Label> (text, text);
    heading->setColour (juce::Label::textColourId, themeDimText);
    append (std::move (heading));
}

void PluginMenuComponent::append (std::unique_ptr<juce::Component> row)
{
    row->setBounds (0, rows.size() * rowHeight, menuWidth, rowHeight);
    rowHolder.addAndMakeVisible (rows.add (row.release()));
}

void PluginMenuComponent::resized()
{
    viewport.setBounds (getLocalBounds());
}
