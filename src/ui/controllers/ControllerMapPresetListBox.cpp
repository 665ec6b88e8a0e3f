/*
 * Lists the map presets of one controller and passes a double-click on to them; the panel keeps no
 * copy of the presets but reads the controller's own list for each row it counts or paints.
 */
#include "ui/controllers/ControllerMapPresetListBox.h"

#include "controllers/VmController.h"
#include "ui/controllers/HeadLabelStyle.h"
#include "ui/look/PaintListBoxRow.h"

ControllerMapPresetListBox::ControllerMapPresetListBox (VmController& owner)
    : controller (&owner), closer (*this, owner)
{
    styleHeadLabel (headLabel, { 0, 3, 150, 24 });
    addAndMakeVisible (headLabel);

    getProperties().set ("test-id", "mapPresetList");
    listBox.getProperties().set ("test-id", "mapPresetListBox");
    addAndMakeVisible (listBox);
    buttonBar.setName ("buttonBar");
    addAndMakeVisible (buttonBar);

    setSize (300, 350);
    listBox.updateContent();
}

ControllerMapPresetListBox::~ControllerMapPresetListBox() = default;

void ControllerMapPresetListBox::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff454545));
}

void ControllerMapPresetListBox::resized()
{
    // At 300 x 350 the list covers y 28 to 315 and the bar y 318 to 350, flush with the lower
    // edge.
    listBox.setBounds (2, 28, getWidth() - 4, getHeight() - 63);
    buttonBar.setBounds (2, getHeight() - 32, getWidth() - 4, 32);
}

int ControllerMapPresetListBox::getNumRows()
{
    return controller != nullptr ? controller->getMapPresets().getNumRows() : 0;
}

void ControllerMapPresetListBox::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    if (controller == nullptr)
        return;

    auto& presets = controller->getMapPresets();

    // A row with no preset behind it stays unpainted.
    if (auto* preset = presets.presets[row])
        paintListBoxRow (preset->name, g, width, height, selected, juce::Colours::transparentBlack,
                         presets.fitsCurrentControllable (row) ? juce::Colours::white : juce::Colour (0xff555555), 3);
}

void ControllerMapPresetListBox::listBoxItemDoubleClicked (int row, const juce::MouseEvent&)
{
    // Grey rows are passed on too: what happens to a preset of another type is up to
    // applyPreset(), not to this panel.
    if (controller != nullptr)
        controller->getMapPresets().applyPreset (row);
}
