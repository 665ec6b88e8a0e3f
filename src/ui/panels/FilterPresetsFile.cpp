#include "ui/panels/FilterPresetsFile.h"
#include "app/AppSupportFolder.h"
#include "app/BoundedXmlReader.h"
#include "app/PerUserXmlFile.h"
#include "app/SnapshotFilterIDs.h"
#include "processors/SnapshotFilter.h"

namespace
{
    const juce::Identifier presetsTag ("GlobalSnapshotFilterPresets");
    const juce::Identifier filterTag ("GlobalSnapshotFilter");

    void addMissingHalf (juce::ValueTree& tree, const juce::Identifier& half, int index)
    {
        if (! tree.getChildWithName (half).isValid())
            tree.addChild (juce::ValueTree (half), index, nullptr);
    }

    /** Earlier files may name a processor's state "digitName_" and its id: the state is read under the
        id, in its place among the others. */
    void readMarkedProcessorStates (juce::ValueTree tree)
    {
        static const juce::String mark ("digitName_");
        juce::NamedValueSet properties;
        bool anyMarked = false;

        for (int i = 0; i < tree.getNumProperties(); ++i)
        {
            const auto name = tree.getPropertyName (i).toString();
            const auto marked = name.startsWith (mark) && juce::CharacterFunctions::isDigit (name[mark.length()]);
            anyMarked = anyMarked || marked;
            properties.set (marked ? name.substring (mark.length()) : name, tree[tree.getPropertyName (i)]);
        }

        if (anyMarked)
        {
            tree.removeAllProperties (nullptr);

            for (const auto& property : properties)
                tree.setProperty (property.name, property.value, nullptr);
        }

        for (auto child : tree)
            readMarkedProcessorStates (child);
    }
}

juce::File FilterPresetsFile::getFile()
{
    return getAppSupportFolder().getChildFile ("filterPresets.xml");
}

void FilterPresetsFile::readFilter (SnapshotFilter& filter, const juce::ValueTree& element)
{
    auto tree = element.getChild (0).createCopy();

    if (! tree.isValid())
        tree = SnapshotFilter().getFilterTree().createCopy();

    addMissingHalf (tree, SnapshotFilterIDs::globalFilter, 0);
    addMissingHalf (tree, SnapshotFilterIDs::pluginFilter, -1);

    filter.name = element.getProperty (SnapshotFilterIDs::name, "Filter").toString();
    filter.setFilterTree (tree);
}

void FilterPresetsFile::read (const juce::File& file, SnapshotFilter& defaultFilter, juce::OwnedArray<SnapshotFilter>& presets)
{
    // Processor states are attributes named by their processor's id, a name that begins with a digit
    // and so no XML name. The framework's parser takes such a name as it is (its element asserts on it
    // in debug builds only), as its writer writes it. An empty file holds no presets: there is nothing
    // to keep aside or to tell.
    auto budget = BoundedXmlReader::valueTreeBudget();
    budget.fileBytes = BoundedXmlReader::maxFileBytes;
    const auto xml = PerUserXmlFile::readUnlessEmpty (file, {}, budget);

    if (xml == nullptr)
        return;

    const auto document = juce::ValueTree::fromXml (*xml);
    readMarkedProcessorStates (document);

    for (int i = 0; i < document.getNumChildren(); ++i)
    {
        if (i == 0)
        {
            readFilter (defaultFilter, document.getChild (i));
            continue;
        }

        auto preset = std::make_unique<SnapshotFilter>();
        readFilter (*preset, document.getChild (i));
        presets.add (preset.release());
    }
}

bool FilterPresetsFile::write (const juce::File& file, const SnapshotFilter& defaultFilter, const juce::OwnedArray<SnapshotFilter>& presets)
{
    juce::ValueTree document (presetsTag);

    const auto append = [&document] (const SnapshotFilter& filter)
    {
        juce::ValueTree element (filterTag);
        filter.writeToValueTree (element);
        document.appendChild (element, nullptr);
    };

    append (defaultFilter);

    for (auto* preset : presets)
        append (*preset);

    // The framework's default form (declaration, CR LF, lines wrapped at 60), through a temporary file
    // that then replaces the old one.
    return document.createXml()->writeTo (file);
}
