#pragma once

#include <juce_core/juce_core.h>
#include <optional>

namespace velmora::test
{

/** The values of a "settings.xml" as the program wrote them, read without the program's own code. */
struct SettingsXml
{
    static std::map<juce::String, juce::String> read (const juce::File& file)
    {
        std::map<juce::String, juce::String> values;

        if (auto xml = juce::parseXML (file))
            for (auto* value : xml->getChildWithTagNameIterator ("VALUE"))
                values[value->getStringAttribute ("name")] = value->getStringAttribute ("val");

        return values;
    }

    static std::optional<juce::String> get (const juce::File& file, const juce::String& key)
    {
        auto values = read (file);
        auto found = values.find (key);
        return found != values.end() ? std::optional<juce::String> (found->second) : std::nullopt;
    }

    /** The settings of a program test that adds plug-ins, with the others given: no pictures of their
        windows, and no window that opens of itself half a second after a plug-in was added, when it could
        fall among the test's steps. */
    static std::map<juce::String, juce::String> withQuietPlugins (std::map<juce::String, juce::String> values = {})
    {
        values.insert ({ { "CreatePluginThumnails", "0" }, { "OpenPluginWindowWhenAddingPlugin", "0" } });
        return values;
    }

    /** Writes a settings file as a previous run would have left it. */
    static void write (const juce::File& file, const std::map<juce::String, juce::String>& values)
    {
        juce::XmlElement root ("PROPERTIES");

        for (auto& [key, value] : values)
        {
            auto* e = root.createNewChildElement ("VALUE");
            e->setAttribute ("name", key);
            e->setAttribute ("val", value);
        }

        file.getParentDirectory().createDirectory();
        root.writeTo (file);
    }
};

} // namespace velmora::test
