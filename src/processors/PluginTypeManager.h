#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "app/BoundedXmlReader.h"
#include "processors/PluginDatabaseController.h"
#include "processors/PluginDisposer.h"
#include "processors/PluginListFile.h"
#include "processors/Lv2UserBundles.h"

class DataModule;

/**
    The catalogue of plug-in types: the known plug-ins that the scanner process writes into
    "Plugins.xml", the formats that create them, the recently used plug-ins, the plug-ins the user hid
    from the plug-in menu and those whose editors are not high-DPI aware.

    The formats are LV2 (the platform's own, in the place AudioUnit has on other systems), VST and VST3.
    A type of any other format, "AudioUnit" included, is not installed here and leaves the known list.

    One instance, built by the data module before the audio core, which reads the lists at once. Its
    change message says that the lists were read again. Message thread only.
*/
class PluginTypeManager  : public juce::ChangeListener,
                           public juce::ChangeBroadcaster
{
public:
    explicit PluginTypeManager (DataModule&);

    /** Writes the known list back into "Plugins.xml", unless the scanner has written a newer one since
        it was read. */
    ~PluginTypeManager() override;

    /** The most recently used plug-ins kept. */
    static constexpr int maxRecentPlugins = 5;

    static const juce::String recentPluginKeyPrefix;

    /** Reads "Plugins.xml" (known types, recent plug-ins), drops the types that are no longer
        installed, then reads the hidden and non-high-DPI lists. A file without a known list keeps the
        present one. */
    void loadPluginList();

    /** Takes into the known list what a scan of chosen plug-in files of the format wrote into
        "Plugins.xml", and nothing else: the types found replace those the list had of each file, and
        a file that crashed the scanner is blacklisted (one that did not is no longer). The rest of the
        list stays as it is here, with the user's removals, and is still written back at the end. */
    void takeScanResults (const juce::String& formatName, const juce::StringArray& files);

    /** Creates an instance synchronously at the given rate and block size, or returns null with the
        reason in error. */
    std::unique_ptr<juce::AudioPluginInstance> createPluginInstance (const juce::PluginDescription& description,
                                                                      double sampleRate, int blockSize,
                                                                      juce::String& error);

    /** Drops every known type whose format is not installed or whose plug-in is gone. */
    void removeMissingPluginTypes();

    /** Whether the plug-in is still installed, as its format judges: a VST3 bundle is a folder and an
        LV2 plug-in a URI, so a missing regular file says nothing. False for a format not installed. */
    bool doesPluginStillExist (const juce::PluginDescription& description);

    //==============================================================================
    /** Puts the type at the front of the recent list unless it is there already (at most five are
        kept) and saves the list in "Plugins.xml". */
    void addRecentPlugin (const juce::String& typeIdentifier);

    const juce::StringArray& getRecentPlugins() const noexcept     { return recentPlugins; }

    //==============================================================================
    bool isPluginHidden (const juce::PluginDescription& description) const;

    /** Hides or shows the type in the plug-in menu; "HiddenPlugins.xml" is written at once. */
    void setPluginHidden (const juce::String& typeIdentifier, bool hide);

    const juce::ValueTree& getHiddenPlugins() const noexcept       { return hiddenPlugins; }

    //==============================================================================
    /** The plug-in's editor is drawn without high-DPI scaling; "NonHighDpiAwarePlugins.xml" is
        written at once. */
    bool isPluginHighDpiAware (const juce::PluginDescription& description) const;
    void setPluginHighDpiAware (const juce::PluginDescription& description, bool isAware);

    const juce::ValueTree& getNonHiDpiAwarePlugins() const noexcept { return nonHiDpiAwarePlugins; }

    //==============================================================================
    juce::KnownPluginList& getKnownPlugins() noexcept               { return knownPlugins; }
    juce::AudioPluginFormatManager& getFormatManager() noexcept     { return formatManager; }
    PluginListFile& getPluginListFile() noexcept                    { return *pluginListFile; }

    /** Opens "Plugins.xml" in the per-user folder afresh, as the scanner process may have rewritten it. */
    static std::unique_ptr<PluginListFile> openPluginListFile();
    const juce::File& getCrashedPluginsFile() const noexcept        { return crashedPluginsFile; }

    /** Asks the plug-in image service for the pictures that the known types lack, when the user
        agreed to it and a service is set; see PluginDatabaseController. */
    void startThumbnailCheck();

    PluginDatabaseController& getDatabaseController() noexcept      { return databaseController; }

    /** Where the containers leave the plug-ins that must outlive the present round of the event loop. */
    PluginDisposer& getPluginDisposer() noexcept                    { return pluginDisposer; }

    static juce::File getHiddenPluginsFile();
    static juce::File getNonHiDpiAwarePluginsFile();

    void changeListenerCallback (juce::ChangeBroadcaster*) override {}

private:
    juce::AudioPluginFormat* findFormat (const juce::String& formatName) const;
    void readRecentPlugins();
    static juce::ValueTree readTree (const juce::File& file, const juce::ValueTree& fallback,
                                     const BoundedXmlReader::Budget& budget = {});
    static void writeTree (const juce::ValueTree& tree, const juce::File& file);
    static juce::Identifier getHighDpiKey (const juce::PluginDescription& description);

    const juce::File crashedPluginsFile;
    // Before the format manager: the LV2 format reads the user's bundles through it while it lives.
    Lv2UserBundles lv2UserBundles;
    juce::AudioPluginFormatManager formatManager;
    juce::KnownPluginList knownPlugins;
    std::unique_ptr<PluginListFile> pluginListFile;
    juce::ValueTree hiddenPlugins;
    DataModule& dataModule;
    juce::StringArray recentPlugins;
    juce::ValueTree nonHiDpiAwarePlugins;

    // Declared after the known list that its checker copies from, so that its threads stop first.
    PluginDatabaseController databaseController { knownPlugins };

    // The known list as last read from "Plugins.xml": when the file still holds it, no scan has
    // happened since and the list held here may be written back.
    juce::String knownListAsRead;

    // Last, so that the plug-ins still waiting are deleted before the formats that made them.
    PluginDisposer pluginDisposer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginTypeManager)
};
