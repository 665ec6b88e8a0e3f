/*
 * Lists the project's global snapshots and lets a click choose the one the cue recalls. Rows are
 * indices into the snapshot list, which is fetched from the data module at each use and may be
 * null. refreshFromCue looks up the cue's snapshot by id and keeps it weakly in shownSnapshot,
 * from which painting takes the mark.
 */
#include "ui/cues/GlobalsnapshotCueEditor.h"
#include "app/DataModule.h"
#include "cues/GlobalSnapshotCue.h"
#include "processors/GlobalSnapshot.h"
#include "processors/GlobalSnapshotList.h"
#include "ui/look/PaintListBoxRow.h"

GlobalsnapshotCueEditor::GlobalsnapshotCueEditor (Cue* c, DataModule& dm)
    : CueEditorContentBase (c, dm)
{
    addAndMakeVisible (listBox);

    styleLabel (caption);
    caption.setBounds (0, 0, 230, 17);
    addAndMakeVisible (caption);

    setTestIdsFromNames (*this);
    setSize (600, 400);
    refreshFromCue();
}

GlobalsnapshotCueEditor::~GlobalsnapshotCueEditor()
{
    // The list box holds this object as its model, so the link is cut before the members are
    // destroyed.
    listBox.setModel (nullptr);
}

void GlobalsnapshotCueEditor::resized()
{
    listBox.setBounds (2, 17, getWidth() - 4, getHeight() - 17);
}

GlobalSnapshot* GlobalsnapshotCueEditor::snapshotAt (int row) const
{
    auto* snapshots = dataModule.getGlobalSnapshotList();
    return snapshots != nullptr ? snapshots->getSnapshot (row) : nullptr;
}

void GlobalsnapshotCueEditor::refreshFromCue()
{
    auto* snapshots = dataModule.getGlobalSnapshotList();
    shownSnapshot = typedCue() != nullptr && snapshots != nullptr
                        ? snapshots->findSnapshotById (typedCue()->getGlobalSnapshotId()) : nullptr;

    // Must precede selectRow: the list box ignores rows beyond the count it last read, so a newly
    // added snapshot could not be selected.
    listBox.updateContent();

    if (typedCue() != nullptr)
    {
        // A shown snapshot implies that the list was found above, so snapshots needs no second
        // null test here.
        if (shownSnapshot != nullptr)
            listBox.selectRow (snapshots->indexOf (shownSnapshot.get()));
        else
            listBox.deselectAllRows();
    }

    // The mark depends on shownSnapshot, not on the selection, so the rows are redrawn even if the
    // selection did not change.
    listBox.repaint();
}

int GlobalsnapshotCueEditor::getNumRows()
{
    auto* snapshots = dataModule.getGlobalSnapshotList();
    return snapshots != nullptr ? snapshots->getNumSnapshots() : 0;
}

void GlobalsnapshotCueEditor::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    auto* snapshot = snapshotAt (row);

    if (snapshot == nullptr)
        return;

    // Mark and selection are separate: arrow keys move the selection, while the mark stays on the
    // snapshot found at the last refresh.
    const bool marked = shownSnapshot != nullptr && shownSnapshot == snapshot;
    paintListBoxRow (snapshot->getName(), g, width, height, selected,
                     marked ? juce::Colour (markedRowColour) : juce::Colours::transparentBlack,
                     marked ? juce::Colours::black : juce::Colours::transparentBlack, 3);
}

void GlobalsnapshotCueEditor::listBoxItemClicked (int row, const juce::MouseEvent&)
{
    // The cue may have gone since the last refresh.

    if (typedCue() == nullptr)
        return;

    if (auto* snapshot = snapshotAt (row))
        typedCue()->setGlobalSnapshot (snapshot);

    // Reads the choice back from the cue, so mark and selection follow what it holds.
    refreshFromCue();
}

GlobalSnapshotCue* GlobalsnapshotCueEditor::typedCue() const
{
    return dynamic_cast<GlobalSnapshotCue*> (cue.get());
}
