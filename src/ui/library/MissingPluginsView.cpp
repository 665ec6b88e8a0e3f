/*
 * Lists the plug-ins a project load could not create and swaps their placeholders for a plug-in
 * the user picks. The table pulls its rows, texts and replace buttons from this view, which works
 * on its own copy of the load logger's records. A click passes the row to replacePluginClicked,
 * which opens the menu; the choice goes to the static resolveMissingPlugin, which changes the
 * processors and the logger. After that the copy is taken again and the table updated.
 */
#include "ui/library/MissingPluginsView.h"
#include "app/DataModule.h"
#include "app/ProjectManager.h"
#include "processors/DummyPlugin.h"
#include "processors/PluginContainer.h"
#include "processors/ProcessorManager.h"
#include "processors/PluginTypeManager.h"
#include "ui/library/PluginMenuComponent.h"
#include "ui/look/ThemeColours.h"
#include "ui/shell/DialogHelpers.h"

namespace
{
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
        // The row is read at click time, not captured, so a button the table has moved to another
        // row acts on the row it shows now.
        onClick = [this] { view.replacePluginClicked (row, *this); };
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
    messageLabel.setColour (juce::Label::textColourId, themeText);
    messageLabel.setJustificationType (juce::Justification::topLeft);

    closeButton.setButtonText ("Close");
    closeButton.onClick = [this] { closeDialogOf (*this, 0); };

    table.setModel (this);

    auto& header = table.getHeader();
    // The columns appear in the order added here, which is not the order of their ids (1, 5, 2, 3,
    // 4). Cells are told apart by id, so moving a column needs no change in getCellText.
    header.addColumn ("Plugin", pluginColumn, 200, 100, -1);
    header.addColumn ("Fromat", formatColumn, 50, 30, -1);
    header.addColumn ("Chain", chainColumn, 100, 100, -1);
    header.addColumn ("Error", errorColumn, 90, 90, -1);
    header.addColumn ({}, replaceColumn, 96, 60, 96);

    // Last, since setting the size calls resized, which places the children added above.
    setSize (600, 400);
}

MissingPluginsView::~MissingPluginsView()
{
    // The table is a member and outlives this body, so it must let go of its model before the view
    // is gone.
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
    g.fillAll (themeDialogBackground);
}

void MissingPluginsView::resized()
{
    messageLabel.setBounds (margin, margin, getWidth() - 2 * margin, labelHeight);
    // The table starts right below the label (8 + 64 = 72), and the 128 leaves 56 pixels under it:
    // at a height of 400 it spans 72 to 344 and the button 352 to 388.
    table.setBounds (margin, 72, getWidth() - 2 * margin, getHeight() - 128);
    closeButton.setBounds (getWidth() - 104, table.getBottom() + margin, buttonWidth, buttonHeight);
}

int MissingPluginsView::getNumRows()
{
    return missingPlugins.size();
}

void MissingPluginsView::paintRowBackground (juce::Graphics& g, int, int width, int height, bool rowIsSelected)
{
    g.fillAll (rowIsSelected ? themeSelection : themeListBackground);
    g.setColour (juce::Colours::black);
    g.drawLine (0.0f, (float) height, (float) width, (float) height);
}

void MissingPluginsView::paintCell (juce::Graphics& g, int row, int columnId, int width, int height, bool)
{
    g.setColour (themeText);
    g.setFont (14.0f);
    g.drawText (getCellText (row, columnId), 4, 0, width, height, juce::Justification::centredLeft, true);
}

juce::Component* MissingPluginsView::refreshComponentForCell (int row, int columnId, bool, juce::Component* existing)
{
    // The table hands over the component this cell had, which must be either returned or deleted
    // here. Other columns and rows past the end of the copy have none.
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

void MissingPluginsView::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // The sender is not used, so the replace flow can pass null. The repaint is there for rows
    // whose text changes while their number stays the same.
    missingPlugins = dataModule.getProjectManager().getProject().getLoadLogger().getMissingPlugins();
    table.updateContent();
    table.repaint();
}

void MissingPluginsView::replacePluginClicked (int row, juce::Component& button)
{
    // A row beyond the copy (the table not refreshed yet) stands for no placeholder.
    const auto missing = juce::isPositiveAndBelow (row, missingPlugins.size()) ? missingPlugins.getReference (row)
                                                                              : ProjectLoadLogger::MissingPluginInfo();

    // By the time a plug-in is chosen the view may be closed or its rows copied anew. So the
    // callback holds its own copy of the record and its own pointer to the data module, replaces
    // without the view, and touches the view only if it still exists.
    PluginMenuComponent::getInstance (dataModule.getPluginTypeManager())
        .showMenu (button.getScreenBounds(),
                   [safeThis = juce::Component::SafePointer<MissingPluginsView> (this),
                    dm = DataModule::Ptr (&dataModule), missing] (const juce::PluginDescription& chosen)
                   {
                       resolveMissingPlugin (*dm, missing, chosen);

                       if (safeThis != nullptr)
                           safeThis->changeListenerCallback (nullptr);
                   });
}

int MissingPluginsView::resolveMissingPlugin (DataModule& dm, const ProjectLoadLogger::MissingPluginInfo& missing,
                                              const juce::PluginDescription& chosen)
{
    auto& processors = dm.getProcessorManager();
    const auto& missingType = missing.description;

    // Found first, by uid: the list may change while the placeholders are filled (a window closed
    // and opened again).
    std::vector<juce::uint32> placeholders;

    for (const auto& processor : processors.getPlugins())
    {
        auto* container = dynamic_cast<PluginContainer*> (processor.get());
        auto* placeholder = container != nullptr ? dynamic_cast<DummyPlugin*> (container->getHostedInstance()) : nullptr;

        // Real plug-ins and containers without the missing flag are left out. The placeholder is
        // tested first, because when it is null the container may be null too.
        if (placeholder == nullptr || container->getMissingPluginFlag() == 0)
            continue;

        juce::PluginDescription kept;
        placeholder->fillInPluginDescription (kept);

        if (kept.fileOrIdentifier != missingType.fileOrIdentifier || kept.descriptiveName != missingType.descriptiveName)
            continue;

        placeholders.push_back (container->getUid());
    }

    auto& logger = dm.getProjectManager().getProject().getLoadLogger();
    int numReplaced = 0;

    // With uids 7, 9 and 12, if 9 is gone by its turn it is skipped and the result is 2. If 7
    // fails while its container still exists, the loop ends and the result is 0.
    for (const auto uid : placeholders)
    {
        if (! processors.resolvePlaceholder (uid, chosen))
        {
            // The type cannot be made: it would fail for the other placeholders too. The placeholder and
            // its row stay, without a message (the debug log says why).
            if (processors.getPluginById (uid) != nullptr)
                break;

            continue;
        }

        logger.removeMissingPlugin (uid);
        ++numReplaced;
    }

    return numReplaced;
}
