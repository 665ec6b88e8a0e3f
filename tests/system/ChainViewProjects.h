#pragma once

#include "app/ProjectIDs.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace velmora::test
{
    /** Projects for the chain view's checks, cut from the show kept with the unit tests' data: its first
        chain is the pattern of every chain, and that chain's first plug-in, the gain test plug-in, the
        pattern of every plug-in. Nothing but the chains is kept of the show's processors. */
    struct ChainViewProjects
    {
        struct Chain
        {
            juce::String name;
            juce::Colour colour;
            int numGains = 0;
        };

        /** Writes a project of these chains, in this view order, each holding that many gain test
            plug-ins, as saved with that buffer size (a load asks to change to another one; 512 is the
            size without an audio device); false when the show could not be read or the file not written. */
        static bool write (const juce::File& file, const std::vector<Chain>& chains, int bufferSize = 512)
        {
            juce::FileInputStream in (juce::File (VELMORA_TEST_DATA_DIR).getChildFile ("projects/Show.rack2"));
            auto project = in.openedOk() ? juce::ValueTree::readFromStream (in) : juce::ValueTree();
            auto chainList = project.getChildWithName (ProjectIDs::chains);

            if (chainList.getNumChildren() == 0)
                return false;

            const auto chainPattern = chainList.getChild (0).createCopy();
            const auto gainPattern = chainPattern.getChildWithName (ProjectIDs::chainPlugins).getChild (0).createCopy();

            project.getChildWithName (ProjectIDs::plugins).removeAllChildren (nullptr);
            chainList.removeAllChildren (nullptr);
            // The show was saved on another machine's device, which this one has not.
            project.removeChild (project.getChildWithName (ProjectIDs::audioMidiHardware), nullptr);
            project.getChildWithName (ProjectIDs::projectSettings).setProperty ("BufferSize", bufferSize, nullptr);

            // The show's routing names its own chains, which these projects have not.
            clearConnections (project.getChildWithName ("GlobalSnapshot"));

            auto nextId = 4000000;

            for (size_t k = 0; k < chains.size(); ++k)
            {
                auto chain = chainPattern.createCopy();
                chain.setProperty ("ChainViewOrder", (int) k, nullptr);

                auto settings = chain.getChildWithName (ProjectIDs::chainSettings);
                settings.setProperty (ProjectIDs::chainColour, juce::String::toHexString ((juce::int64) chains[k].colour.getARGB()), nullptr);
                settings.getChildWithName ("ProcessorOrder").removeAllChildren (nullptr);
                auto processorSettings = settings.getChildWithName ("ProcessorSettingsContainer");
                processorSettings.setProperty ("name", chains[k].name, nullptr);
                processorSettings.setProperty ("id", nextId++, nullptr);

                auto plugins = chain.getChildWithName (ProjectIDs::chainPlugins);
                plugins.removeAllChildren (nullptr);

                for (int i = 0; i < chains[k].numGains; ++i)
                {
                    auto gain = gainPattern.createCopy();
                    replaceValue (gain, gainPattern[ProjectIDs::pluginUid], nextId++);
                    replaceValue (gain, findValue (gainPattern, "uId"), nextId++);
                    plugins.appendChild (gain, nullptr);
                }

                chainList.appendChild (chain, nullptr);
            }

            file.deleteFile();
            juce::FileOutputStream out (file);

            if (! out.openedOk())
                return false;

            project.writeToStream (out);
            return true;
        }

    private:
        static void clearConnections (juce::ValueTree tree)
        {
            if (tree.hasType ("point"))
            {
                tree.getParent().removeChild (tree, nullptr);
                return;
            }

            for (int i = tree.getNumChildren(); --i >= 0;)
                clearConnections (tree.getChild (i));
        }

        /** The first value of that property in the tree or its children. */
        static juce::var findValue (const juce::ValueTree& tree, const juce::Identifier& property)
        {
            if (tree.hasProperty (property))
                return tree[property];

            for (const auto& child : tree)
                if (auto value = findValue (child, property); ! value.isVoid())
                    return value;

            return {};
        }

        /** Every property of the tree and its children that holds the old value (a processor's id, kept
            in several places) gets the new one. */
        static void replaceValue (juce::ValueTree tree, const juce::var& oldValue, const juce::var& newValue)
        {
            for (int i = 0; i < tree.getNumProperties(); ++i)
                if (const auto name = tree.getPropertyName (i); tree[name] == oldValue)
                    tree.setProperty (name, newValue, nullptr);

            for (auto child : tree)
                replaceValue (child, oldValue, newValue);
        }
    };
}
