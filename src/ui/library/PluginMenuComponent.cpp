#include "ui/library/PluginMenuComponent.h"

#include "app/AppGlobals.h"
#include "app/DataModule.h"
#include "app/SettingsKeys.h"
#include "processors/PluginTypeManager.h"
#include "ui/library/PluginListTree.h"
#include "ui/library/RecentPluginsComp.h"
#include "ui/look/ThemeColours.h"

namespace
{
    const juce::Identifier testIdProperty ("test-id");
    const juce::Identifier windowIdProperty ("window-id");
    const juce::String menuTestId ("PluginMenu");

    const juce::Colour labelText (0xffe1e1e1);

    constexpr int defaultViewPosition = 1;      // Thumbnails
    constexpr int defaultSortPosition = 3;      // Vendor

    /** The tree's sort order for each position of the sort selector: Folder, Name, Category, Vendor. */
    constexpr int sortOrderForPosition[] = { PluginListTree::byFolder, PluginListTree::byName,
                                             PluginListTree::byCategory, PluginListTree::byVendor };

    int readSetting (const juce::String& key, int fallback)
    {
        return appSettings != nullptr ? appSettings->getIntValue (key, fallback) : fallback;
    }

    void writeSetting (const juce::String& key, int value)
    {
        if (appSettings != nullptr)
            appSettings->setValue (key, value);
    }

    std::unique_ptr<juce::Label> makeLabel (const juce::String& name, const juce::String& text)
    {
        auto label = std::make_unique<juce::Label> (name, text);
        label->setFont (15.0f);
        label->setJustificationType (juce::Justification::centredRight);
        label->setColour (juce::Label::textColourId, labelText);
        return label;
    }

    std::unique_ptr<juce::ComboBox> makeSelector (const juce::String& testId, const juce::String& tooltip,
                                                  const juce::StringArray& items)
    {
        // Both selectors carry the same component name; the test-ids tell them apart.
        auto combo = std::make_unique<juce::ComboBox> ("sortCombo");
        combo->getProperties().set (testIdProperty, testId);
        combo->setTooltip (tooltip);
        combo->addItemList (items, 1);
        return combo;
    }
}

//==============================================================================
/** One opening of the menu: the call-out box and the opener's callback. The modal manager owns it and
    deletes it once the box has closed. */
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

    /** Deleted without its modal state finishing when the modal manager goes first (the program's end):
        the menu then keeps neither the box nor the opener's callback. */
    ~Box() override
    {
        if (owner != nullptr && owner->openBox == this)
        {
            owner->openBox = nullptr;
            owner->chosenCallback = nullptr;
        }
    }

    void choose (const juce::PluginDescription& type)       { chosen = type; }
    void closeWithoutChoice()                               { chosen.reset(); callOut.exitModalState (0); }

    void modalStateFinished (int) override
    {
        // The menu keeps no opener's callback beyond its opening: what the callback holds (a data
        // module, a chain) is released with this box.
        PluginMenuComponent::Callback released;

        if (owner != nullptr && owner->openBox == this)
        {
            owner->openBox = nullptr;
            released = std::move (owner->chosenCallback);
        }

        // Called from the modal manager's own update. Menus are asynchronous: what the choice starts
        // (plug-ins, message boxes such as "Error loading plugin", message loops) runs from a message of
        // its own once the box has gone, never inside the closing box's modal state.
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

    // A data module built later (tests build several) brings its own type manager.
    if (instance->partsTypeManager != &typeManager)
    {
        instance->releaseParts();
        instance->buildParts (typeManager);
    }

    return *instance;
}

void PluginMenuComponent::typeManagerDeleted (PluginTypeManager& typeManager)
{
    if (instance != nullptr && instance->partsTypeManager == &typeManager)
        instance->releaseParts();
}

PluginMenuComponent::PluginMenuComponent()
{
    getProperties().set (testIdProperty, menuTestId);
    DataModule::setTypeManagerWatcher ([] (PluginTypeManager& typeManager) { typeManagerDeleted (typeManager); });
}

PluginMenuComponent::~PluginMenuComponent()
{
    DataModule::setTypeManagerWatcher (nullptr);
    releaseParts();
    instance = nullptr;
}

