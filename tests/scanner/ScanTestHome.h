#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <optional>

/**
    A private HOME for one test: this process and every scanner it starts see it as the user's home,
    so the plug-in folders (~/.vst3, ~/.lv2, ~/.vst) and "Plugins.xml" are the test's own. The previous
    HOME comes back when it goes.
*/
class ScanTestHome
{
public:
    ScanTestHome();
    ~ScanTestHome();

    const juce::File& getFolder() const noexcept    { return home; }

    /** Copies a bundle (a folder) into a folder of the home, e.g. ".vst3"; returns the copy. */
    juce::File install (const juce::File& bundle, const juce::String& pluginFolder) const;

    /** Copies one of the in-tree test plug-ins (e.g. "VelmoraTestGain") of a format ("VST3" or "LV2"). */
    juce::File installTestPlugin (const juce::String& name, const juce::String& formatName) const;

    /** Copies the crashing or hanging VST3 module ("Crashing", "Hanging") under the given name. */
    juce::File installMisbehavingVst3 (const juce::String& kind, const juce::String& name) const;

    /** Runs the scanner for a format to its end: its exit code (128 + the signal's number when a signal
        ended it), or nothing when it did not end within the time-out.
    */
    std::optional<int> runScanner (const juce::String& formatName) const;

    /** Runs the scanner with the given arguments, as runScanner() does. */
    std::optional<int> runScannerWith (const juce::StringArray& arguments) const;

    /** What "Plugins.xml" holds now. */
    std::unique_ptr<juce::KnownPluginList> readKnownList() const;
    std::unique_ptr<juce::XmlElement> readFailedList() const;

private:
    juce::File home;
    juce::String previousHome, previousConfigHome;
};

/** The known types of a format whose file or identifier is the given one. */
juce::Array<juce::PluginDescription> getTypesOfFile (const juce::KnownPluginList& list, const juce::String& format,
                                                     const juce::String& fileOrIdentifier);

/** Runs the message loop until the condition holds; false when it did not within the time-out. */
bool runMessageLoopUntil (const std::function<bool()>& condition, int timeoutMs = 60000);
