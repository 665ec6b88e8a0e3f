/*
 * Gives a scanner test a home folder of its own, fills it with copies of plug-in bundles, runs the
 * scanner executable on it and reads back the lists. The environment variables set here belong to
 * the whole process, so when two homes are alive at once, the later one has to go first for the
 * right values to come back. Bundles must be installed before the scanner runs, and the lists read
 * after it.
 */
#include "scanner/ScanTestHome.h"
#include "app/DispatchMessages.h"
#include "processors/PluginListFile.h"
#include "support/Subprocess.h"

#include <cstdlib>

namespace
{
    constexpr int scannerTimeoutMs = 120000;

    void setEnvironment (const char* name, const juce::String& value)
    {
        // An unset variable was read as an empty string, so empty means "unset" here and a
        // restored variable does not linger as "".
        if (value.isEmpty())
            unsetenv (name);
        else
            setenv (name, value.toRawUTF8(), 1);
    }
}

ScanTestHome::ScanTestHome()
    : home (juce::File::createTempFile ("scan-home")),
      previousHome (juce::SystemStats::getEnvironmentVariable ("HOME", {})),
      previousConfigHome (juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {}))
{
    // createTempFile() only picks an unused name; the folder itself has to be made.
    home.createDirectory();
    setEnvironment ("HOME", home.getFullPathName());
    setEnvironment ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName());
}

ScanTestHome::~ScanTestHome()
{
    setEnvironment ("HOME", previousHome);
    setEnvironment ("XDG_CONFIG_HOME", previousConfigHome);
    home.deleteRecursively();
}

juce::File ScanTestHome::install (const juce::File& bundle, const juce::String& pluginFolder) const
{
    auto copy = home.getChildFile (pluginFolder).getChildFile (bundle.getFileName());
    copy.getParentDirectory().createDirectory();
    bundle.copyDirectoryTo (copy);
    return copy;
}

juce::File ScanTestHome::installTestPlugin (const juce::String& name, const juce::String& formatName) const
{
    // The extension is also the folder's name: "VelmoraTestGain" as "LV2" goes to
    // ".lv2/VelmoraTestGain.lv2". Any format name other than "LV2" is treated as VST3.
    const auto extension = formatName == "LV2" ? ".lv2" : ".vst3";
    const auto bundle = juce::File (VELMORA_TEST_PLUGINS_DIR).getChildFile (formatName).getChildFile (name + extension);
    return install (bundle, extension);
}

juce::File ScanTestHome::installMisbehavingVst3 (const juce::String& kind, const juce::String& name) const
{
    auto copy = install (juce::File (VELMORA_MISBEHAVING_PLUGINS_DIR).getChildFile (kind + ".vst3"), ".vst3");

    if (name == kind)
        return copy;

    // A VST3 bundle's module is named after the bundle.
    auto renamed = copy.getSiblingFile (name + ".vst3");
    // The bundle moves first, so the modules are then looked for under its new path: for
    // "Crashing" as "Other", "Crashing.vst3" becomes "Other.vst3", then "Crashing.so" in it
    // becomes "Other.so".
    copy.moveFileTo (renamed);

    for (auto& module : renamed.findChildFiles (juce::File::findFiles, true, kind + ".so"))
        module.moveFileTo (module.getSiblingFile (name + ".so"));

    return renamed;
}

std::optional<int> ScanTestHome::runScanner (const juce::String& formatName) const
{
    return runScannerWith ({ "childProcessMode", "scan" + formatName, "quitOnceScanned" });
}

std::optional<int> ScanTestHome::runScannerWith (const juce::StringArray& arguments) const
{
    velmora::test::Subprocess scanner;
    velmora::test::Subprocess::Options options;
    options.command = arguments;
    options.command.insert (0, VELMORA_PLUGIN_SCANNER);

    // A scanner that could not be started gives the same empty result as a time-out.
    if (! scanner.start (options))
        return {};

    return scanner.waitForExit (scannerTimeoutMs);
}

std::unique_ptr<juce::KnownPluginList> ScanTestHome::readKnownList() const
{
    auto list = std::make_unique<juce::KnownPluginList>();

    // Without a stored value the list stays empty but is never null, whereas readFailedList()
    // passes the null on.
    if (auto xml = PluginListFile().getProperties().getXmlValue (PluginListFile::knownPluginListKey))
        list->recreateFromXml (*xml);

    return list;
}

std::unique_ptr<juce::XmlElement> ScanTestHome::readFailedList() const
{
    return PluginListFile().getProperties().getXmlValue (PluginListFile::failedPluginListKey);
}

juce::Array<juce::PluginDescription> getTypesOfFile (const juce::KnownPluginList& list, const juce::String& format,
                                                     const juce::String& fileOrIdentifier)
{
    juce::Array<juce::PluginDescription> result;

    for (auto& type : list.getTypes())
        if (type.pluginFormatName == format && type.fileOrIdentifier == fileOrIdentifier)
            result.add (type);

    return result;
}

bool runMessageLoopUntil (const std::function<bool()>& condition, int timeoutMs)
{
    return velmora::test::dispatchMessagesUntil (condition, timeoutMs);
}
