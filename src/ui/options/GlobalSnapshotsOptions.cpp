/*
 * Asks two questions through radio buttons, each question backed by one settings key: a text for
 * how new plugins are filtered, and a yes or no for plugins without data in a snapshot. The
 * constructor lights the buttons that match the stored values without notification. A click stores
 * the value that belongs to the reporting button, which relies on the chosen button reporting
 * last. The values go into appSettings, and nothing here asks for an immediate save.
 */
#include "ui/options/GlobalSnapshotsOptions.h"
#include "app/AppGlobals.h"
#include "app/SettingsKeys.h"
#include "ui/options/OptionPageHelpers.h"
#include "ui/shell/DialogHelpers.h"

namespace
{
    // All five buttons share one parent, so the two questions need different ids; with a single
    // id, answering one would clear the answer to the other.
    enum RadioGroups
    {
        newPluginFilterGroup = 1,
        noDataGroup
    };

    // These are the values kept in the settings, not the captions: the button that reads "Same as
    // parent chain" stores "Chain". Changing one would leave settings already stored under it
    // without a match.
    const juce::String unFiltered ("UnFiltered"), filtered ("Filtered"), chain ("Chain");

    // A template because the page is passed on twice, as the parent component and as the button's
    // listener.
    template <typename Page>
    void setUpChoice (Page& page, juce::ToggleButton& button, const juce::String& text, const juce::String& tooltip,
                      int group, juce::Rectangle<int> bounds)
    {
        setUpOptionToggle (page, button, text, tooltip, page);
        button.setRadioGroupId (group, juce::dontSendNotification);
        button.setBounds (bounds);
    }

    void setUpQuestion (juce::Component& page, juce::Label& label, const juce::String& text, float fontHeight,
                        const juce::String& testId)
    {
        label.setText (text, juce::dontSendNotification);
        // The bounds start empty: the heading gets its place right after this call, and the two
        // long questions get theirs in resized().
        setUpDialogLabel (page, label, fontHeight, {});
        label.getProperties().set ("test-id", testId);
    }
}

GlobalSnapshotsOptions::GlobalSnapshotsOptions()
{
    setUpChoice (*this, filterUnFiltered, "Unfiltered", "New plugins will not be filtered in any snapshot",
                 newPluginFilterGroup, { 3, 93, 100, 24 });
    setUpQuestion (*this, globalSnapshotsLabel, "Global Snapshots:", 15.0f, "globalSnapshotsLabel");
    globalSnapshotsLabel.setBounds (0, 0, 150, 24);
    setUpQuestion (*this, newPluginFilterLabel,
                   "When adding a new plugin, how should the plugin be filtered in existing snapshots?", 14.0f,
                   "newPluginFilterLabel");
    setUpChoice (*this, filterFiltered, "Filtered", "New plugins will be filtered in all existing snapshots",
                 newPluginFilterGroup, { 97, 93, 100, 24 });
    setUpChoice (*this, filterChain, "Same as parent chain",
                 "New plugins will have the same filter as parent chain. Plugins outside chains will have no filter",
                 newPluginFilterGroup, { 177, 93, 179, 24 });
    setUpQuestion (*this, noDataLabel,
                   "When recalling a snapshot, plugins that have not been updated in the snapshot should:", 14.0f,
                   "noDataLabel");
    setUpChoice (*this, isoButton, "Be left as is",
                 "When recalling a snapshot, and there is no data for the plugin, don't touch it.",
                 noDataGroup, { 3, 44, 100, 24 });
    setUpChoice (*this, bypassButton, "Be bypassed",
                 "When recalling a snapshot, and there is no data for the plugin, bypass it",
                 noDataGroup, { 120, 44, 128, 24 });

    if (appSettings != nullptr)
    {
        // If the stored text matches none of the three, no filter button is lit, and the text
        // stays as it is until the user picks one.
        const auto state = appSettings->getValue (SettingsKeys::defaultGsFilterState, SettingsDefaults::defaultGsFilterState);

        // Exact comparison: a text in another letter case is no choice the program knows either.
        for (auto [button, text] : { std::pair (&filterUnFiltered, unFiltered), std::pair (&filterFiltered, filtered),
                                     std::pair (&filterChain, chain) })
        {
            if (state == text)
            {
                button->setToggleState (true, juce::dontSendNotification);
                break;
            }
        }

        // One value drives both buttons, so exactly one of them is lit: true lights "Be bypassed",
        // false "Be left as is".
        const auto bypass = appSettings->getBoolValue (SettingsKeys::gsDoBypassWhenNoData, SettingsDefaults::gsDoBypassWhenNoData);
        bypassButton.setToggleState (bypass, juce::dontSendNotification);
        isoButton.setToggleState (! bypass, juce::dontSendNotification);
    }

    // Calls resized(), which gives the two questions their first real bounds.
    setSize (600, 400);
}

GlobalSnapshotsOptions::~GlobalSnapshotsOptions() = default;

// Takes each report as a choice without looking at the toggle state. Going from Filtered to the
// parent chain option first stores "Filtered" again and then "Chain"; in the opposite order the
// old value would win.
void GlobalSnapshotsOptions::buttonClicked (juce::Button* button)
{
    if (appSettings == nullptr)
        return;

    // The button of a group that goes off reports before the chosen one, whose value therefore stays.
    if (button == &filterUnFiltered)    appSettings->setValue (SettingsKeys::defaultGsFilterState, unFiltered);
    else if (button == &filterFiltered) appSettings->setValue (SettingsKeys::defaultGsFilterState, filtered);
    else if (button == &filterChain)    appSettings->setValue (SettingsKeys::defaultGsFilterState, chain);
    else if (button == &isoButton)      appSettings->setValue (SettingsKeys::gsDoBypassWhenNoData, false);
    else if (button == &bypassButton)   appSettings->setValue (SettingsKeys::gsDoBypassWhenNoData, true);
}

// Only the questions follow the page's width, 594 pixels on a page of 600. Each sits 22 pixels
// above its row of buttons, whose places are fixed in the constructor, so the two must be moved
// together.
void GlobalSnapshotsOptions::resized()
{
    newPluginFilterLabel.setBounds (1, 71, getWidth() - 6, 24);
    noDataLabel.setBounds (0, 22, getWidth() - 6, 24);
}
