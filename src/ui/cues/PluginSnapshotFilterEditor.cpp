/*
 * Lets the user view and edit which parameters a snapshot recall leaves alone. refreshFromCue
 * resolves the cue's ids into weak references to the plug-in and snapshot, and the list then pulls
 * its rows through getNumRows and paintListBoxItem, which both ask shownPlugin first. Row clicks
 * and the two buttons write to the cue's excludedParameters map, keyed by row number, and painting
 * reads the same map, so the page holds no copy of the filter.
 */
#include "ui/cues/PluginSnapshotFilterEditor.h"
#include "app/DataModule.h"
#include "cues/PluginSnapshotCue.h"
#include "processors/PluginContainer.h"
#include "processors/PluginSnapshot.h"
#include "processors/ProcessorManager.h"
#include "ui/look/PaintListBoxRow.h"

PluginSnapshotFilterEditor::PluginSnapshotFilterEditor (Cue* c, DataModule& dm)
    : CueEditorContentBase (c, dm)
{
    btnClear.setName ("btnClear");
    btnClear.setTooltip ("Clear the filter");
    btnAll.setName ("btnAll");
    btnAll.setTooltip ("Filter All Parameters");

    for (auto* label : { &filterLabel, &excludedLegend, &recalledLegend })
        styleLabel (*label);

    filterLabel.setBounds (0, 0, 112, 24);
    excludedLegend.setBounds (128, 0, 112, 24);
    recalledLegend.setBounds (240, 0, 112, 24);

    // The casts give the braced list a single element type; without them the differing pointer
    // types would not compile.
    for (juce::Component* child : { (juce::Component*) &filterList, (juce::Component*) &filterLabel,
                                    (juce::Component*) &btnClear, (juce::Component*) &btnAll,
                                    (juce::Component*) &excludedLegend, (juce::Component*) &recalledLegend })
        addAndMakeVisible (child);

    btnClear.addListener (this);
    btnAll.addListener (this);
    filterList.setModel (this);

    setTestIdsFromNames (*this);
    // The legends share the title's name; their test-ids tell them apart.
    excludedLegend.getProperties().set ("test-id", "legendExcluded");
    recalledLegend.getProperties().set ("test-id", "legendRecalled");
    setSize (600, 400);
    refreshFromCue();
}

PluginSnapshotFilterEditor::~PluginSnapshotFilterEditor()
{
    // The list holds a plain pointer to this page as its model, so it is detached while the page
    // is still whole.
    filterList.setModel (nullptr);
}

void PluginSnapshotFilterEditor::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (excludedLegendColour));
    g.fillRect (114, 6, 12, 12);
    g.setColour (juce::Colour (recalledLegendColour));
    g.fillRect (228, 6, 12, 12);
}

void PluginSnapshotFilterEditor::resized()
{
    filterList.setBounds (0, 24, getWidth(), getHeight() - 25);
    // At the initial width of 600, Clear spans 418 to 504 and Filter All 511 to 597, so both stay
    // at the right edge when the page is resized.
    btnClear.setBounds (getWidth() - 182, 0, 86, 24);
    btnAll.setBounds (getWidth() - 89, 0, 86, 24);
}

void PluginSnapshotFilterEditor::refreshFromCue()
{

    if (snapshotCue() != nullptr)
    {
        const auto container = dataModule.getProcessorManager().getPluginById (snapshotCue()->getPluginId());
        plugin = container.get();

        if (container != nullptr)
        {
            // Reset before the search, so that an id no longer in the list leaves no earlier
            // snapshot behind and the page shows no rows.
            snapshot = nullptr;

            for (auto* candidate : container->getSnapshotList().getSnapshots())
            {
                if (candidate->uId == snapshotCue()->getSnapshotId())
                {
                    snapshot = candidate;
                    break;
                }
            }
        }
    }

    filterList.updateContent();
    filterList.repaint();
}

PluginContainer* PluginSnapshotFilterEditor::shownPlugin() const
{
    // A cast of a null pointer yields null, so a plug-in that is gone gives the same result as a
    // missing snapshot.
    return snapshot != nullptr ? dynamic_cast<PluginContainer*> (plugin.get()) : nullptr;
}

int PluginSnapshotFilterEditor::getNumRows()
{
    auto* container = shownPlugin();
    return container != nullptr ? PluginSnapshot::getParametersOf (*container).size() : 0;
}

void PluginSnapshotFilterEditor::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    auto* container = shownPlugin();

    if (container == nullptr)
        return;

    // The row number is both the index into the parameter list and the key in the filter, so the
    // order of the rows must stay that of getParametersOf.
    auto* parameter = PluginSnapshot::getParametersOf (*container)[row];
    bool excluded = false;

    if (snapshotCue() != nullptr && cue != nullptr)
    {
        const auto& filter = snapshotCue()->excludedParameters;
        const auto entry = filter.find (row);
        // A missing entry and a stored false both mean "recalled", so finding an entry is not
        // enough.
        excluded = entry != filter.end() && entry->second;
    }

    paintListBoxRow (parameter != nullptr ? parameter->getName (30) : juce::String(), g, width, height, selected,
                     juce::Colour (excluded ? excludedRowColour : recalledRowColour), juce::Colours::black, 3);
}

void PluginSnapshotFilterEditor::listBoxItemClicked (int row, const juce::MouseEvent&)
{
    if (cue == nullptr || snapshotCue() == nullptr)
        return;

    writeCue<PluginSnapshotCue> (cue, [row] (PluginSnapshotCue& c)
    {
        // operator[] inserts false for a row without an entry: the first click on row 3 stores
        // true, the next stores false and the entry remains.
        auto& excluded = c.excludedParameters[row];
        excluded = ! excluded;
    });

    filterList.repaintRow (row);
}

void PluginSnapshotFilterEditor::buttonClicked (juce::Button* button)
{
    const bool all = button == &btnAll;

    if (! all && button != &btnClear)
        return;

    writeCue<PluginSnapshotCue> (cue, [all] (PluginSnapshotCue& c)
    {
        if (! all)
        {
            // An empty map recalls everything, since a parameter without an entry is not excluded.
            c.excludedParameters.clear();
            return;
        }

        // The count comes from the values stored in the snapshot, not from the rows: with 3 stored
        // values the keys 0, 1 and 2 are set. Without a resolved snapshot the filter stays as it
        // is.
        if (auto* resolved = c.getResolvedSnapshot())
            for (int i = 0; i < resolved->getNumParameterValues(); ++i)
                c.excludedParameters[i] = true;
    });
}

PluginSnapshotCue* PluginSnapshotFilterEditor::snapshotCue() const
{
    return dynamic_cast<PluginSnapshotCue*> (cue.get());
}