void PluginMenuComponent::buildParts (PluginTypeManager& typeManager)
{
    jassert (partsTypeManager == nullptr);
    partsTypeManager = &typeManager;

    tree = std::make_unique<PluginListTree> (typeManager);
    tree->setName ("pluginList");
    tree->getProperties().set (testIdProperty, "pluginList");
    addAndMakeVisible (*tree);

    searchField = std::make_unique<juce::TextEditor> ("searchField");
    searchField->getProperties().set (testIdProperty, "searchField");
    searchField->setTextToShowWhenEmpty ("Search", themeDimText);
    searchField->setColour (juce::TextEditor::textColourId, themeText);
    searchField->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xff636363));
    searchField->setColour (juce::TextEditor::highlightColourId, juce::Colour (0x409d9dc6));
    searchField->setColour (juce::CaretComponent::caretColourId, juce::Colour (0xffd5d5d5));
    searchField->setSelectAllWhenFocused (true);
    // Return and Escape go on to the call-out box, which closes on Escape.
    searchField->setEscapeAndReturnKeysConsumed (false);
    searchField->setBounds (1, 2, 150, 20);
    searchField->setExplicitFocusOrder (1);
    searchField->addListener (tree.get());
    addAndMakeVisible (*searchField);

    sortLabel = makeLabel ("sortLabel", "Sort by:");
    addAndMakeVisible (*sortLabel);

    recentStrip = std::make_unique<RecentPluginsComp> (typeManager);
    recentStrip->getGrid().addListener (tree.get());
    addAndMakeVisible (*recentStrip);

    sortCombo = makeSelector ("sortCombo", "Sort plugins", { "Folder", "Name", "Category", "Vendor" });
    sortCombo->setExplicitFocusOrder (2);
    sortCombo->addListener (this);
    addAndMakeVisible (*sortCombo);

    showLabel = makeLabel ("showLabel", "Show as:");
    addAndMakeVisible (*showLabel);

    viewCombo = makeSelector ("viewCombo", "How to display the list of plugins", { "Text", "Thumbnails" });
    viewCombo->setExplicitFocusOrder (1);
    viewCombo->addListener (this);
    addAndMakeVisible (*viewCombo);

    setSize (menuSize, menuSize);
    resized();
    recentStrip->refresh();

    // Applied from the message loop, the view first: a stored position that is no item selects
    // nothing and leaves the list as built (by folder, as text).
    viewCombo->setSelectedItemIndex (readSetting (SettingsKeys::pluginMenuViewType, defaultViewPosition), juce::sendNotificationAsync);
    sortCombo->setSelectedItemIndex (readSetting (SettingsKeys::pluginMenuSortType, defaultSortPosition), juce::sendNotificationAsync);
}

void PluginMenuComponent::releaseParts()
{
    if (openBox != nullptr)
        openBox->closeWithoutChoice();

    removeAllChildren();

    if (searchField != nullptr)
        searchField->removeListener (tree.get());

    viewCombo.reset();
    showLabel.reset();
    sortCombo.reset();
    recentStrip.reset();
    sortLabel.reset();
    searchField.reset();
    tree.reset();
    chosenCallback = nullptr;
    partsTypeManager = nullptr;
}

//==============================================================================
void PluginMenuComponent::showMenu (juce::Rectangle<int> screenArea, Callback callback)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (openBox != nullptr)
        openBox->closeWithoutChoice();

    // Released first: the last reference to a data module may go with it, and its parts with that.
    chosenCallback = nullptr;

    if (tree == nullptr)
        return;

    chosenCallback = std::move (callback);

    // The tree reports the first choice of this opening to this opening's box, which calls the
    // opener back once it has closed.
    tree->chosen = false;
    tree->chosenCallback = [this] (juce::PluginDescription type)
    {
        if (openBox != nullptr)
            openBox->choose (type);
    };

    recentStrip->refresh();
    setVisible (true);

    openBox = new Box (*this, screenArea, chosenCallback);
    searchField->grabKeyboardFocus();
}

//==============================================================================
void PluginMenuComponent::paint (juce::Graphics& g)
{
    g.fillAll (themePanelBackground);
}

void PluginMenuComponent::resized()
{
    if (tree == nullptr)
        return;

    const auto w = getWidth(), h = getHeight();
    const auto treeWidth = juce::roundToInt (w * 0.8112);
    const auto recentWidth = juce::roundToInt (w * 0.1888);

    showLabel->setBounds (w - 360, 1, 81, 24);
    viewCombo->setBounds (w - 272, 1, 100, 22);
    sortLabel->setBounds (w - 190, 0, 81, 24);
    sortCombo->setBounds (w - 102, 1, 100, 22);
    tree->setBounds (0, 26, treeWidth, h - 27);
    recentStrip->setBounds (w - recentWidth, 26, recentWidth, h - 26);
}

void PluginMenuComponent::comboBoxChanged (juce::ComboBox* combo)
{
    if (tree == nullptr)
        return;

    const auto position = combo->getSelectedItemIndex();

    if (combo == sortCombo.get())
    {
        if (juce::isPositiveAndBelow (position, (int) std::size (sortOrderForPosition)))
        {
            tree->sortOrder = sortOrderForPosition[position];
            tree->rebuildList ({});
        }

        writeSetting (SettingsKeys::pluginMenuSortType, position);
    }
    else if (combo == viewCombo.get())
    {
        tree->thumbnailMode = position != 0;
        tree->rebuildList ({});
        writeSetting (SettingsKeys::pluginMenuViewType, position);
    }
}
