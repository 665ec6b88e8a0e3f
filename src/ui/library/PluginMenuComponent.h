#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <optional>

class PluginListTree;
class PluginTypeManager;
class RecentPluginsComp;

/**
    The program's one plug-in chooser, 600 x 600 in a call-out box: a search field, a "Show as:"
    selector (text rows or thumbnails), a "Sort by:" selector (folder, name, category, vendor), the list
    of known types that are not hidden and a "Recent:" strip of the most recently created types.

    Built on first use and kept for the rest of the run. Between openings it keeps its search text,
    view, order and the list built from them; the selectors' positions are stored in the settings.
    Message thread only.
*/
class PluginMenuComponent  : public juce::Component,
                             public juce::ComponentListener,
                             public juce::ComboBox::Listener,
                             private juce::DeletedAtShutdown
{
public:
    using Callback = std::function<void (juce::PluginDescription)>;

    /** The chooser, built with the type manager on the first call. Its parts (which watch the type
        manager) are built again when a call brings another type manager, as a later data module does. */
    static PluginMenuComponent& getInstance (PluginTypeManager& typeManager);

    /** Called (through the data module's type-manager watcher) before a type manager is deleted: an
        open box closes without a choice and the menu's parts, which watch that type manager, are deleted. */
    static void typeManagerDeleted (PluginTypeManager& typeManager);

    /** Shows the chooser in a call-out box pointing at the area (screen coordinates). The first choice
        of an opening closes the box and then reaches the callback once, from the message loop; a box
        closed without a choice calls nothing. An open box is closed first, without a choice.
    */
    void showMenu (juce::Rectangle<int> screenArea, Callback callback);

    static constexpr int menuSize = 600;

    //==============================================================================
    PluginListTree* getTree() const noexcept                { return tree.get(); }
    juce::TextEditor* getSearchField() const noexcept       { return searchField.get(); }
    juce::ComboBox* getSortSelector() const noexcept        { return sortCombo.get(); }
    juce::ComboBox* getViewSelector() const noexcept        { return viewCombo.get(); }
    RecentPluginsComp* getRecentStrip() const noexcept      { return recentStrip.get(); }

    void paint (juce::Graphics&) override;
    void resized() override;
    void comboBoxChanged (juce::ComboBox*) override;

private:
    class Box;

    PluginMenuComponent();
    ~PluginMenuComponent() override;

    void buildParts (PluginTypeManager&);
    void releaseParts();

    static inline PluginMenuComponent* instance = nullptr;

    PluginTypeManager* partsTypeManager = nullptr;
    Box* openBox = nullptr;

    Callback chosenCallback;
    std::unique_ptr<PluginListTree> tree;
    std::unique_ptr<juce::TextEditor> searchField;
    std::unique_ptr<juce::Label> sortLabel;
    std::unique_ptr<RecentPluginsComp> recentStrip;
    std::unique_ptr<juce::ComboBox> sortCombo;
    std::unique_ptr<juce::Label> showLabel;
    std::unique_ptr<juce::ComboBox> viewCombo;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginMenuComponent)
};
