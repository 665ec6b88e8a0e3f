#pragma once

#include "app/ProjectLoadLogger.h"

#include <juce_gui_basics/juce_gui_basics.h>

class DataModule;

/**
    The content of the "Missing Plugins" dialog: the plug-ins that the last project load could not
    create, each with its format, its chain, why it failed and a button that replaces it by a plug-in
    chosen from the plug-in menu.

    The rows are copied from the load logger when the view is built, so a later load leaves an open
    dialog as it was. Message thread only.
*/
class MissingPluginsView  : public juce::Component,
                            public juce::TableListBoxModel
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

private:
    class ReplaceButton;

    /** Shows the plug-in menu at the button; the chosen type takes the missing plug-in's place. */
    void replace (int row, juce::Component& button);

    DataModule& dataModule;
    juce::Array<ProjectLoadLogger::MissingPluginInfo> missingPlugins;
    juce::Label messageLabel;
    juce::TableListBox table;
    juce::TextButton closeButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MissingPluginsView)
};
