/*
 * Ties each toggle to a settings key through one table, which serves both to show the stored
 * values and to store a click. The constructor prepares the controls, loads the table into them
 * silently, and then works out which dependent toggles are enabled. From there on, the listener
 * callbacks carry each change into appSettings, which may be null. Captions and headings only
 * divide the column that resized() lays out, so the order on screen is decided there and not by
 * the order of the set-up calls.
 */
#include "ui/options/GenericProgramOptions.h"
#include "app/AppGlobals.h"
#include "app/SettingsKeys.h"
#include "ui/options/OptionPageHelpers.h"
#include "ui/shell/DialogHelpers.h"

namespace
{
    // Headings pass false for whiteText and get no colour here, while the captions that belong to
    // a control pass true and are drawn white.
    void setUpLabel (juce::Component& page, juce::Label& label, const juce::String& text, float fontHeight, bool whiteText)
    {
        label.setText (text, juce::dontSendNotification);

        if (whiteText)
            label.setColour (juce::Label::textColourId, juce::Colours::white);

        // The label's own current bounds are handed in, so this asks for no particular place; the
        // column layout in resized() decides where the label ends up.
        setUpDialogLabel (page, label, fontHeight, label.getBounds());
    }
}

GenericProgramOptions::GenericProgramOptions()
{
    setUpOptionToggle (*this, openLastProject, "Open last project on startup",
                       "Re-open the last loaded project when the Velmora starts", *this);
    setUpOptionToggle (*this, abortLastProject, "Don't show any warnings or messages when opening project",
                       "When opening the project suppress all warning messages.", *this);
    setUpOptionToggle (*this, minimizeOnStartUp, "Minimize on startup", "When starting the app it will be minimized", *this);

    // The count runs from 1 to 100, so an average always has at least one tap to work with.
    setUpOptionCounter (*this, tapCountSlider, 1.0, 100.0, 60, *this);
    tapCountSlider.setTooltip ("When using the tempo tap function the tempo is calculated from the average of multiple taps. "
                               "You can set the number of taps to use here");
    tapCountSlider.getProperties().set ("test-id", "tapCountSlider");

    setUpOptionToggle (*this, useAllTapsButton, "Only apply tempo after the set number of taps has been made",
                       "When enabled, the tapped tempo will not be applied to the project until the number of taps set above is made.",
                       *this, false);
    setUpLabel (*this, tapLabel, "Tempo Tap:", 15.0f, true);
    setUpOptionToggle (*this, resetAudioDevice, "Reset the audio device after project load", {}, *this);
    setUpOptionToggle (*this, pluginWindowsToTop, "Plugin windows stay on top", "Make plugin windows stay on top", *this);
    setUpOptionToggle (*this, openPluginWindows, "Open plugin window when adding new plugin",
                       "Open plugin window after adding a plugin to the project", *this);
    setUpOptionToggle (*this, forceSnapshotsBtn, "Force loading of plugin snapshots between plugin types",
                       "Try to load snapshots even if plugins are not exactly the same", *this);
    setUpOptionToggle (*this, snapshotsInChainUiBtn, "Show plugin snapshot names in chains",
                       "Display the name of the current Plugin Snapshot on the plugin in the chain", *this);
    setUpLabel (*this, lblSectionGeneric, "Generic:", 15.0f, false);
    setUpLabel (*this, lblSectionPluginWindow, "Plugin Windows:", 15.0f, false);
    setUpLabel (*this, lblTapTempo, "Number of taps to use when calculating tempo", 12.0f, true);
    setUpLabel (*this, lblThumnails, "Plugin Menu images", 15.0f, false);
    setUpOptionToggle (*this, createThumbnails, "Create plugin images",
                       "When loading the plugin, enable the app to take screenshots to create an image. Note that this might require OS privileges ",
                       *this);
    setUpOptionToggle (*this, shareThumbnails, "Contribute with images to the database",
                       "This will upload images of plugins. If your images meet the criteria, they may be included in the database.",
                       *this);
    setUpOptionToggle (*this, loadAudioDeviceSettingsButton, "Load audio device settings with project ",
                       "When loading a project, change the audio settings to match the ones used when saving the project", *this);
    loadAudioDeviceSettingsButton.getProperties().set ("test-id", "loadAudioDeviceSettingsButton");

    // Hidden for good, but it keeps its place in the column and shows its stored value.
    loadAudioDeviceSettingsButton.setVisible (false);

    // Loading must not notify: a notification would reach buttonClicked(), which stores and saves,
    // so merely opening the page would write settings.
    loadStoredToggles (getStoredToggles(), juce::dontSendNotification);

    // Unlike the other toggles, the audio-device reset shows a missing key as on (the program reads it as
    // off) and stores what it shows when it is on, as its click does: the key is stored as on at the first
    // opening, and project loads reset the device from then on.
    if (resetAudioDevice.getToggleState())
        buttonClicked (&resetAudioDevice);

    // A stored count outside the range shows as its nearest bound and is not written back.
    if (appSettings != nullptr)
        tapCountSlider.setValue (appSettings->getIntValue (SettingsKeys::maxTapCount, SettingsDefaults::maxTapCount),
                                 juce::dontSendNotification);

    // Has to follow the loading, because it reads the toggle states. The silent load triggers no
    // click, so without this call the dependent toggles would keep their initial enabled state
    // until the user clicked something.
    updateDependentToggles();
    // Setting the size calls resized(), so it comes last, when all the children exist and carry
    // their texts.
    setSize (600, 400);
}

