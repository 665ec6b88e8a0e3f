#pragma once

#include "app/ProjectLoadLogger.h"

#include <juce_gui_basics/juce_gui_basics.h>

class DataModule;

/**
    The content of the "Missing Plugins" dialog: the plug-ins that the last project load could not
    create, each with its format, its chain, why it failed and a button that replaces it by a plug-in
    chosen from the plug-in menu.

    One replacement fills every placeholder of the same missing plug-in, whichever row was clicked;
    the replaced rows leave the table. The rows are copied from the load logger when the view is built
    and after each replacement, so a later load leaves an open dialog as it was. Message thread only.
*/
class MissingPluginsView  : public juce::Component,
                            public juce::TableListBoxModel,
                            public juce::ChangeListener
{
public:
    /** The table's column ids: the format was added last, so it has the highest id. */
    enum ColumnIDs
    {
        pluginColumn   = 1,
        chainColumn    = 2,
        errorColumn    = 3,
        replaceColumn  = 4,
        formatColumn   = 5
    };

    explicit MissingPluginsView (DataModule&);
    ~MissingPluginsView() override;

    /** The text of a row's cell in the text columns ("Failed to load" or "Not found" for the error). */
    juce::String getCellText (int row, int columnId) const;

    const juce::Array<ProjectLoadLogger::MissingPluginInfo>& getMissingPlugins() const noexcept  { return missingPlugins; }
    juce::TableListBox& getTable() noexcept                 { return table; }

    void paint (juce::Graphics&) override;
    void resized() override;

    int getNumRows() override;
    void paintRowBackground (juce::Graphics&, int row, int width, int height, bool rowIsSelected) override;
    void paintCell (juce::Graphics&, int row, int columnId, int width, int height, bool rowIsSelected) override;
    juce::Component* refreshComponentForCell (int row, int columnId, bool isRowSelected, juce::Component* existing) override;

    /** Copies the load logger's records again and shows them; not registered anywhere, the replace
        flow calls it. */
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    /** Puts a new instance of the chosen type into every placeholder that stands for the record's
        plug-in (the same file or identifier and descriptive name): each stays the same container,
        with its uid, place, connections, settings and snapshots (ProcessorManager::resolvePlaceholder),
        and leaves the load logger's list. The state the project stored goes to the new plug-in only
        when it is the same plug-in (the same format and name, or the same name and maker in another
        format); connections that no longer fit the new channel counts are dropped. When the type
        cannot be made nothing changes and nothing is shown. Gives the number replaced. */
    static int resolveMissingPlugin (DataModule&, const ProjectLoadLogger::MissingPluginInfo& missing,
                                     const juce::PluginDescription& chosen);

private:
    class ReplaceButton;

    /** Shows the plug-in menu at the button; the chosen type takes the missing plug-in's place. */
    void replacePluginClicked (int row, juce::Component& button);

    DataModule& dataModule;
    juce::Array<ProjectLoadLogger::MissingPluginInfo> missingPlugins;
    juce::Label messageLabel;
    juce::TableListBox table;
    juce::TextButton closeButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MissingPluginsView)
};
