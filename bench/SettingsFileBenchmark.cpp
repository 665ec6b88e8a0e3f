// How long a per-user properties file of many keys takes to load: the program's SettingsFile against
// the framework's PropertiesFile, which adds its keys one search at a time; and how long SettingsFile
// takes to save it. Run by hand:
//   velmora_settings_bench [largest number of keys]        (default: 30000)

#include "app/SettingsFile.h"

#include <cstdio>
#include <cstdlib>
#include <map>

namespace
{

double secondsFor (const std::function<int()>& work, int expectedKeys)
{
    const auto start = juce::Time::getMillisecondCounterHiRes();
    const auto keys = work();
    const auto seconds = (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;

    if (keys != expectedKeys)
        std::fprintf (stderr, "read %d keys, expected %d\n", keys, expectedKeys);

    return seconds;
}

}

int main (int argc, char* argv[])
{
    const auto largest = argc > 1 ? std::atoi (argv[1]) : 30000;
    const juce::ScopedJuceInitialiser_GUI juce;
    const juce::TemporaryFile temporary (".xml");
    const auto file = temporary.getFile();

    std::printf ("%10s %14s %14s %14s\n", "keys", "load", "framework load", "save");

    for (int keys = std::max (1, largest / 8); keys <= largest; keys *= 2)
    {
        std::map<juce::String, juce::String> values;

        for (int i = 0; i < keys; ++i)
            values["Setting" + juce::String (i)] = juce::String (i);

        const auto saving = secondsFor ([&]
        {
            SettingsFile writer (file);
            writer.getAllProperties().clear();
            writer.getAllProperties().addMap (values);
            return writer.save() ? keys : 0;
        }, keys);

        const auto ours = secondsFor ([&] { return SettingsFile (file).getAllProperties().size(); }, keys);
        const auto framework = secondsFor ([&] { return juce::PropertiesFile (file, getSettingsFileOptions()).getAllProperties().size(); }, keys);
        std::printf ("%10d %13.3fs %13.3fs %13.3fs\n", keys, ours, framework, saving);
    }

    return 0;
}
