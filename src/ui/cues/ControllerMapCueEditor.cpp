/*
 * Shows the controller maps as rows of a list box, for which this page is also the model. Row
 * numbers are positions in the manager's map array, read afresh at each call, while the cue stores
 * a map id; refreshFromCue turns the id into a row and listBoxItemClicked turns a row into an id.
 */
#include "ui/cues/ControllerMapCueEditor.h"

#include "app/DataModule.h"
#include "controllers/ControllerManager.h"
#include "controllers/ControllerMap.h"
#include "cues/ControllerMapCue.h"
#include "ui/look/PaintListBoxRow.h"

ControllerMapCueEditor::ControllerMapCueEditor (Cue* c, DataModule& dm)
    : CueEditorContentBase (c, dm),
      mapList (std::make_unique<juce::ListBox> ("MapList", this))
{
    mapList->setName ("mapList");
    addAndMakeVisible (*mapList);

    setTestIdsFromNames (*this);
    // Runs resized, so the list must already exist.
    setSize (600, 400);
    refreshFromCue();
}

ControllerMapCueEditor::~ControllerMapCueEditor()
{
    // The list box holds a plain pointer to this page as its model and is destroyed after this
    // body, so the pointer is cleared first.
    mapList->setModel (nullptr);
}

void ControllerMapCueEditor::paint (juce::Graphics& g)
{
    g.setColour (juce::Colours::white);
    g.setFont (juce::Font (18.0f, juce::Font::plain).withTypefaceStyle ("Regular"));
    g.drawText ("Select Controller Map:", 2, 4, 200, 20, juce::Justification::centredLeft, true);
}

void ControllerMapCueEditor::resized()
{
    mapList->setBounds (2, 28, juce::roundToInt (getWidth() / 2.0), getHeight() - 30);
}

void ControllerMapCueEditor::refreshFromCue()
{
    // The list box must learn the present row count before a row is selected.
    mapList->updateContent();

    auto* mapCue = dynamic_cast<ControllerMapCue*> (cue.get());

    if (mapCue == nullptr)
        return;

    auto& manager = dataModule.getControllerManager();
    const auto& maps = manager.getMaps();
    auto* shown = manager.findMapById (mapCue->getTargetId());

    if (shown == nullptr && mapCue->getTargetId() == 0)
        shown = manager.getActiveMap();

    // An id other than 0 that matches no map leaves shown null; indexOf then gives -1 and the
    // selection is cleared.
    const auto row = maps.indexOf (shown);

    if (row >= 0)
        mapList->selectRow (row, true, true);
    else
        mapList->deselectAllRows();
}

int ControllerMapCueEditor::getNumRows()
{
    return dataModule.getControllerManager().getMaps().size();
}

void ControllerMapCueEditor::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool rowIsSelected)
{
    // A row past the end yields null here, which paints as an empty name.
    auto* map = dataModule.getControllerManager().getMaps()[row];
    paintListBoxRow (map != nullptr ? map->getName() : juce::String(), g, width, height, rowIsSelected,
                     juce::Colours::transparentBlack, juce::Colours::transparentBlack, 3);
}

void ControllerMapCueEditor::listBoxItemClicked (int row, const juce::MouseEvent&)
{
    auto* mapCue = dynamic_cast<ControllerMapCue*> (cue.get());
    auto* map = dataModule.getControllerManager().getMaps()[row];

    if (mapCue != nullptr && map != nullptr)
        mapCue->setTargetId (map->getMapId());
}
