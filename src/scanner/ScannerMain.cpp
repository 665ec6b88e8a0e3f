// The plug-in scanner: the program starts it as
//     "Plugin Scanner" childProcessMode scan<format name> quitOnceScanned [plug-in file ...]
// once per format, with no one reading its output: without files it scans the whole format, with files
// just these (again, whatever the list says of them). It exits with 100 once done; any other end makes
// the program start it again, and it goes on where the last run stopped. Until it begins its first
// plug-in it ends when the program does.

#include <juce_audio_processors/juce_audio_processors.h>

#include "processors/Lv2UserBundles.h"
#include "processors/PluginListFile.h"
#include "scanner/PluginScanner.h"

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <sys/prctl.h>
#include <unistd.h>

namespace
{
    constexpr int exitFormatScanned = 100;
    constexpr int exitFailed = 1;

    const juce::String scanArgumentPrefix ("scan");
    const juce::String lastFixedArgument ("quitOnceScanned");

    juce::String getFormatNameToScan (const juce::StringArray& arguments)
    {
        for (auto& a : arguments)
            if (a.startsWith (scanArgumentPrefix))
                return a.substring (scanArgumentPrefix.length());

        return {};
    }

    // The files to scan follow the fixed arguments.
    juce::StringArray getFilesToScan (const juce::StringArray& arguments)
    {
        const auto last = arguments.indexOf (lastFixedArgument);
        return last < 0 ? juce::StringArray() : juce::StringArray (arguments.strings.begin() + last + 1, arguments.size() - last - 1);
    }

    int scanFormat (const juce::String& formatName, const juce::StringArray& files)
    {
        // The program's formats, LV2 without the user's bundles that would bring the scanner down.
        Lv2UserBundles lv2UserBundles;
        juce::AudioPluginFormatManager formats;
        formats.addFormat (lv2UserBundles.createFormat().release());
        formats.addFormat (new juce::VSTPluginFormat());
        formats.addFormat (new juce::VST3PluginFormat());

        for (auto* format : formats.getFormats())
        {
            if (format->getName() == formatName)
            {
                PluginListFile listFile;
                const auto isLv2 = format->getName() == juce::LV2PluginFormat::getFormatName();
                const auto defaultPath = PluginScanner::getSearchPath (*format);
                PluginScanner scanner (*format, listFile, isLv2 ? lv2UserBundles.getSearchPath (defaultPath) : defaultPath);
                scanner.beforeFirstLoad = [] { ::prctl (PR_SET_PDEATHSIG, 0); };
                return (files.isEmpty() ? scanner.scan() : scanner.scanFiles (files)) ? exitFormatScanned : exitFailed;
            }
        }

        std::cerr << "No plug-in format named \"" << formatName << "\"" << std::endl;
        return exitFailed;
    }
}

int main (int argc, char* argv[])
{
    const juce::StringArray arguments (argv + 1, argc - 1);
    const auto formatName = getFormatNameToScan (arguments);

    if (formatName.isEmpty())
    {
        std::cerr << "Usage: Plugin Scanner childProcessMode scan<format name> quitOnceScanned [plug-in file ...]" << std::endl;
        return exitFailed;
    }

    // Until it begins a plug-in the scanner has nothing worth finishing, so it ends with the program
    // that started it: one that hangs before then (reading the plug-in folders) never outlives it.
    const auto parent = ::getppid();

    if (::prctl (PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent)
        return exitFailed;

    // Without an application object JUCE sets up X threads and its error handlers itself, which a plug-in
    // that touches the display during its scan needs.
    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return nullptr; };
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;

    // Each result is on disk as soon as it is known, so the process may end right after the scan without
    // unloading the plug-ins: one that crashed while being unloaded would otherwise end every run of a
    // complete scan without 100.
    std::_Exit (scanFormat (formatName, getFilesToScan (arguments)));
}
