#include "ui/library/MissingPluginsView.h"
#include "app/DataModule.h"
#include "app/ProjectManager.h"
#include "processors/ProcessorManager.h"
#include "ui/shell/DialogHelpers.h"

namespace
{
    const juce::Colour background (0xff3b3b3b);
    const juce::Colour rowColour (0xff2d2d2d);
    const juce::Colour selectedRowColour (0xffa9b3c2);

    constexpr int margin = 8;
    constexpr int labelHeight = 64;
    constexpr int buttonWidth = 96, buttonHeight = 36;
}

/** The replace button of one row; the table re-uses it for whatever row it shows. */
class MissingPluginsView::ReplaceButton  : public juce::TextButton
{
public:
    explicit ReplaceButton (MissingPluginsView& v)  : juce::TextButton ("Replace"), view (v)
    {
        onClick = [this] { view.replace (row, *this); };
    }

    void setRow (int newRow)
    {
        row = newRow;
        getProperties().set ("test-id", "replace-" + juce::String (row));
    }

private:
    MissingPluginsView& view;
    int row = 0;
};

MissingPluginsView::MissingPluginsView (DataModule& dm)
    : dataModule (dm),
      missingPlugins (dm.getProjectManager().getProject().getLoadLogger().getMissingPlugins())
{
    table.setName ("missingPluginsTable");
    messageLabel.setName ("missingPluginsMessage");
    closeButton.setName ("Close");
    addDialogChild (*this, table);
    addDialogChild (*this, messageLabel);
    addDialogChild (*this, closeButton);

    messageLabel.setText ("The project contains plugins that failed to load on this system.\n"
                          "To resolve the issue and load the plugins, please install and activate the listed "
                          "plugins on this system or replace them with similar ones.",
                          juce::dontSendNotification);
    messageLabel.setColour (juce::Label::textColourId, juce::Colours::white);
    messageLabel.setJustificationType (juce::Justification::topLeft);

    closeButton.setButtonText ("Close");
    closeButton.onClick = [this] { closeDialogOf (*this, 0); };

    table.setModel (this);

    auto& header = table.getHeader();
    header.addColumn ("Plugin", pluginColumn, 200, 100, -1);
    header.addColumn ("Fromat", formatColumn, 50, 30, -1);
    header.addColumn ("Chain", chainColumn, 100, 100, -1);
    header.addColumn ("Error", errorColumn, 90, 90, -1);
    header.addColumn ({}, replaceColumn, 96, 60, 96);

    setSize (600, 400);
}

MissingPluginsView::~MissingPluginsView()
{
    table.setModel (nullptr);
}

juce::String MissingPluginsView::getCellText (int row, int columnId) const
{
    if (! juce::isPositiveAndBelow (row, missingPlugins.size()))
        return {};

    const auto& info = missingPlugins.getReference (row);

    switch (columnId)
    {
        case pluginColumn:  return info.description.descriptiveName;
        case formatColumn:  return info.description.pluginFormatName;
        case chainColumn:   return info.chainName;
        case errorColumn:   return info.typeKnown != 0 ? "Failed to load" : "Not found";
        default:            return {};
    }
}

void MissingPluginsView::paint (juce::Graphics& g)
{
    g.fillAll (background);
}

void MissingPluginsView::resized()
{
    messageLabel.setBounds (margin, margin, getWidth() - 2 * margin, labelHeight);
    table.setBounds (margin, 72, getWidth() - 2 * margin, getHeight() - 128);
    closeButton.setBounds (getWidth() - 104, table.getBottom() + margin, buttonWidth, buttonHeight);
}

int MissingPluginsView::getNumRows()
{
    return missingPlugins.size();
}

void MissingPluginsView::paintRowBackground (juce::Graphics& g, int, int, int, bool rowIsSelected)
{
    g.fillAll (rowIsSelected ? selectedRowColour : rowColour);
}

void MissingPluginsView::paintCell (juce::Graphics& g, int row, int columnId, int width, int height, bool rowIsSelected)
{
    g.setColour (rowIsSelected ? juce::Colours::black : juce::Colours::white);
    g.setFont (14.0f);
    g.drawFittedText (getCellText (row, columnId), 4, 0, width - 8, height, juce::Justification::centredLeft, 1);
}

juce::Component* MissingPluginsView::refreshComponentForCell (int row, int columnId, bool, juce::Component* existing)
{
    if (columnId != replaceColumn || ! juce::isPositiveAndBelow (row, missingPlugins.size()))
    {
        delete existing;
        return nullptr;
    }

    auto* button = dynamic_cast<ReplaceButton*> (existing);

    if (button == nullptr)
    {
        delete existing;
        button = new ReplaceButton (*this);
    }

    button->setRow (row);
    return button;
}

void MissingPluginsView::replace (int row, juce::Component& button)
{
    if (juce::isPositiveAndBelow (row, missingPlugins.size()))
        dataModule.getProcessorManager().replacePlugin (missingPlugins.getReference (row).pluginUid, button.getScreenBounds());
}
