// The plug-in scanner: the program starts it as
//     "Plugin Scanner" childProcessMode scan<format name> quitOnceScanned
// once per format, with no one reading its output. It exits with 100 once the format is scanned
// completely; any other end makes the program start it again, and it goes on where the last run stopped.

#include <juce_audio_processors/juce_audio_processors.h>

#include "processors/PluginListFile.h"
#include "scanner/PluginScanner.h"

#include <cstdlib>
#include <iostream>

namespace
{
    constexpr int exitFormatScanned = 100;
    constexpr int exitFailed = 1;

    const juce::String scanArgumentPrefix ("scan");

    juce::String getFormatNameToScan (const juce::StringArray& arguments)
    {
        for (auto& a : arguments)
            if (a.startsWith (scanArgumentPrefix))
                return a.substring (scanArgumentPrefix.length());

        return {};
    }

    int scanFormat (const juce::String& formatName)
    {
        juce::AudioPluginFormatManager formats;
        formats.addDefaultFormats();

        for (auto* format : formats.getFormats())
        {
            if (format->getName() == formatName)
            {
                PluginListFile listFile;
                return PluginScanner (*format, listFile).scan() ? exitFormatScanned : exitFailed;
            }
        }

        std::cerr << "No plug-in format named \"" << formatName << "\"" << std::endl;
        return exitFailed;
    }
}

int main (int argc, char* argv[])
{
    const auto formatName = getFormatNameToScan (juce::StringArray (argv + 1, argc - 1));

    if (formatName.isEmpty())
    {
        std::cerr << "Usage: Plugin Scanner childProcessMode scan<format name> quitOnceScanned" << std::endl;
        return exitFailed;
    }

    // Without an application object JUCE sets up X threads and its error handlers itself, which a plug-in
    // that touches the display during its scan needs.
    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return nullptr; };
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;

    // Each result is on disk as soon as it is known, so the process may end right after the scan without
    // unloading the plug-ins: one that crashed while being unloaded would otherwise end every run of a
    // complete scan without 100.
    std::_Exit (scanFormat (formatName));
}
