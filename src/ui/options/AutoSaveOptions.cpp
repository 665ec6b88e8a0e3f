#include "ui/options/AutoSaveOptions.h"
#include "app/AppGlobals.h"
#include "app/AutoSave.h"
#include "app/DataModule.h"
#include "app/ProjectManager.h"
#include "app/SettingsKeys.h"
#include "ui/options/OptionPageHelpers.h"
#include "ui/shell/DialogHelpers.h"

AutoSaveOptions::AutoSaveOptions (DataModule* dm)
    : dataModule (dm)
{
    jassert (dataModule != nullptr);

    setUpOptionCounter (*this, sliderInterval, 1.0, 60.0, 80, *this);
    sliderInterval.setBounds (8, 50, 150, 24);

    lblInterval.setText ("Save interval (Minutes)", juce::dontSendNotification);
    setUpDialogLabel (*this, lblInterval, 15.0f, {});

    setUpOptionCounter (*this, sliderCopyCount, 1.0, 10.0, 80, *this);
    sliderCopyCount.setBounds (8, 106, 150, 24);

    lblCopies.setText ("Number of copies", juce::dontSendNotification);
    setUpDialogLabel (*this, lblCopies, 15.0f, {});

    setUpOptionToggle (*this, autoSaveButton, "Enable Auto Save", {}, *this, false);
    autoSaveButton.setBounds (3, 0, 158, 24);

    // A missing key shows 2 minutes and 1 copy, while the backups run with their own defaults until a
    // slider is moved. A value outside a slider's range shows as its nearest bound and is not written back.
    if (appSettings != nullptr)
    {
        autoSaveButton.setToggleState (appSettings->getBoolValue (SettingsKeys::autoSaveEnable, SettingsDefaults::autoSaveEnable),
                                       juce::dontSendNotification);
        sliderInterval.setValue (appSettings->getIntValue (SettingsKeys::autoSaveInterval, shownIntervalWhenMissing),
                                 juce::dontSendNotification);
        sliderCopyCount.setValue (appSettings->getIntValue (SettingsKeys::autoSaveCount, shownCopyCountWhenMissing),
                                  juce::dontSendNotification);
    }

    setSize (600, 400);
}

AutoSaveOptions::~AutoSaveOptions() = default;

void AutoSaveOptions::sliderValueChanged (juce::Slider* slider)
{
    if ((slider != &sliderInterval && slider != &sliderCopyCount) || appSettings == nullptr)
        return;

    const auto& key = slider == &sliderInterval ? SettingsKeys::autoSaveInterval : SettingsKeys::autoSaveCount;

    // A whole number, written as a floating-point value ("3.0").
    appSettings->setValue (key, (double) (int) slider->getValue());

    auto& autoSave = dataModule->getProjectManager().getAutoSave();

    if (autoSave.isEnabled())
    {
        autoSave.setEnabled (false);
        autoSave.setEnabled (true);
    }
}

void AutoSaveOptions::buttonClicked (juce::Button* button)
{
    if (button != &autoSaveButton)
        return;

    const auto enabled = autoSaveButton.getToggleState();

    if (appSettings != nullptr)
        appSettings->setValue (SettingsKeys::autoSaveEnable, enabled);

    dataModule->getProjectManager().getAutoSave().setEnabled (enabled);
}

void AutoSaveOptions::resized()
{
    lblInterval.setBounds (2, 26, getWidth() - 2, 24);
    lblCopies.setBounds (2, 80, getWidth() - 2, 24);
}
