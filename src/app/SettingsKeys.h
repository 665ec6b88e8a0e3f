#pragma once

#include <juce_core/juce_core.h>

/** The application's version text and the keys of the per-user settings file that more than one place
    reads or writes. The key texts are part of the file format: their misspellings and odd capitals stay.
    Each reader passes its own default. Each unit that includes this holds its own copy.
*/
namespace SettingsKeys
{
    // Stored in every project, shown on the splash screen and in the about box, sent to remote peers.
    static const juce::String applicationVersionText ("2026.3.0");

    static const juce::String pluginSnapshotConfirm ("PluginSnapshotConfirm");
    static const juce::String pluginReplacementConfirm ("PluginReplacementConfirm");
    static const juce::String showSaveDialogOnClose ("ShowSaveDialogOnClose");
    static const juce::String warnOnClose ("WarnOnClose");
    static const juce::String pluginMenuSortType ("PluginMenuSortType");
    static const juce::String pluginMenuViewType ("PluginMenuViewType");
    static const juce::String maxTapCount ("MaxTapCount");
    static const juce::String useAllTaps ("UseAllTaps");
    static const juce::String openProjectOnStartup ("OpenProjectOnStartup");
    static const juce::String minimizeOnStartUp ("MinimizeOnStartUp");
    static const juce::String silentProjectLoad ("silentProjectLoad");
    static const juce::String projectLoading ("PROJECTLOADING");
    static const juce::String restAudioOnProjectLoad ("RestAudioOnProjectLoad");
    static const juce::String enableToolTips ("EnableToolTips");
    static const juce::String pluginWindowsOnTop ("PluginWindowsOnTop");
    static const juce::String openPluginWindowWhenAddingPlugin ("OpenPluginWindowWhenAddingPlugin");
    static const juce::String patchGridShowHWI ("PatchGridShowHWI");
    static const juce::String patchGridShowHWO ("PatchGridShowHWO");
    static const juce::String patchGridShowChainIn ("PatchGridShowChainIn");
    static const juce::String patchGridShowChainOut ("PatchGridShowChainOut");
    static const juce::String patchGridShowAudioCue ("PatchGridShowAudioCue");
    static const juce::String mainWindowFullScreen ("MainWindowFullScreen");
    static const juce::String mainWindowStateString ("MainWindowStateString");
    static const juce::String autoSaveEnable ("autoSaveEnable");
    static const juce::String autoSaveInterval ("autoSaveInterval");
    static const juce::String autoSaveCount ("autoSaveCount");
    static const juce::String renameOSCLearn ("renameOSCLearn");
    static const juce::String forceSnapshots ("forceSnapshots");
    static const juce::String defaultGsFilterState ("defaultGsFilterState");
    static const juce::String gsDoBypassWhenNoData ("gsDoBypassWhenNoData");
    static const juce::String graphThreadMode ("GraphThreadMode");
    static const juce::String createPluginThumnails ("CreatePluginThumnails");
    static const juce::String uploadPluginThumnails ("UploadPluginThumnails");
    static const juce::String askedAboutPluginThumnails ("AskedAboutPluginThumnails");
    // The plug-in image service: its host (empty: no service) and the host suffix trusted for pictures.
    static const juce::String pluginImageServiceHost ("PluginImageServiceHost");
    static const juce::String pluginImageTrustedHostSuffix ("PluginImageTrustedHostSuffix");
    static const juce::String loadAudioDeviceSettings ("LoadAudioDeviceSettings");
    // The stored device setup opens at the device's own sample rate.
    static const juce::String slaveSampleRate ("SlaveSampleRate");
    static const juce::String pluginScanTimeout ("PluginScanTimeout");
    static const juce::String showSnapshotNamesInChain ("ShowSnapshotNamesInChain");
    static const juce::String updateButtonUpdatesActiveSnapshot ("updateButtonUpdatesActiveSnapshot");
    static const juce::String red_enable ("red_enable");
    static const juce::String red_role ("red_role");
    static const juce::String red_backupdevice ("red_backupdevice");
    static const juce::String red_backupid ("red_backupid");
    static const juce::String red_bindaddress ("red_bindaddress");
    static const juce::String red_secret ("red_secret");

    // OSC inputs listen on the loopback address unless this is on.
    static const juce::String oscListenOnAllInterfaces ("OscListenOnAllInterfaces");
}

/** The one default of each key that the program options edit: what the program acts on while the key is
    missing, and so also what the option pages show for it. Readers and pages take it from here.
*/
namespace SettingsDefaults
{
    constexpr bool openProjectOnStartup = false;
    constexpr bool silentProjectLoad = false;
    constexpr bool minimizeOnStartUp = false;
    constexpr bool restAudioOnProjectLoad = false;
    constexpr bool forceSnapshots = true;
    constexpr bool showSnapshotNamesInChain = false;
    constexpr bool loadAudioDeviceSettings = false;
    constexpr bool openPluginWindowWhenAddingPlugin = true;
    constexpr bool pluginWindowsOnTop = false;
    constexpr int maxTapCount = 4;
    constexpr bool useAllTaps = false;
    constexpr bool createPluginThumnails = false;
    constexpr bool uploadPluginThumnails = false;

    constexpr bool pluginSnapshotConfirm = true;
    constexpr bool showSaveDialogOnClose = true;
    constexpr bool pluginReplacementConfirm = true;
    constexpr bool enableToolTips = true;
    constexpr bool warnOnClose = false;

    static const juce::String defaultGsFilterState ("UnFiltered");
    constexpr bool gsDoBypassWhenNoData = false;

    constexpr bool autoSaveEnable = false;
    constexpr int autoSaveInterval = 3;
    constexpr int autoSaveCount = 3;
}
