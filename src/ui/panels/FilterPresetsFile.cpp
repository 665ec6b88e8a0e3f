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
    if (! file.existsAsFile())
        return;

    if (file.getSize() > BoundedXmlReader::maxFileBytes)
    {
        PerUserXmlFile::keepDamaged (file, "it is larger than " + juce::File::descriptionOfSizeInBytes (BoundedXmlReader::maxFileBytes));
        return;
    }

    // Processor states are attributes named by numbers, which only the filter's own reader keeps.
    const auto document = SnapshotFilter::fromXmlText (file.loadFileAsString());

    if (! document.isValid())
    {
        PerUserXmlFile::keepDamaged (file, "it is not a readable XML document");
        return;
    }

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

    // The text is already in its final form (declaration, CR LF, wrapped lines): written unchanged.
    juce::TemporaryFile temporary (file);

    return temporary.getFile().replaceWithText (SnapshotFilter::toXmlText (document), false, false, nullptr)
        && temporary.overwriteTargetFileWithTemporary();
}
