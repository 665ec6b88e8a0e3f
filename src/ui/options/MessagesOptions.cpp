/*
 * Builds a page of toggles over bool settings and keeps what each toggle stands for in a single
 * list, getStoredToggles(). The constructor sets the toggles up with the page as their listener
 * and then loads their values; the load must come second, since the clicks it sends are handled by
 * buttonClicked(). A click, from the user or from that load, looks its button up in the same list
 * and stores the state under the matching key.
 */
#include "ui/options/MessagesOptions.h"
#include "app/AppGlobals.h"
#include "app/SettingsKeys.h"
#include "ui/options/OptionPageHelpers.h"
#include "ui/shell/DialogHelpers.h"

MessagesOptions::MessagesOptions()
{
    setUpOptionToggle (*this, confirmPlugSnapUpdate, "Confirm update of plugin snapshots",
                       "Ask for confirmation before updating plugin snapshots", *this);
    setUpOptionToggle (*this, promtSaveCheck, "Show Save Project dialog when closing project",
                       "Ask to save the current project before closing it.", *this);
    setUpOptionToggle (*this, confirmPluginReplacement, "Confirm replacement of plugin",
                       "Ask for confirmation before replacing plugins", *this);
    setUpOptionToggle (*this, showToolTips, "Show Tool Tips", "Un-skip this to get rid of tips like these", *this);
    setUpOptionToggle (*this, warnOnExit, "Warn on application exit", "Show a confirmation dialog before exiting.", *this);

    messagesLabel.setText ("Messages:", juce::dontSendNotification);
    setUpDialogLabel (*this, messagesLabel, 15.0f, {});
    messagesLabel.getProperties().set ("test-id", "messagesLabel");

    // A toggle shown on reports a click, which stores its value: the keys that are on are in the file
    // from the first opening.
    loadStoredToggles (getStoredToggles(), juce::sendNotificationSync);

    setSize (600, 400);
}

MessagesOptions::~MessagesOptions() = default;

// The entries refer to this page's own buttons, so a list must not outlive the page. A toggle left
// out here would neither load nor store, because its clicks find no entry.
StoredToggles MessagesOptions::getStoredToggles()
{
    return {
        // Shown off when missing, although snapshot updates ask while the key stays missing.
        { confirmPlugSnapUpdate,    SettingsKeys::pluginSnapshotConfirm,    false },
        { promtSaveCheck,           SettingsKeys::showSaveDialogOnClose,    SettingsDefaults::showSaveDialogOnClose },
        { confirmPluginReplacement, SettingsKeys::pluginReplacementConfirm, SettingsDefaults::pluginReplacementConfirm },
        { showToolTips,             SettingsKeys::enableToolTips,           SettingsDefaults::enableToolTips },
        { warnOnExit,               SettingsKeys::warnOnClose,              SettingsDefaults::warnOnClose },
    };
}

void MessagesOptions::buttonClicked (juce::Button* button)
{
    storeClickedToggle (getStoredToggles(), button);
}

void MessagesOptions::resized()
{
    // The rows follow this order on screen, not that of getStoredToggles(). At 400 pixels high
    // each reaches its 24-pixel limit: 6 * 24 + 16 of margin is 160.
    layOutOptionColumn (*this, {
        makeOptionRow (messagesLabel).withMargin ({ 8.0f, 0.0f, 8.0f, 0.0f }),
        makeOptionRow (confirmPlugSnapUpdate),
        makeOptionRow (promtSaveCheck),
        makeOptionRow (warnOnExit),
        makeOptionRow (confirmPluginReplacement),
        makeOptionRow (showToolTips),
    });
}