GenericProgramOptions::~GenericProgramOptions() = default;

// Each row holds a toggle, its settings key and the value shown while the key is missing. A new
// toggle needs a row here, or it is neither loaded nor stored. The table is built afresh on each
// call and refers to the page's own toggles, since components cannot be copied, so it must not
// outlive the page.
StoredToggles GenericProgramOptions::getStoredToggles()
{
    return {
        { openLastProject,               SettingsKeys::openProjectOnStartup,             SettingsDefaults::openProjectOnStartup },
        { abortLastProject,              SettingsKeys::silentProjectLoad,                SettingsDefaults::silentProjectLoad },
        { minimizeOnStartUp,             SettingsKeys::minimizeOnStartUp,                SettingsDefaults::minimizeOnStartUp },
        { resetAudioDevice,              SettingsKeys::restAudioOnProjectLoad,           true },
        { pluginWindowsToTop,            SettingsKeys::pluginWindowsOnTop,               SettingsDefaults::pluginWindowsOnTop },
        { openPluginWindows,             SettingsKeys::openPluginWindowWhenAddingPlugin, SettingsDefaults::openPluginWindowWhenAddingPlugin },
        { forceSnapshotsBtn,             SettingsKeys::forceSnapshots,                   SettingsDefaults::forceSnapshots },
        { snapshotsInChainUiBtn,         SettingsKeys::showSnapshotNamesInChain,         SettingsDefaults::showSnapshotNamesInChain },
        { useAllTapsButton,              SettingsKeys::useAllTaps,                       SettingsDefaults::useAllTaps },
        { createThumbnails,              SettingsKeys::createPluginThumnails,            SettingsDefaults::createPluginThumnails },
        { shareThumbnails,               SettingsKeys::uploadPluginThumnails,            SettingsDefaults::uploadPluginThumnails },
        { loadAudioDeviceSettingsButton, SettingsKeys::loadAudioDeviceSettings,          SettingsDefaults::loadAudioDeviceSettings },
    };
}

// Needed after every change of a controlling toggle, as nothing else keeps the pairs in step.
// Switching openLastProject off, for example, greys out abortLastProject but leaves its tick and
// its stored key alone, so switching it on again brings back the earlier choice.
void GenericProgramOptions::updateDependentToggles()
{
    // A disabled toggle still shows its state.
    abortLastProject.setEnabled (openLastProject.getToggleState());
    shareThumbnails.setEnabled (createThumbnails.getToggleState());
}

// Serves user clicks and also the constructor, which calls it directly for resetAudioDevice. The
// table is searched by the button's address, so one handler covers all the toggles.
void GenericProgramOptions::buttonClicked (juce::Button* button)
{
    storeClickedToggle (getStoredToggles(), button);
    updateDependentToggles();

    // saveIfNeeded() also returns true when there is nothing to write, so the log only hears of a
    // save that failed. The new value stays in effect in memory either way.
    if (appSettings != nullptr && ! appSettings->saveIfNeeded())
        juce::Logger::writeToLog ("Could not save " + appSettings->getFile().getFullPathName());
}

// Only changes the value in memory and asks for no immediate save, since one drag can call this
// many times. The count goes in as a double and is read back with getIntValue(), which takes the
// whole number: 7.0 comes back as 7.
void GenericProgramOptions::sliderValueChanged (juce::Slider* slider)
{
    if (slider == &tapCountSlider && appSettings != nullptr)
        appSettings->setValue (SettingsKeys::maxTapCount, tapCountSlider.getValue());
}

void GenericProgramOptions::resized()
{
    // Opens a section with a gap of 10 pixels above its heading. The margin values run top, right,
    // bottom, left, and withMargin() replaces the margin an item already has.
    auto spaced = [] (juce::FlexItem item) { return item.withMargin ({ 10.0f, 0.0f, 0.0f, 0.0f }); };
    const juce::FlexItem::Margin sideMargins (0.0f, 8.0f, 0.0f, 8.0f);

    // The list runs from the top of the page to the bottom, so moving a line moves the row. The
    // tap controls are inset by 8 pixels on both sides, and the slider stops growing at 200 pixels
    // wide.
    layOutOptionColumn (*this, {
        spaced (makeOptionRow (lblSectionGeneric)),
        makeOptionRow (openLastProject),
        makeOptionRow (abortLastProject),
        makeOptionRow (minimizeOnStartUp),
        makeOptionRow (resetAudioDevice),
        makeOptionRow (forceSnapshotsBtn),
        makeOptionRow (snapshotsInChainUiBtn),
        makeOptionRow (loadAudioDeviceSettingsButton, 0.5f),
        spaced (makeOptionRow (lblSectionPluginWindow)),
        makeOptionRow (openPluginWindows),
        makeOptionRow (pluginWindowsToTop),
        spaced (makeOptionRow (tapLabel)),
        makeOptionRow (lblTapTempo),
        makeOptionRow (tapCountSlider, 0.5f).withMaxWidth (200.0f).withMargin (sideMargins),
        makeOptionRow (useAllTapsButton, 0.5f).withMargin (sideMargins),
        spaced (makeOptionRow (lblThumnails)),
        makeOptionRow (createThumbnails),
        makeOptionRow (shareThumbnails),
    });
}
